/*
 * Renames a folder within its parent and adjusts stored paths to match. RenameFolder reports the
 * new path, which MovedPath can then put in place of the old one in other paths.
 */
#include "browser/folder_rename.h"

#include "browser/file_names.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

FolderRename RenameFolder(const QByteArray& path, const QString& newName) {
  FolderRename result;
  if (newName.isEmpty() || newName == QLatin1String(".") || newName == QLatin1String("..") ||
      newName.contains(QLatin1Char('/')) || newName.contains(QChar(0))) {
    return result;
  }
  const QByteArray target = JoinPath(FolderPart(path), QFile::encodeName(newName));
  // Answered before the system call, which would find the name taken by the folder itself.
  if (target == path) {
    result.renamed = true;
    result.newPath = path;
    return result;
  }
  if (renameat2(AT_FDCWD, path.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return result;
    // A file system without the no-replace rename: look first. A rename of a
    // folder can otherwise replace an empty folder of the new name.
    struct stat info{};
    // Only ENOENT proves the name free; a lookup that fails otherwise also refuses.
    if (lstat(target.constData(), &info) == 0 || errno != ENOENT) return result;
    if (rename(path.constData(), target.constData()) != 0) return result;
  }
  result.renamed = true;
  result.newPath = target;
  return result;
}

QByteArray MovedPath(const QByteArray& path, const QByteArray& from, const QByteArray& to) {
  if (path == from) return to;
  // The "/" check keeps siblings apart: moving /a/b to /a/x turns /a/b/c into /a/x/c but leaves
  // /a/bc alone.
  if (path.startsWith(from) && path.size() > from.size() && path[from.size()] == '/') {
    return to + path.mid(from.size());
  }
  return path;
}
