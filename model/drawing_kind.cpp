#include "model/drawing_kind.h"

#include <QFile>

DrawingKind DrawingKindOfName(const QByteArray& name) {
  const qsizetype slash = name.lastIndexOf('/');
  const qsizetype dot = name.lastIndexOf('.');
  if (dot < 0 || dot < slash) return DrawingKind::None;
  const QByteArray extension = name.mid(dot + 1).toUpper();
  if (extension == "DXF") return DrawingKind::Dxf;
  if (extension == "DWG") return DrawingKind::Dwg;
  return DrawingKind::None;
}

DrawingKind DrawingKindOfName(const QString& name) { return DrawingKindOfName(QFile::encodeName(name)); }

bool IsDwgStamp(const QString& signature) {
  return signature.size() >= 3 && signature.startsWith(QLatin1String("AC")) && signature[2].isDigit();
}

DrawingKind DrawingKindOfFile(const QString& name, const QString& signature) {
  const DrawingKind byName = DrawingKindOfName(name);
  if (byName != DrawingKind::None) return byName;
  return IsDwgStamp(signature) ? DrawingKind::Dwg : DrawingKind::Dxf;
}
