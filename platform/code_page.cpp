#include "platform/code_page.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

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
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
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
  std::vector<char16_t> out(bytes.size() + 1);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size() * sizeof(char16_t);
  while (inLeft > 0) {
    if (iconv(handle, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: every byte gives at most one unit
    // An invalid or incomplete sequence: one replacement character per bad byte.
    *reinterpret_cast<char16_t*>(outPtr) = u'\uFFFD';
    outPtr += sizeof(char16_t);
    outLeft -= sizeof(char16_t);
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
