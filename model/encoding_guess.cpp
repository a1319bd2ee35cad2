#include "model/encoding_guess.h"

#include "model/dxf_reader.h"

#include <QFile>
#include <cstdint>
#include <cstring>
#include <string_view>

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

}  // namespace

EncodingChoice ChooseTextEncoding(const QString& fileName, const QString& acadVer) {
  EncodingChoice choice;
  choice.encoding = EncodingForVersion(acadVer);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return choice;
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
