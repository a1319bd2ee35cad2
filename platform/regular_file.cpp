#include "platform/regular_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const QByteArray& path) {
  // O_NONBLOCK: opening a FIFO for reading waits for a writer otherwise.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int OpenRegularFile(const QString& path) { return OpenRegularFile(QFile::encodeName(path)); }

bool ReadRegularFile(const QByteArray& path, qint64 limit, QByteArray& content) {
  content.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  QByteArray bytes;
  bool complete = false;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    if (got == 0) {
      complete = true;
      break;
    }
    // The size is not asked beforehand: a file may grow while it is read.
    if (bytes.size() + got > limit) break;
    bytes.append(buffer, got);
  }
  ::close(fd);
  if (!complete) return false;
  content = bytes;
  return true;
}

bool IsWritablePlace(const QByteArray& path) {
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

bool ReplaceFileContent(const QByteArray& path, const QByteArray& content) {
  if (path.isEmpty() || !IsWritablePlace(path)) return false;
  // A file the user made read-only stays as it is; a replaced file keeps its
  // permissions, a new one gets those the umask leaves.
  struct stat old {};
  const bool replacing = ::lstat(path.constData(), &old) == 0;
  if (replacing && ::access(path.constData(), W_OK) != 0) return false;
  QByteArray partial;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    partial = path + ".korvale-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool written = true;
  for (qsizetype done = 0; written && done < content.size();) {
    const ssize_t put = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) done += put;
  }
  if (replacing) written = ::fchmod(fd, old.st_mode & 07777) == 0 && written;
  written = ::close(fd) == 0 && written;
  // Looked at again just before: rename() replaces a link itself, never its
  // target, but a link or folder put there meanwhile is still not ours to replace.
  if (!written || !IsWritablePlace(path) || ::rename(partial.constData(), path.constData()) != 0) {
    ::unlink(partial.constData());
    return false;
  }
  return true;
}
