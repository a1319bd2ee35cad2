#include "browser/text_search.h"

#include "browser/name_order.h"
#include "model/dxf_reader.h"
#include "model/encoding_guess.h"
#include "model/header_probes.h"
#include "model/unicode_escapes.h"
#include "platform/message_boxes.h"
#include "render/text_layout.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace {

bool IsDrawingName(const QString& name, const QString& upperExtension) {
  return name.size() > 4 && name.right(4).toUpper() == upperExtension;
}

// The folder's entries of one kind in the listing's order.
QStringList Sorted(const QDir& dir, QDir::Filters filters) {
  const QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot);
  std::vector<QString> list(names.begin(), names.end());
  QStringList sorted;
  for (const int index : NameSortOrder(list)) sorted << dir.filePath(list[static_cast<std::size_t>(index)]);
  return sorted;
}

// Drawings of the folder, then of its subfolders (links to folders are not
// followed, so a cycle cannot keep the search going).
void CollectDrawings(const QString& folder, bool recursive, QStringList& drawings) {
  const QDir dir(folder);
  for (const QString& path : Sorted(dir, QDir::Files)) {
    const QString name = QFileInfo(path).fileName();
    if (IsDrawingName(name, QStringLiteral(".DXF")) || IsDrawingName(name, QStringLiteral(".DWG"))) drawings << path;
  }
  if (!recursive) return;
  for (const QString& sub : Sorted(dir, QDir::Dirs | QDir::NoSymLinks)) CollectDrawings(sub, true, drawings);
}

// The text DXF to read for a drawing: itself, its conversion, or empty when
// it has none.
QString TextDxfOf(const QString& path, const TextSearchOptions& options) {
  QString signature;
  const bool dwg = IsDrawingName(path, QStringLiteral(".DWG"));
  if (!dwg) {
    if (!ReadSignature(path, signature)) return QString();
    if (!IsBinaryDrawingSignature(signature)) return path;
  }
  if (!options.convert) return QString();
  const QString converted = options.convert(path);
  if (converted.isEmpty() || !ReadSignature(converted, signature) || IsBinaryDrawingSignature(signature)) {
    return QString();
  }
  return converted;
}

}  // namespace

TextSearchSummary SearchTexts(const QString& folder, const QString& needle, const TextSearchOptions& options,
                              const std::function<void(const TextHit&)>& onHit,
                              const std::function<bool()>& shouldStop) {
  TextSearchSummary summary;
  QStringList drawings;
  CollectDrawings(folder, options.recursive, drawings);
  const Qt::CaseSensitivity sensitivity = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  RecordingMessageBoxes quiet;  // a bad file is passed over, not announced
  for (int index = 0; index < drawings.size(); ++index) {
    const QString& path = drawings[index];
    if (shouldStop && shouldStop()) {
      summary.stopped = true;
      return summary;
    }
    if (options.onDrawing) options.onDrawing(index, static_cast<int>(drawings.size()), path);
    const QString source = TextDxfOf(path, options);
    if (source.isEmpty()) {
      ++summary.skipped;
      continue;
    }
    QString version;
    if (!ProbeAcadVer(source, version)) continue;
    DrawingModel model;
    QString errorReport;
    QString readVersion;
    ReadDxf(model, source, nullptr, quiet, WindowParent::None, errorReport,
            ChooseTextEncoding(source, version).encoding, readVersion);
    ++summary.filesSearched;
    for (qsizetype i = 0; i < model.EntTextAry.size(); ++i) {
      if ((i & 1023) == 0 && shouldStop && shouldStop()) {
        summary.stopped = true;
        return summary;
      }
      const TTextBlk& text = model.EntTextAry[i];
      if (text.code70 != 0 && !text.mtflag) continue;  // as the text panel lists them
      const QString shown = ShownText(text);
      if (!shown.contains(needle, sensitivity)) continue;
      ++summary.hits;
      if (onHit) onHit({path, ShownName(text.layer), shown, static_cast<int>(i)});
    }
  }
  return summary;
}
