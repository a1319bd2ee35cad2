/*
 * Moves between the bytes of Linux paths and the captions shown for them. A round trip through
 * Qt's name coding decides whether a name is plain, and the caption functions turn to code page
 * 932 only when it is not. Going back from caption to bytes tries the caption's own encoding
 * first, then searches folders on disk by caption. The purely textual helpers join, clean and
 * split paths as bytes, so odd names pass through them unchanged.
 */
#include "browser/file_names.h"

#include "platform/code_page.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool Exists(const QByteArray& path) {
  struct stat info{};
  // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
  return lstat(path.constData(), &info) == 0;
}

}  // namespace

bool IsPlainName(const QByteArray& bytes) {
  if (bytes.isEmpty()) return true;
  const QString text = QFile::decodeName(bytes);
  return QFile::encodeName(text) == bytes;
}

QString DisplayName(const QByteArray& name) {
  if (IsPlainName(name)) return QFile::decodeName(name);
  return DecodeCp932(std::string_view(name.constData(), static_cast<size_t>(name.size())));
}

QString DisplayPath(const QByteArray& path) {
  if (IsPlainName(path)) return QFile::decodeName(path);
  // Splitting bytes is sound here: "/" (0x2F) is never the second byte of a code page 932
  // character.
  const QList<QByteArray> names = path.split('/');
  QStringList shown;
  shown.reserve(names.size());
  for (const QByteArray& name : names) shown << DisplayName(name);
  return shown.join(QLatin1Char('/'));
}

QByteArray JoinPath(const QByteArray& folder, const QByteArray& name) {
  if (folder.endsWith('/')) return folder + name;
  return folder + '/' + name;
}

QByteArray CleanPath(const QByteArray& path) {
  QByteArray absolute = path;
  if (!absolute.startsWith('/')) absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
  QList<QByteArray> kept;
  for (const QByteArray& name : absolute.split('/')) {
    if (name.isEmpty() || name == ".") continue;
    if (name == "..") {
      // Works on the text alone, without following links: "/a/./b/../c/" gives "/a/c", and ".." at
      // the root is dropped.
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept << name;
  }
  return '/' + kept.join('/');
}

QByteArray FolderPart(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArray();
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
QByteArray NamePart(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

std::optional<QByteArray> ResolveDisplayPath(const QString& caption) {
  if (!caption.startsWith(QLatin1Char('/'))) return std::nullopt;
  const QByteArray direct = QFile::encodeName(caption);
  if (Exists(direct)) return direct;
  QByteArray resolved;
  for (const QString& name : caption.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    const QByteArray folder = resolved.isEmpty() ? QByteArrayLiteral("/") : resolved;
    const QByteArray plain = JoinPath(folder, QFile::encodeName(name));
    if (Exists(plain)) {
      resolved = plain;
      continue;
    }
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir) return std::nullopt;
    QByteArray match;
    int matches = 0;
    while (const dirent* entry = readdir(dir.get())) {
      const QByteArray entryName(entry->d_name);
      // A plain entry with this caption would have been found by the direct test above; this also
      // passes over "." and "..".
      if (IsPlainName(entryName) || DisplayName(entryName) != name) continue;
      match = entryName;
      ++matches;
    }
    if (matches != 1) return std::nullopt;
    resolved = JoinPath(folder, match);
  }
  if (resolved.isEmpty()) return QByteArrayLiteral("/");
  return resolved;
}

bool IsFolder(const QByteArray& path) {
  struct stat info{};
  return stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QByteArray LocationPath(const QString& typed, const QByteArray& currentFolder) {
  QString text = typed.trimmed();
  if (text.isEmpty()) return QByteArray();
  if (text.startsWith(QLatin1String("file:"))) text = QUrl(text).toLocalFile();
  // mid(1) keeps the slash, so "~/x" becomes the home path plus "/x"; "~name" stays an ordinary
  // relative name.
  if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) text = QDir::homePath() + text.mid(1);
  QByteArray path = QFile::encodeName(text);
  // A file: URL that is not local leaves an empty text, which ends here.
  if (path.isEmpty()) return QByteArray();
  if (!path.startsWith('/')) {
    if (currentFolder.isEmpty()) return QByteArray();
    path = JoinPath(currentFolder, path);
  }
  return CleanPath(path);
}
