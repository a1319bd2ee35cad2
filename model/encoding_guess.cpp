#include "model/encoding_guess.h"

#include "model/dxf_reader.h"

#include <QFile>
#include <algorithm>
#include <string_view>

EncodingChoice ChooseTextEncoding(const QString& fileName, const QString& acadVer) {
  EncodingChoice choice;
  choice.encoding = EncodingForVersion(acadVer);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return choice;
  // Mapped, not read: a big drawing is looked at without a second copy.
  const uchar* mapped = file.map(0, file.size());
  if (!mapped) return choice;
  const std::string_view bytes(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(file.size()));
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    if (choice.encoding == TextEncoding::AnsiCodePage && IsWellFormedUtf8(bytes)) {
      choice = {TextEncoding::Utf8, QStringLiteral("UTF-8?")};
    } else if (choice.encoding == TextEncoding::Utf8 && !IsWellFormedUtf8(bytes) && DecodesCleanlyAsCp932(bytes)) {
      choice = {TextEncoding::AnsiCodePage, QStringLiteral("SJIS?")};
    }
  }
  file.unmap(const_cast<uchar*>(mapped));
  return choice;
}
