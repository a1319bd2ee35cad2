#pragma once

#include <QByteArray>
#include <QString>

// In-place renaming of a folder from the tree.

struct FolderRename {
  bool renamed = false;
  QByteArray newPath;  // the folder's path after the rename
};

// Renames the folder at `path` to `newName` in the same parent. Refuses an
// empty name, "." and "..", a name with "/", and a name already taken by any
// entry: the rename never replaces anything, so no folder or file is lost.
// The same name again counts as done.
FolderRename RenameFolder(const QByteArray& path, const QString& newName);

// `path` with the folder `from` (or anything inside it) moved to `to`;
// other paths come back unchanged.
QByteArray MovedPath(const QByteArray& path, const QByteArray& from, const QByteArray& to);
