#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

// The drawing corpus beside the project, read at test time.
inline QString CorpusPath(const char* relative) {
  return QDir::cleanPath(QStringLiteral(KORVALE_CORPUS_DIR "/") + QString::fromUtf8(relative));
}

inline void PutLe32(QByteArray& bytes, qsizetype at, quint32 value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
  qToLittleEndian(value, bytes.data() + at);
}

// A DWG-shaped file: the stamp, the preview offset at byte 13 and a preview
// directory whose second entry has `code`, `start` and `size`; `picture` is
// put at `start` when given.
inline QByteArray DwgWithPreview(const char* stamp, int code, quint32 start, quint32 size,
                                 const QByteArray& picture = QByteArray(), quint32 section = 0x40) {
  QByteArray bytes(stamp);
  bytes.resize(section + 39, '\0');
  PutLe32(bytes, 13, section);
  bytes[section + 20] = 2;
  bytes[section + 21] = 1;
  bytes[section + 30] = static_cast<char>(code);
  PutLe32(bytes, section + 31, start);
  PutLe32(bytes, section + 35, size);
  if (!picture.isEmpty()) {
    if (bytes.size() < qsizetype(start)) bytes.resize(start, '\0');
    bytes.replace(start, picture.size(), picture);
  }
  return bytes;
}

// A bitmap without its 14-byte file header (as a DWG stores it): 8 bits per
// pixel with a full 256-entry palette; pixel (x, y) gets palette index
// `index(x, y)`, entry i being grey level i.
template <typename Index>
QByteArray Dib8(int width, int height, Index index) {
  QByteArray dib(40, '\0');
  PutLe32(dib, 0, 40);
  PutLe32(dib, 4, quint32(width));
  PutLe32(dib, 8, quint32(height));
  dib[12] = 1;
  dib[14] = 8;
  PutLe32(dib, 32, 256);
  for (int i = 0; i < 256; ++i) dib.append(char(i)).append(char(i)).append(char(i)).append('\0');
  const int stride = (width + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {  // bottom-up
    QByteArray row(stride, '\0');
    for (int x = 0; x < width; ++x) row[x] = char(index(x, y));
    dib += row;
  }
  return dib;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
