#include "browser/text_search.h"

#include "browser/name_order.h"
#include "model/unicode_escapes.h"
#include "platform/message_boxes.h"
#include "render/decomposition.h"
#include "render/text_layout.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace {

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
    if (IsDrawingName(QFileInfo(path).fileName())) drawings << path;
  }
  if (!recursive) return;
  for (const QString& sub : Sorted(dir, QDir::Dirs | QDir::NoSymLinks)) CollectDrawings(sub, true, drawings);
}

}  // namespace

QString FoldWidths(const QString& text) {
  QString folded;
  folded.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) {
      folded += QChar(static_cast<char16_t>(u - 0xFEE0));  // full-width ASCII
    } else if (u == 0x3000) {
      folded += QLatin1Char(' ');
    } else if ((u == 0xFF9E || u == 0xFF9F) && !folded.isEmpty()) {
      // A half-width voiced mark joins the kana before it: ｶﾞ is ガ.
      const QChar mark(static_cast<char16_t>(u == 0xFF9E ? 0x3099 : 0x309A));
      const QString joined = (QString(folded.back()) + mark).normalized(QString::NormalizationForm_C);
      if (joined.size() == 1) {
        folded.back() = joined.front();
      } else {
        folded += c;
      }
    } else if (u >= 0xFF61 && u <= 0xFFEE) {
      folded += QString(c).normalized(QString::NormalizationForm_KC);  // half-width kana and signs
    } else {
      folded += c;
    }
  }
  return folded;
}

TextSearchSummary SearchTexts(const QString& folder, const QString& needle, const TextSearchOptions& options,
                              const std::function<void(const TextHit&)>& onHit,
                              const std::function<bool()>& shouldStop) {
  TextSearchSummary summary;
  QStringList drawings;
  CollectDrawings(folder, options.recursive, drawings);
  const Qt::CaseSensitivity sensitivity = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QString folded = FoldWidths(needle);
  RecordingMessageBoxes quiet;  // a bad file is passed over, not announced
  for (int index = 0; index < drawings.size(); ++index) {
    const QString& path = drawings[index];
    if (shouldStop && shouldStop()) {
      summary.stopped = true;
      return summary;
    }
    if (options.onDrawing) options.onDrawing(index, static_cast<int>(drawings.size()), path);
    DrawingModel model;
    OpenDrawingOptions opening;
    opening.converter = options.converter;
    const OpenedDrawing opened = OpenDrawing(model, path, DrawingUse::Search, quiet, opening);
    if (!opened.isRead()) {
      // A drawing gone since the folder was listed is not counted.
      if (opened.outcome != OpenOutcome::NotFound) ++summary.skipped;
      continue;
    }
    ++summary.filesSearched;
    // What the drawing shows: the texts of its blocks (a title block's
    // company name) and attributes placed as the window places them, so
    // that each hit's index is the one the window's text list has.
    PrepareModel(model);
    for (qsizetype i = 0; i < model.EntTextAry.size(); ++i) {
      if ((i & 1023) == 0 && shouldStop && shouldStop()) {
        summary.stopped = true;
        return summary;
      }
      const TTextBlk& text = model.EntTextAry[i];
      if (!IsListedText(text)) continue;  // as the text panel lists them
      const QString shown = ShownText(text);
      if (!FoldWidths(shown).contains(folded, sensitivity)) continue;
      ++summary.hits;
      if (onHit) onHit({path, ShownName(text.layer), shown, static_cast<int>(i)});
    }
  }
  return summary;
}
