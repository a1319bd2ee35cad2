#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Removes a tree by the bytes of its names; Qt's own removal reads names as
// text and leaves behind those that are not UTF-8.
inline void RemoveTree(const QByteArray& path) {
  struct stat info{};
  if (::lstat(path.constData(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    ::chmod(path.constData(), 0755);
    if (DIR* dir = ::opendir(path.constData())) {
      while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") RemoveTree(path + '/' + name);
      }
      ::closedir(dir);
    }
    ::rmdir(path.constData());
    return;
  }
  ::unlink(path.constData());
}

// A temporary folder whose entries are made by their bytes, so that names
// that are not UTF-8 can be made too.
struct FolderFixture {
  QTemporaryDir dir;
  QByteArray root = QFile::encodeName(dir.path());
  ~FolderFixture() { RemoveTree(root); }

  QByteArray path(const QByteArray& relative) const { return root + '/' + relative; }
  bool file(const QByteArray& relative, const QByteArray& bytes = QByteArray()) const {
    const int fd = ::open(path(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = bytes.isEmpty() || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
  }
  bool folder(const QByteArray& relative) const { return ::mkdir(path(relative).constData(), 0755) == 0; }
  bool link(const QByteArray& target, const QByteArray& relative) const {
    return ::symlink(target.constData(), path(relative).constData()) == 0;
  }
};

// A small text DXF of a version and, when given, a code page.
inline QByteArray SmallDxf(const char* version, const char* codePage = nullptr) {
  QByteArray text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n";
  text += version;
  text += '\n';
  if (codePage) {
    text += "9\n$DWGCODEPAGE\n3\n";
    text += codePage;
    text += '\n';
  }
  text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n";
  return text;
}
