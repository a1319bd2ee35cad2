#include "model/encoding_guess.h"

#include "model/dxf_reader.h"
#include "platform/regular_file.h"

#include <QFile>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Eight bytes at a time: most drawings are ASCII from end to end, and a big one
// is scanned in a fraction of the time its reading takes.
bool AllAscii(std::string_view bytes) {
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    high |= word;
    if ((i & 4095) == 0 && (high & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

// The file read a piece at a time into one buffer. Faster than mapping a
// big file: mapping costs a trap per few pages, copying less. False also when
// the file cannot be read to its end.
bool ReadsAllAscii(QFile& file) {
  constexpr qint64 kPiece = qint64(1) << 20;
  std::vector<char> piece(static_cast<std::size_t>(kPiece));
  qint64 total = 0;
  for (;;) {
    const qint64 got = file.read(piece.data(), kPiece);
    if (got < 0) return false;
    if (got == 0) return total == file.size();
    if (!AllAscii(std::string_view(piece.data(), static_cast<std::size_t>(got)))) return false;
    total += got;
  }
}

}  // namespace

EncodingChoice ChooseTextEncoding(const QString& fileName, const QString& acadVer) {
  EncodingChoice choice;
  choice.encoding = EncodingForVersion(acadVer);
  // Only a regular file is looked at: a FIFO would keep the open waiting.
  const int fd = OpenRegularFile(fileName);
  if (fd < 0) return choice;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return choice;
  }
  if (file.size() <= 0) return choice;
  // Most drawings are ASCII from end to end, and nothing more is to be seen.
  if (ReadsAllAscii(file)) return choice;
  // Mapped, not read: a big drawing is looked at without a second copy.
  const uchar* mapped = file.map(0, file.size());
  if (!mapped) return choice;
  const std::string_view bytes(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(file.size()));
  if (!AllAscii(bytes)) {
    if (choice.encoding == TextEncoding::AnsiCodePage && IsWellFormedUtf8(bytes)) {
      choice = {TextEncoding::Utf8, QStringLiteral("UTF-8?")};
    } else if (choice.encoding == TextEncoding::Utf8 && !IsWellFormedUtf8(bytes) && DecodesCleanlyAsCp932(bytes)) {
      choice = {TextEncoding::AnsiCodePage, QStringLiteral("SJIS?")};
    }
  }
  file.unmap(const_cast<uchar*>(mapped));
  return choice;
}
