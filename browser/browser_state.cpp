/*
 * Holds the browsed folder and its listed files, and answers row-based questions about them.
 * setListing replaces the rows, and cell reads, cell writes and path lookups go through file(),
 * which checks the row. Paths are built from raw name bytes, while the cells show text.
 */
#include "browser/browser_state.h"

#include "browser/file_names.h"

void BrowserState::setFolder(QByteArray folder) {
  // Drops one trailing slash but keeps the root "/" whole: "/a/" becomes "/a".
  if (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  folder_ = std::move(folder);
}

QString BrowserState::shownFolder() const {
  return folder_.isEmpty() ? QStringLiteral("Path:") : DisplayPath(folder_);
}

// Version, status and code page are not filled here, so texts set by setCell are lost with the old
// rows.
void BrowserState::setListing(const std::vector<ScannedFile>& files) {
  files_.clear();
  files_.reserve(files.size());
  for (const ScannedFile& scanned : files) {
    ListedFile file;
    file.rawName = scanned.rawName;
    file.name = scanned.name;
    file.kind = DrawingKindOfName(scanned.rawName);
    file.sizeText = SizeText(scanned.size);
    file.timeText = TimeText(scanned.modified);
    files_.push_back(std::move(file));
  }
}

// The pointer goes into files_ and is valid only until the next setListing; a row out of range
// gives null.
const ListedFile* BrowserState::file(int row) const {
  if (row < 0 || row >= static_cast<int>(files_.size())) return nullptr;
  return &files_[static_cast<std::size_t>(row)];
}

QByteArray BrowserState::rawPathOf(int row) const {
  const ListedFile* listed = file(row);
  if (!listed || listed->rawName.isEmpty()) return QByteArray();
  return JoinPath(folder_, listed->rawName);
}

// Compares exact bytes and returns the first match, or -1, which file() answers with null.
int BrowserState::rowOfRawName(const QByteArray& rawName) const {
  for (std::size_t row = 0; row < files_.size(); ++row) {
    if (files_[row].rawName == rawName) return static_cast<int>(row);
  }
  return -1;
}

QString BrowserState::cellText(int row, FileListColumn column) const {
  const ListedFile* listed = file(row);
  if (!listed) return QString();
  switch (column) {
    case FileListColumn::Name: return listed->name;
    case FileListColumn::Version: return listed->version;
    case FileListColumn::Size: return listed->sizeText;
    case FileListColumn::Time: return listed->timeText;
    case FileListColumn::Status: return listed->status;
    case FileListColumn::CodePage: return listed->codePage;
  }
  return QString();
}

bool BrowserState::setCell(int row, FileListColumn column, const QString& text) {
  // Must come before the indexing below, where a negative row would turn into a huge index.
  if (!file(row)) return false;
  ListedFile& listed = files_[static_cast<std::size_t>(row)];
  switch (column) {
    case FileListColumn::Name:
    case FileListColumn::Size:
    case FileListColumn::Time: return false;
    case FileListColumn::Version: listed.version = text; return true;
    case FileListColumn::Status: listed.status = text; return true;
    case FileListColumn::CodePage: listed.codePage = text; return true;
  }
  return false;
}
