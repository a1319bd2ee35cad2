#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The folders the folder tree shows. Listing is one level at a time, as the
// tree expands.

enum class FolderKind {
  Desktop,   // the top of the tree: the user's desktop folder
  Home,      // the home folder, under the desktop
  Computer,  // the file-system root "/", under the desktop
  Volume,    // a mounted volume, under the desktop
  Ordinary,  // any other folder
};

struct FolderEntry {
  QByteArray path;      // bytes of the absolute path
  QString caption;      // what the tree shows
  FolderKind kind = FolderKind::Ordinary;
  bool isLink = false;  // reached through a symbolic link
  // The folder holds a subfolder, so the tree offers to expand it. A link
  // that leads back to a folder above it never does: that way round lies an
  // endless tree.
  bool hasSubfolders = false;
};

// Where a folder lives on disk, to tell a link that loops back.
struct FolderIdentity {
  quint64 device = 0;
  quint64 inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};
bool IdentityOf(const QByteArray& path, FolderIdentity& identity);

// The subfolders of `folder`, links to folders included, hidden (dot)
// folders left out, sorted by caption. `above` holds the identities of
// `folder` and every folder above it in the tree. False when the folder
// cannot be read; `entries` is then empty.
bool ListSubfolders(const QByteArray& folder, const std::vector<FolderIdentity>& above,
                    std::vector<FolderEntry>& entries);

// Whether a folder holds at least one subfolder that the tree would list.
bool HasSubfolder(const QByteArray& folder);

// The desktop folder: the XDG desktop folder, or the home folder when there
// is none.
QByteArray DesktopFolder();

// The top node of the tree for the desktop, and for any other folder.
FolderEntry DesktopEntry();
FolderEntry TopEntryFor(const QByteArray& folder);

// What the desktop node holds: the home folder, the root "/" as
// "コンピュータ", the mounted volumes (under /media, /run/media and /mnt),
// then the desktop folder's own subfolders.
std::vector<FolderEntry> DesktopChildren();

// "デスクトップ" and "コンピュータ", as the tree names them.
QString DesktopCaption();
QString ComputerCaption();
