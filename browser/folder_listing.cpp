/*
 * Reads folders from disk for the tree, one level per call, and builds the entries of its top
 * nodes. ListSubfolders gathers the children of a folder, looks one level further into them to see
 * whether they can be expanded, and sorts them by caption. DesktopChildren puts fixed entries and
 * mounted volumes in front of such a listing. Links are followed, and device and inode numbers
 * reveal one that leads back to a folder above it.
 */
#include "browser/folder_listing.h"

#include "browser/file_names.h"
#include "browser/name_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// This also leaves out "." and "..", which readdir returns as folders.
bool IsHidden(const char* name) { return name[0] == '.'; }

// Whether an entry of an open folder is a folder, links followed; d_type
// spares a stat for all but links and file systems that do not fill it in.
bool EntryIsFolder(int dirFd, const dirent& entry, bool& isLink) {
  isLink = entry.d_type == DT_LNK;
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info{};
  // Without a type from the file system, a first look that does not follow links tells whether the
  // entry itself is one.
  if (entry.d_type == DT_UNKNOWN && fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    isLink = S_ISLNK(info.st_mode);
  }
  // This look follows links; it fails on a broken one, which then is no folder.
  return fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

QString LastNameCaption(const QByteArray& path) {
  const QByteArray name = NamePart(path);
  // The root has no name part, so its path is the caption.
  return name.isEmpty() ? QString::fromUtf8(path) : DisplayName(name);
}

}  // namespace

QString DesktopCaption() { return QStringLiteral("デスクトップ"); }
QString ComputerCaption() { return QStringLiteral("コンピュータ"); }

bool IdentityOf(const QByteArray& path, FolderIdentity& identity) {
  struct stat info{};
  if (stat(path.constData(), &info) != 0) return false;
  // Both numbers are needed, as inode numbers are unique only within one file system.
  identity = {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
  return true;
}

bool HasSubfolder(const QByteArray& folder) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
  if (!dir) return false;
  // The descriptor still belongs to `dir` and must not be closed separately.
  const int dirFd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    if (IsHidden(entry->d_name)) continue;
    bool isLink = false;
    if (EntryIsFolder(dirFd, *entry, isLink)) return true;
  }
  return false;
}

bool ListSubfolders(const QByteArray& folder, const std::vector<FolderIdentity>& above,
                    std::vector<FolderEntry>& entries) {
  // Cleared before the open, so a failure cannot leave an earlier listing behind.
  entries.clear();
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
  if (!dir) return false;
  const int dirFd = dirfd(dir.get());
  std::vector<FolderEntry> found;
  while (const dirent* entry = readdir(dir.get())) {
    if (IsHidden(entry->d_name)) continue;
    bool isLink = false;
    if (!EntryIsFolder(dirFd, *entry, isLink)) continue;
    FolderEntry child;
    const QByteArray name(entry->d_name);
    child.path = JoinPath(folder, name);
    child.caption = DisplayName(name);
    child.isLink = isLink;
    bool loopsBack = false;
    if (isLink) {
      FolderIdentity identity;
      // With /a/b open and `above` holding /a and /a/b, a link /a/b/up to /a is still listed but
      // cannot be expanded. If its identity cannot be read, it counts as not looping.
      loopsBack = IdentityOf(child.path, identity) && std::find(above.begin(), above.end(), identity) != above.end();
    }
    child.hasSubfolders = !loopsBack && HasSubfolder(child.path);
    found.push_back(std::move(child));
  }
  std::vector<QString> captions;
  captions.reserve(found.size());
  for (const FolderEntry& child : found) captions.push_back(child.caption);
  entries.reserve(found.size());
  // Entries are moved out by index, which is why the captions were copied beforehand.
  for (const int index : NameSortOrder(captions)) entries.push_back(std::move(found[static_cast<size_t>(index)]));
  return true;
}

QByteArray DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return QFile::encodeName(QDir::cleanPath(desktop));
  return QFile::encodeName(QDir::homePath());
}

FolderEntry DesktopEntry() {
  FolderEntry entry;
  entry.path = DesktopFolder();
  entry.caption = DesktopCaption();
  entry.kind = FolderKind::Desktop;
  // No look at the disk is needed: DesktopChildren puts at least the home folder and the root
  // under this node.
  entry.hasSubfolders = true;
  return entry;
}

FolderEntry TopEntryFor(const QByteArray& folder) {
  FolderEntry entry;
  entry.path = folder;
  entry.caption = folder == "/" ? ComputerCaption() : LastNameCaption(folder);
  entry.kind = folder == "/" ? FolderKind::Computer : FolderKind::Ordinary;
  entry.hasSubfolders = HasSubfolder(folder);
  return entry;
}

std::vector<FolderEntry> DesktopChildren() {
  std::vector<FolderEntry> children;
  const QByteArray home = QFile::encodeName(QDir::homePath());
  children.push_back({home, LastNameCaption(home), FolderKind::Home, false, HasSubfolder(home)});
  children.push_back({QByteArrayLiteral("/"), ComputerCaption(), FolderKind::Computer, false, true});
  std::vector<FolderEntry> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    // The closing "/" in each prefix means that a file system mounted at /mnt itself is not
    // listed, while one at /mnt/disk is.
    if (!root.startsWith(QLatin1String("/media/")) && !root.startsWith(QLatin1String("/run/media/")) &&
        !root.startsWith(QLatin1String("/mnt/"))) {
      continue;
    }
    const QByteArray path = QFile::encodeName(root);
    QString caption = volume.displayName();
    // A volume without a name of its own is shown by its mount folder: /media/user/DISK becomes
    // "DISK".
    if (caption.isEmpty() || caption == root) caption = LastNameCaption(path);
    volumes.push_back({path, caption, FolderKind::Volume, false, HasSubfolder(path)});
  }
  std::vector<QString> captions;
  for (const FolderEntry& volume : volumes) captions.push_back(volume.caption);
  // Volumes are sorted among themselves only, so home and the root stay first.
  for (const int index : NameSortOrder(captions)) children.push_back(volumes[static_cast<size_t>(index)]);
  std::vector<FolderEntry> own;
  FolderIdentity desktop;
  std::vector<FolderIdentity> above;
  // The desktop is the only folder above its children here, so a link to the home folder can still
  // be expanded.
  if (IdentityOf(DesktopFolder(), desktop)) above.push_back(desktop);
  // The result can be ignored: an unreadable desktop leaves `own` empty and adds nothing.
  ListSubfolders(DesktopFolder(), above, own);
  children.insert(children.end(), own.begin(), own.end());
  return children;
}
