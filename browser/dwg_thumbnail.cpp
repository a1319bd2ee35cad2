/*
 * Pulls the embedded preview picture out of a DWG, either from a file on disk or from bytes in
 * memory. Both entry points wrap their source in a ReadAt callback and pass it with the total size
 * to ReadPreview, which checks the version, follows the stored offset to the directory entry and
 * decodes the picture. Failures leave as SilentAbort, so a plain true covers a loaded picture as
 * well as a file that has none to offer.
 */
#include "browser/dwg_thumbnail.h"

#include "platform/regular_file.h"
#include "platform/silent_abort.h"

#include <QFile>
#include <charconv>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kBitmapEntry = 2;
constexpr int kPngEntry = 6;
constexpr qint64 kCopyBlock = 1 << 20;
// File header, info header and 256 palette entries of four bytes: 1078.
constexpr quint32 kPixelOffsetOf8BitBitmap = 14 + 40 + 256 * 4;

quint32 LittleEndian32(const char* bytes) {
  // Read as unsigned: a plain char of 0x80 or more could be negative and would fill the upper bits
  // of the result with ones.
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

void PutLittleEndian(QByteArray& out, quint32 value, int width) {
  for (int i = 0; i < width; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The four version digits as a number; anything else (such as "2.10") is 0.
int VersionNumber(const char* digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits, digits + 4, value);
  // Parsing stops at the first non-digit, so the end check is what turns "10a5" into 0 instead of
  // 10.
  return error == std::errc() && end == digits + 4 ? value : 0;
}

// Reads `size` bytes at `offset` of a source of `total` bytes; fails
// (SilentAbort) before allocating when the range lies past the end.
using ReadAt = std::function<bool(qint64 offset, char* into, qint64 size)>;

QByteArray ReadRange(const ReadAt& read, qint64 total, qint64 offset, qint64 size, qint64 reserveBefore = 0) {
  // Subtracting keeps the check free of overflow, and offset <= total is already known by then.
  // With total 100 and offset 90, size 10 passes and 11 throws.
  if (offset < 0 || size < 0 || offset > total || size > total - offset) throw SilentAbort{};
  QByteArray bytes;
  bytes.reserve(reserveBefore + size);
  bytes.resize(reserveBefore);
  for (qint64 done = 0; done < size;) {
    const qint64 block = std::min(kCopyBlock, size - done);
    const qsizetype at = bytes.size();
    bytes.resize(at + block);
    if (!read(offset + done, bytes.data() + at, block)) throw SilentAbort{};
    done += block;
  }
  return bytes;
}

bool ReadPreview(const ReadAt& read, qint64 total, QImage& bitmap) {
  char digits[4];
  if (total < 6 || !read(2, digits, 4)) throw SilentAbort{};
  if (VersionNumber(digits) <= 1012) return true;

  const QByteArray offset = ReadRange(read, total, 13, 4);
  const qint64 section = LittleEndian32(offset.constData());
  // Nineteen bytes reach exactly to the end of the last field used: code at 10, start at 11 to 14,
  // size at 15 to 18.
  const QByteArray directory = ReadRange(read, total, section + 20, 19);
  const int code = static_cast<unsigned char>(directory[10]);
  const qint64 start = LittleEndian32(directory.constData() + 11);
  const qint64 size = LittleEndian32(directory.constData() + 15);
  if (code != kBitmapEntry && code != kPngEntry) return true;

  QImage picture;
  if (code == kBitmapEntry) {
    // The entry holds a bitmap without its file header; one is put in front.
    ReadRange(read, total, start, 40);
    // The 14 spare bytes in front take the file header built below (2 + 4 + 2 + 2 + 4), so the
    // picture data need not be moved.
    QByteArray file = ReadRange(read, total, start, size, 14);
    QByteArray header;
    header.append("BM", 2);
    PutLittleEndian(header, static_cast<quint32>(size + 14), 4);
    PutLittleEndian(header, 0, 2);
    PutLittleEndian(header, 0, 2);
    PutLittleEndian(header, kPixelOffsetOf8BitBitmap, 4);
    std::memcpy(file.data(), header.constData(), 14);
    if (!picture.loadFromData(file, "BMP")) throw SilentAbort{};
  } else {
    if (!picture.loadFromData(ReadRange(read, total, start, size), "PNG")) throw SilentAbort{};
  }
  // Assigned only after decoding succeeded, so a throw leaves the caller's image as it was.
  bitmap = picture;
  return true;
}

}  // namespace

bool GetDwgThumbnail(const QString& fileName, QImage& bitmap) {
  // Only a regular file is read: a FIFO would keep the open waiting.
  const int fd = OpenRegularFile(fileName);
  if (fd < 0) throw SilentAbort{};
  QFile file;
  // Once this open succeeds, the QFile owns the descriptor and closes it; on failure it is closed
  // by hand.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw SilentAbort{};
  }
  const qint64 total = file.size();
  const ReadAt read = [&file](qint64 offset, char* into, qint64 size) {
    // A short read counts as a failure.
    return file.seek(offset) && file.read(into, size) == size;
  };
  return ReadPreview(read, total, bitmap);
}

bool GetDwgThumbnailFromBytes(const QByteArray& bytes, QImage& bitmap) {
  const ReadAt read = [&bytes](qint64 offset, char* into, qint64 size) {
    if (offset < 0 || size < 0 || offset + size > bytes.size()) return false;
    std::memcpy(into, bytes.constData() + offset, static_cast<size_t>(size));
    return true;
  };
  return ReadPreview(read, bytes.size(), bitmap);
}
