/*
 * Makes paths whose bytes are not plain text openable through symbolic links, and clears those
 * links away again. OpeningPath returns a plain path as it is and otherwise creates <alias
 * folder>/<hash of the path>/<readable name>; DeleteAliases walks that same two-level layout.
 * Nothing is remembered in memory, so the folder on disk is the only record of which links exist.
 */
#include "browser/opening_path.h"

#include "browser/file_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// readlink neither ends the text with a zero nor reports a cut, so only the first `length` bytes
// are compared. Anything that is not a link gives -1 and counts as no match.
bool LinkPointsAt(const QByteArray& link, const QByteArray& target) {
  QByteArray buffer(4096, '\0');
  const ssize_t length = readlink(link.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
  return length >= 0 && buffer.left(length) == target;
}

}  // namespace

QString AliasFolderBeside(const QString& conversionFolder) {
  if (conversionFolder.isEmpty()) return QString();
  // cleanPath drops a trailing slash first: "/data/conv/" gives "/data/names", where path() alone
  // would have stayed inside "/data/conv".
  return QFileInfo(QDir::cleanPath(conversionFolder)).path() + QStringLiteral("/names");
}

QString OpeningPath(const QByteArray& rawPath, const QString& aliasFolder) {
  if (IsPlainName(rawPath)) return QFile::decodeName(rawPath);
  if (aliasFolder.isEmpty()) return QString();
  const QString name = DisplayName(NamePart(rawPath));
  // The name becomes the last part of the link's path, so it must not be one that leads to another
  // folder.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))) {
    return QString();
  }
  // Hashing the whole path, not just the name, keeps two files apart that read the same but lie in
  // different folders.
  const QString folder =
      aliasFolder + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(rawPath, QCryptographicHash::Sha1).toHex());
  if (!QDir().mkpath(folder)) return QString();
  const QString alias = folder + QLatin1Char('/') + name;
  const QByteArray aliasBytes = QFile::encodeName(alias);
  // A link left from an earlier call is reused, but only when it holds exactly these bytes.
  if (symlink(rawPath.constData(), aliasBytes.constData()) != 0) {
    if (errno != EEXIST || !LinkPointsAt(aliasBytes, rawPath)) return QString();
  }
  return alias;
}

void DeleteAliases(const QString& aliasFolder) {
  if (aliasFolder.isEmpty()) return;
  const QByteArray root = QFile::encodeName(aliasFolder);
  std::unique_ptr<DIR, DirCloser> top(opendir(root.constData()));
  if (!top) return;
  while (const dirent* sub = readdir(top.get())) {
    const QByteArray subName(sub->d_name);
    if (subName == "." || subName == "..") continue;
    const QByteArray subPath = JoinPath(root, subName);
    struct stat info{};
    // lstat does not follow links, so a link to a folder is passed over instead of having its
    // contents deleted.
    if (lstat(subPath.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    {
      std::unique_ptr<DIR, DirCloser> dir(opendir(subPath.constData()));
      if (!dir) continue;
      while (const dirent* entry = readdir(dir.get())) {
        const QByteArray path = JoinPath(subPath, QByteArray(entry->d_name));
        // The entries "." and ".." need no test of their own here, as they are folders and not
        // links.
        if (lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode)) unlink(path.constData());
      }
    }
    rmdir(subPath.constData());  // fails, harmlessly, when something else is left
  }
}

QString UnopenableNameText() { return QStringLiteral("ファイル名エラー"); }
