/*
 * Sorts drawings into kinds by name first and by leading bytes second.
 */
#include "model/drawing_kind.h"

#include <QFile>

DrawingKind DrawingKindOfName(const QByteArray& name) {
  const qsizetype slash = name.lastIndexOf('/');
  const qsizetype dot = name.lastIndexOf('.');
  // A dot before the last slash belongs to a folder: in "/a.dxf/plan" the dot is at 2 and the
  // slash at 6, so there is no extension.
  if (dot < 0 || dot < slash) return DrawingKind::None;
  const QByteArray extension = name.mid(dot + 1).toUpper();
  if (extension == "DXF") return DrawingKind::Dxf;
  if (extension == "DWG") return DrawingKind::Dwg;
  if (extension == "JWW") return DrawingKind::Jww;
  return DrawingKind::None;
}

DrawingKind DrawingKindOfName(const QString& name) { return DrawingKindOfName(QFile::encodeName(name)); }

bool IsDwgStamp(const QString& signature) {
  // The size test comes first so that signature[2] exists.
  return signature.size() >= 3 && signature.startsWith(QLatin1String("AC")) && signature[2].isDigit();
}

bool IsJwwStart(const QByteArray& firstBytes) { return firstBytes.startsWith("JwwData."); }

DrawingKind DrawingKindOfFile(const QString& name, const QString& signature, const QByteArray& firstBytes) {
  const DrawingKind byName = DrawingKindOfName(name);
  // A known extension settles it, whatever the bytes say.
  if (byName != DrawingKind::None) return byName;
  if (IsDwgStamp(signature)) return DrawingKind::Dwg;
  return IsJwwStart(firstBytes) ? DrawingKind::Jww : DrawingKind::Dxf;
}
