#include "browser/text_search.h"

#include "browser/name_order.h"
#include "model/dxf_reader.h"
#include "model/encoding_guess.h"
#include "model/header_probes.h"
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
void CollectDrawings(const QString& folder, bool recursive, QStringList& drawings, QStringList& others) {
  const QDir dir(folder);
  for (const QString& path : Sorted(dir, QDir::Files)) {
    const QString name = QFileInfo(path).fileName();
    if (IsDrawingName(name, QStringLiteral(".DXF"))) drawings << path;
    if (IsDrawingName(name, QStringLiteral(".DWG"))) others << path;
  }
  if (!recursive) return;
  for (const QString& sub : Sorted(dir, QDir::Dirs | QDir::NoSymLinks)) CollectDrawings(sub, true, drawings, others);
}

}  // namespace

QString ShownText(const TTextBlk& text) {
  if (!text.mtflag) return text.str;
  QStringList lines;
  SplitMtextLines(text.str, lines);
  QStringList plain;
  for (const QString& line : lines) plain << DecodeMtextFormat(line);
  return plain.join(QLatin1Char(' '));
}

TextSearchSummary SearchTexts(const QString& folder, const QString& needle, const TextSearchOptions& options,
                              const std::function<void(const TextHit&)>& onHit,
                              const std::function<bool()>& shouldStop) {
  TextSearchSummary summary;
  QStringList drawings;
  QStringList dwgs;
  CollectDrawings(folder, options.recursive, drawings, dwgs);
  summary.skipped = static_cast<int>(dwgs.size());
  const Qt::CaseSensitivity sensitivity = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  RecordingMessageBoxes quiet;  // a bad file is passed over, not announced
  for (const QString& path : drawings) {
    if (shouldStop && shouldStop()) {
      summary.stopped = true;
      return summary;
    }
    QString signature;
    QString version;
    if (!ReadSignature(path, signature) || IsBinaryDrawingSignature(signature)) {
      ++summary.skipped;
      continue;
    }
    if (!ProbeAcadVer(path, version)) continue;
    DrawingModel model;
    QString errorReport;
    QString readVersion;
    ReadDxf(model, path, nullptr, quiet, WindowParent::None, errorReport, ChooseTextEncoding(path, version).encoding,
            readVersion);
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
      if (onHit) onHit({path, text.layer, shown, static_cast<int>(i)});
    }
  }
  return summary;
}
