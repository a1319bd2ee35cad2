#include "browser/text_search.h"

#include "browser/file_names.h"
#include "browser/folder_scan.h"
#include "browser/name_order.h"
#include "browser/opening_path.h"
#include "model/unicode_escapes.h"
#include "platform/message_boxes.h"
#include "render/decomposition.h"
#include "render/text_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The path from the root: a link is read from its own folder, so a relative
// path would point it elsewhere.
QByteArray FromRoot(const QByteArray& path) {
  if (path.startsWith('/')) return path;
  QByteArray here(4096, '\0');
  if (!getcwd(here.data(), static_cast<size_t>(here.size()))) return path;
  return JoinPath(QByteArray(here.constData()), path);
}

// The subfolders of a folder by their bytes, in the listing's order: no
// links (a link back up would keep the search going for ever) and no hidden
// folders.
std::vector<QByteArray> Subfolders(const QByteArray& folder) {
  std::vector<QByteArray> names;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
  if (!dir) return names;
  const int dirFd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    struct stat info{};
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) continue;
    names.emplace_back(entry->d_name);
  }
  std::vector<QString> captions;
  captions.reserve(names.size());
  for (const QByteArray& name : names) captions.push_back(DisplayName(name));
  std::vector<QByteArray> sorted;
  sorted.reserve(names.size());
  for (const int index : NameSortOrder(captions)) sorted.push_back(names[static_cast<std::size_t>(index)]);
  return sorted;
}

// Drawings of the folder as the file list has them, then of its
// subfolders. False when asked to stop.
bool CollectDrawings(const QByteArray& folder, bool recursive, const std::function<bool()>& shouldStop,
                     std::vector<QByteArray>& drawings) {
  ScanHooks hooks;
  if (shouldStop) hooks.pump = [&shouldStop] { return !shouldStop(); };
  const FolderScan scan = ScanFolder(FromRoot(folder), hooks);
  if (scan.abandoned) return false;
  for (const ScannedFile& file : scan.files) drawings.push_back(JoinPath(folder, file.rawName));
  if (!recursive) return true;
  for (const QByteArray& sub : Subfolders(folder)) {
    if (shouldStop && shouldStop()) return false;
    if (!CollectDrawings(JoinPath(folder, sub), true, shouldStop, drawings)) return false;
  }
  return true;
}

// The links of one search, in a subfolder of the alias folder of its own:
// the window clears the links of its alias folder when it lists a folder,
// which must not pull a drawing from under a search that is reading it.
class SearchAliases {
public:
  explicit SearchAliases(const QString& aliasFolder) : parent_(aliasFolder) {}
  SearchAliases(const SearchAliases&) = delete;
  SearchAliases& operator=(const SearchAliases&) = delete;
  ~SearchAliases() {
    // Only the links: QTemporaryDir then removes the emptied folders.
    if (own_ && own_->isValid()) DeleteAliases(own_->path());
  }

  // A text path that opens the drawing; empty when no link could be made.
  QString openingPath(const QByteArray& drawing) {
    if (IsPlainName(drawing)) return QFile::decodeName(drawing);
    if (parent_.isEmpty()) return QString();
    if (!own_) {
      QDir().mkpath(parent_);
      own_ = std::make_unique<QTemporaryDir>(parent_ + QStringLiteral("/korvale-search-XXXXXX"));
    }
    if (!own_->isValid()) return QString();
    return OpeningPath(FromRoot(drawing), own_->path());
  }

private:
  QString parent_;
  std::unique_ptr<QTemporaryDir> own_;
};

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

TextSearchSummary SearchTexts(const QByteArray& folder, const QString& needle, const TextSearchOptions& options,
                              const std::function<void(const TextHit&)>& onHit,
                              const std::function<bool()>& shouldStop) {
  TextSearchSummary summary;
  if (folder.isEmpty()) return summary;
  // "plans/" lists as "plans": its drawings are "plans/a.dxf".
  QByteArray top = folder;
  while (top.size() > 1 && top.endsWith('/')) top.chop(1);
  std::vector<QByteArray> drawings;
  if (!CollectDrawings(top, options.recursive, shouldStop, drawings)) {
    summary.stopped = true;
    return summary;
  }
  SearchAliases aliases(options.aliasFolder);
  const Qt::CaseSensitivity sensitivity = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QString folded = FoldWidths(needle);
  RecordingMessageBoxes quiet;  // a bad file is passed over, not announced
  const int count = static_cast<int>(drawings.size());
  for (int index = 0; index < count; ++index) {
    const QByteArray& path = drawings[static_cast<std::size_t>(index)];
    if (shouldStop && shouldStop()) {
      summary.stopped = true;
      return summary;
    }
    const QString opening = aliases.openingPath(path);
    if (options.onDrawing) options.onDrawing(index, count, path);
    if (opening.isEmpty()) {
      ++summary.unopenable;
      continue;
    }
    DrawingModel model;
    OpenDrawingOptions openingOptions;
    openingOptions.converter = options.converter;
    const OpenedDrawing opened = OpenDrawing(model, opening, DrawingUse::Search, quiet, openingOptions);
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
      if (onHit) onHit({path, DisplayPath(path), ShownName(text.layer), shown, static_cast<int>(i)});
    }
  }
  return summary;
}
