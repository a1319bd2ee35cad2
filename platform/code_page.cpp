/*
 * Converts text between byte encodings and QString, and tests which encoding some bytes could be
 * in. CP932 work goes through two iconv converters kept per thread, one for each direction, while
 * pure ASCII input is decoded without them. Bad input is replaced piece by piece when converting,
 * whereas the two tests at the end reject it. A system without the converter is handled by each
 * function in its own way.
 */
#include "platform/code_page.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

// Bytes below 0x80 are read the same in both encodings here, so callers can skip the converter.
// Empty input counts as ASCII.
bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// One converter per thread and direction: iconv descriptors keep state and
// must not be shared between threads.
class Converter {
public:
  // A failed open leaves the object in place with an invalid handle, so callers must check valid()
  // before get().
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  // A copy would close the same descriptor a second time.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return handle_;
  }

private:
  iconv_t handle_;
};

const Converter& FromCp932() {
  // Naming the byte order keeps iconv from adding a byte order mark to the output. The converter
  // is made on a thread's first call and closed when that thread ends.
  thread_local Converter converter("UTF-16LE", "CP932");
  return converter;
}

const Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-16LE");
  return converter;
}

}  // namespace

QString DecodeUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString DecodeCp932(std::string_view bytes) {
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const Converter& converter = FromCp932();
  if (!converter.valid()) {
    // No converter on this system: keep ASCII, mark the rest as undecodable.
    QString text;
    for (const char c : bytes) {
      text += static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
    return text;
  }
  iconv_t handle = converter.get();
  // One unit per input byte is enough, since a two-byte character gives a single unit.
  std::vector<char16_t> out(bytes.size() + 1);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size() * sizeof(char16_t);
  while (inLeft > 0) {
    // On an error iconv has already moved both pointers past what it could convert, so the good
    // text before the bad byte is kept. "A" followed by a lone lead byte 0x81 gives "A" and one
    // U+FFFD.
    if (iconv(handle, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: every byte gives at most one unit
    // An invalid or incomplete sequence: one replacement character per bad byte.
    *reinterpret_cast<char16_t*>(outPtr) = u'\uFFFD';
    outPtr += sizeof(char16_t);
    outLeft -= sizeof(char16_t);
    // Skipping a single byte guarantees progress and lets the byte after a bad lead byte be tried
    // as a character of its own.
    ++in;
    --inLeft;
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
  }
  const auto units = static_cast<qsizetype>((outPtr - reinterpret_cast<char*>(out.data())) / 2);
  return QString(reinterpret_cast<const QChar*>(out.data()), units);
}

QString DecodeText(std::string_view bytes, TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? DecodeUtf8(bytes) : DecodeCp932(bytes);
}

QByteArray EncodeCp932(const QString& text) {
  QByteArray result;
  const Converter& converter = ToCp932();
  // Without a converter only ASCII is sure to keep its CP932 bytes.
  if (!converter.valid()) return text.toLatin1();
  iconv_t handle = converter.get();
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Convert one code point at a time so an unmappable one becomes "?".
    const qsizetype length = (QChar::isHighSurrogate(units[i]) && i + 1 < text.size() &&
                              QChar::isLowSurrogate(units[i + 1])) ? 2 : 1;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units + i));
    size_t inLeft = static_cast<size_t>(length) * 2;
    char buffer[8];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // A lone surrogate fails here as well. An emoji, which takes two units, becomes one "?"
    // because the pair is converted together.
    if (iconv(handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      iconv(handle, nullptr, nullptr, nullptr, nullptr);
      result += '?';
    } else {
      result.append(buffer, outPtr - buffer);
    }
    i += length - 1;
  }
  return result;
}

int Cp932ByteCount(const QString& text) {
  return static_cast<int>(EncodeCp932(text).size());
}

// Opens a converter for each call, apart from the per-thread ones. In 932 the bytes 0x88 0x9F give
// one character, while 0x41 0x42 give "AB" and therefore an empty result.
QString DecodeDoubleByteCharacter(int codePage, unsigned char lead, unsigned char trail) {
  const char* name = nullptr;
  switch (codePage) {
    case 932: name = "CP932"; break;
    case 936: name = "CP936"; break;
    case 949: name = "CP949"; break;
    case 950: name = "CP950"; break;
    case 1361: name = "JOHAB"; break;
    default: return QString();
  }
  const iconv_t handle = iconv_open("UTF-16LE", name);
  if (handle == reinterpret_cast<iconv_t>(-1)) return QString();
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char16_t out[4] = {};
  char* inPointer = in;
  std::size_t inLeft = sizeof in;
  char* outPointer = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  const std::size_t result = iconv(handle, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(handle);
  const auto units = static_cast<qsizetype>((sizeof out - outLeft) / sizeof(char16_t));
  // Input left over means that the second byte began another character without finishing it.
  if (result == static_cast<std::size_t>(-1) || inLeft != 0 || units == 0) return QString();
  const QString text(reinterpret_cast<const QChar*>(out), units);
  // Two bytes of a double-byte code page make one character, not two.
  if (text.size() != 1 && !(text.size() == 2 && text[0].isHighSurrogate())) return QString();
  return text;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      // The smallest code that needs this length; a lower one is an overlong form, such as C0 80
      // for zero.
      minimum = 0x80;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      minimum = 0x800;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      minimum = 0x10000;
      code = c & 0x07;
    } else {
      // A continuation byte without a lead, or a byte from 0xF8 up, cannot start a character.
      return false;
    }
    if (i + static_cast<std::size_t>(length) > n) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E3 81 82 goes from 0x3 over 0xC1 to 0x3042.
      code = (code << 6) | (next & 0x3F);
    }
    // Surrogates are refused although their bytes follow the pattern, as in ED A0 80 for 0xD800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

bool DecodesCleanlyAsCp932(std::string_view bytes) {
  if (IsAscii(bytes)) return true;
  const Converter& converter = FromCp932();
  // Without a converter, text beyond ASCII cannot be confirmed, so the answer is no.
  if (!converter.valid()) return false;
  iconv_t handle = converter.get();
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::vector<char> out(64 * 1024);
  while (inLeft > 0) {
    // The output is thrown away, so each round starts the buffer afresh. 50000 kanji need 100000
    // bytes and so take two rounds, the first ending with E2BIG.
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    if (iconv(handle, &in, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) return false;  // an invalid or cut-off sequence
  }
  return inLeft == 0;
}
