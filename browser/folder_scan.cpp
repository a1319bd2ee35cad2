#include "browser/folder_scan.h"

#include "browser/file_names.h"
#include "browser/name_order.h"

#include <QDateTime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The last extension without its dot, or nothing when the name has none.
QByteArray LastExtension(const QByteArray& name) {
  const qsizetype dot = name.lastIndexOf('.');
  if (dot < 0) return QByteArray();
  return name.mid(dot + 1);
}

// What the scan gathers: names with the index of their directory entry, and
// sizes and times indexed alike. The arrays start with room for 1000 entries
// and grow by 250 when full, so a folder of a few drawings costs little and a
// large one moves its arrays seldom.
class ScanBuffers {
public:
  ScanBuffers() { reserve(1000); }
  void add(ScannedFile file) {
    if (files_.size() == files_.capacity()) reserve(files_.capacity() + 250);
    files_.push_back(std::move(file));
  }
  int count() const { return static_cast<int>(files_.size()); }
  // The files in name order, the buffers cut to their count.
  std::vector<ScannedFile> sorted() {
    std::vector<QString> names;
    names.reserve(files_.size());
    for (const ScannedFile& file : files_) names.push_back(file.name);
    std::vector<ScannedFile> result;
    result.reserve(files_.size());
    for (const int index : NameSortOrder(names)) result.push_back(std::move(files_[static_cast<size_t>(index)]));
    files_.clear();
    files_.shrink_to_fit();
    return result;
  }

private:
  void reserve(size_t room) { files_.reserve(room); }
  std::vector<ScannedFile> files_;
};

}  // namespace

bool MatchesDrawingPattern(const QByteArray& name) {
  if (!name.contains('.')) return false;
  const QByteArray extension = LastExtension(name);
  if (extension.toUpper() == "JWW") return true;
  return !extension.isEmpty() && extension.size() <= 3 && (extension[0] == 'd' || extension[0] == 'D');
}

QString SizeText(qint64 bytes) { return QString::number(bytes / 1024) + QStringLiteral("KB"); }

QString TimeText(qint64 secondsSinceEpoch) {
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("yyyy/MM/dd hh:mm"));
}

FolderScan ScanFolder(const QByteArray& folder, const ScanHooks& hooks) {
  FolderScan scan;
  if (!folder.startsWith('/')) return scan;  // no folder chosen yet ("Path:")
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
  if (!dir) return scan;
  const int dirFd = dirfd(dir.get());
  ScanBuffers buffers;
  while (const dirent* entry = readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    if (!MatchesDrawingPattern(name)) continue;
    scan.anyMatched = true;
    if (hooks.pump && !hooks.pump()) {
      scan.abandoned = true;
      return scan;
    }
    if (!IsDrawingName(name)) continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    struct stat info{};
    if (fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    buffers.add({name, DisplayName(name), static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_mtim.tv_sec)});
    if (hooks.kept) hooks.kept(buffers.count());
  }
  scan.files = buffers.sorted();
  return scan;
}
