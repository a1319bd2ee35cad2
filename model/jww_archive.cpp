/*
 * Reads a Jw_cad drawing from bytes in memory, from its signature up to the list of figures.
 * JwwArchive keeps a position that its reads check against the bytes left and then advance; a read
 * that does not fit throws JwwStop. Fields are found by position alone, so ReadJwwHeader consumes
 * them in exact file order, unwanted ones included, and the version decides which blocks it
 * expects. The archive holds a reference to the bytes, which have to outlive it.
 */
#include "model/jww_archive.h"

#include "platform/code_page.h"

#include <cstring>
#include <string_view>

std::uint8_t JwwArchive::byte() {
  need(1);
  return static_cast<std::uint8_t>(bytes_[position_++]);
}

std::uint16_t JwwArchive::word() {
  need(2);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData() + position_);
  position_ += 2;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t JwwArchive::dword() {
  need(4);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData() + position_);
  position_ += 4;
  // Each byte is widened before its shift: as an int, a top byte of 0x80 or more would not fit
  // once moved up 24 bits.
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

double JwwArchive::real() {
  const std::uint64_t low = dword();
  const std::uint64_t high = dword();
  const std::uint64_t bits = low | (high << 32);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void JwwArchive::skip(qint64 count) {
  need(count);
  position_ += count;
}

QString JwwArchive::string() {
  const qint64 start = position_;
  bool utf16 = false;
  qint64 length = byte();
  // The length grows by escapes: one byte, after FF a word, after FFFF a dword. FF 2C 01 means 300
  // bytes; FF FE FF 03 means 3 UTF-16 units, so 6 bytes.
  if (length == 0xFF) {
    length = word();
    if (length == 0xFFFE) {
      utf16 = true;
      length = byte();
      if (length == 0xFF) {
        length = word();
        if (length == 0xFFFF) length = dword();
      }
    } else if (length == 0xFFFF) {
      length = dword();
    }
  }
  const qint64 size = utf16 ? length * 2 : length;
  if (size > remaining()) {
    // Back to the length prefix, so that the stop reports where the string began.
    position_ = start;
    stop();
  }
  const char* data = bytes_.constData() + position_;
  position_ += size;
  if (!utf16) return DecodeCp932(std::string_view(data, static_cast<std::size_t>(size)));
  sawUtf16_ = true;
  QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  for (qint64 i = 0; i < length; ++i) text[i] = QChar(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
  return text;
}

std::uint32_t JwwArchive::count(qint64 minimumItemBytes) {
  const qint64 start = position_;
  std::uint32_t n = word();
  if (n == 0xFFFF) n = dword();
  // Multiplied in 64 bits, so that a large dword count does not wrap past the test. With 50 bytes
  // left and items of at least 10, a count of 6 stops.
  if (static_cast<qint64>(n) * minimumItemBytes > remaining()) {
    position_ = start;
    stop();
  }
  return n;
}

bool JwwArchive::peekWord(qint64 at, std::uint16_t& value) const {
  if (at < 0 || at + 2 > bytes_.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData() + at);
  value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool StartsAsJww(const QByteArray& bytes) { return bytes.startsWith(kJwwSignature); }

namespace {

// Settings Korvale does not use, between the layer states and the names.
void SkipDisplaySettings(JwwArchive& a) {
  a.skipDwords(14 + 5 + 2);  // dummies, the flags of the drawing and the largest pen width
  a.skipReals(3);
  a.skipDwords(2);
  a.skipReals(5);
}

// From the names to the pens: dimension, snap and grid settings that differ by version.
void SkipDrawingSettings(JwwArchive& a, std::uint32_t version) {
  a.skipReals(2);
  a.skipDwords(1);
  a.skipReals(1);
  if (version >= 300) a.skipReals(2);
  a.skipDwords(1);
  a.skipReals(6);
  // Eight rounds of 28 bytes from version 300 on, four rounds of 24 before.
  for (int i = 0; i < (version >= 300 ? 8 : 4); ++i) {
    a.skipReals(3);
    if (version >= 300) a.skipDwords(1);
  }
  if (version >= 300) {
    a.skipReals(3);
    a.skipDwords(1);
    a.skipReals(3);
    a.skipDwords(1);
  }
  a.skipReals(10 + 1);
}

// After the pens: line types, print and solid settings.
void SkipPenSettings(JwwArchive& a, std::uint32_t version) {
  a.skipDwords(4 * 8);   // line types 2-9
  a.skipDwords(5 * 5);   // random lines 11-15
  a.skipDwords(4 * 4);   // double-length line types 16-19
  a.skipDwords(11);      // print settings
  // The three tests add up: version 224 skips 60 bytes here, 225 skips 92, and 230 or later 100.
  if (version >= 223) {
    a.skipDwords(5);
    a.skipReals(5);
  }
  if (version >= 225) a.skipReals(4);
  if (version >= 230) a.skipDwords(2);
}

}  // namespace

JwwHeader ReadJwwHeader(JwwArchive& a) {
  JwwHeader h;
  a.setPart(QStringLiteral("header"));
  // This looks at the start of the bytes, while the skip below moves from the current position, so
  // the archive has to come in at 0.
  if (!StartsAsJww(a.bytes())) a.stop();
  a.skip(kJwwSignatureLength);
  h.version = a.dword();
  h.memo = a.string();
  a.skipDwords(2);  // paper size, the group written to
  for (int g = 0; g < 16; ++g) {
    h.groupState[g] = a.dword();
    a.skipDwords(1);
    h.groupScale[g] = a.real();
    a.skipDwords(1);
    for (int l = 0; l < 16; ++l) {
      h.layerState[g][l] = a.dword();
      a.skipDwords(1);
    }
  }
  SkipDisplaySettings(a);
  for (int g = 0; g < 16; ++g) {
    // All 256 layer names come before the first group name, so this loop and the next cannot be
    // joined.
    for (int l = 0; l < 16; ++l) h.layerName[g][l] = a.string();
  }
  for (int g = 0; g < 16; ++g) h.groupName[g] = a.string();
  SkipDrawingSettings(a, h.version);
  for (int n = 0; n < 10; ++n) {
    h.penColour[n] = a.dword();
    a.skipDwords(1);  // screen width
  }
  for (int n = 0; n < 10; ++n) {
    a.skipDwords(2);  // print colour and width
    a.skipReals(1);
  }
  SkipPenSettings(a, h.version);
  if (h.version >= 420) {
    h.hasSxfColours = true;
    for (int n = 0; n < 257; ++n) {
      h.sxfColour[n] = a.dword();
      a.skipDwords(1);
    }
    for (int n = 0; n < 257; ++n) {
      // The string's length varies, so it has to be read to be passed over.
      a.string();
      a.skipDwords(2);
      a.skipReals(1);
    }
    a.skipDwords(4 * 33);
    for (int n = 0; n < 33; ++n) {
      a.string();
      a.skipDwords(1);
      a.skipReals(10);
    }
  }
  // Nothing from here on is kept, but these 380 bytes have to be passed for the archive to end at
  // the figure list.
  for (int i = 0; i < 10; ++i) {  // text kinds 1-10
    a.skipReals(3);
    a.skipDwords(1);
  }
  a.skipReals(3);
  a.skipDwords(2);
  a.skipReals(2);
  a.skipDwords(1);
  a.skipReals(6);
  return h;
}
