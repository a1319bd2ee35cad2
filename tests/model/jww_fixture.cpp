/*
 * Builds a Jw_cad drawing in memory: the constructor writes the whole header, and each later call
 * appends to the same byte array, so call order is file order. Public figure methods write a class
 * tag and then the body; the body helpers go without a tag so that a dimension can embed them.
 * Version and string form are fixed at construction and decide which fields appear. The class
 * table and its running index must see every tagged figure, as later tags refer back to them. No
 * figure method writes the count of the list it stands in; that is left to the caller's count().
 */
#include "tests/model/jww_fixture.h"

#include "platform/code_page.h"

#include <cstring>

// The arrays are zero by their initialisers, so the states get their 2 here. Tests change entries
// before making the writer, which writes the header at once.
JwwWriter::Header::Header() {
  groupState.fill(2);
  for (auto& group : layerState) group.fill(2);
  penColour = {0xFFFFFF, 0xFFFF00, 0x000000, 0x00FF00, 0x00FFFF, 0xFF00FF, 0xFF0000, 0x808000, 0x0000FF, 0x808080};
}

JwwWriter::JwwWriter(const Header& header) : version_(header.version), utf16_(header.utf16) { writeHeader(header); }

// Low byte first, whatever the host's order: 0x1234 goes out as 34 12. u32() and real() build on
// this.
void JwwWriter::u16(std::uint16_t value) {
  u8(static_cast<std::uint8_t>(value & 0xFF));
  u8(static_cast<std::uint8_t>(value >> 8));
}

void JwwWriter::u32(std::uint32_t value) {
  u16(static_cast<std::uint16_t>(value & 0xFFFF));
  u16(static_cast<std::uint16_t>(value >> 16));
}

// Copies the bit pattern, then writes the low half first: 1.0 becomes six zero bytes, F0, 3F.
void JwwWriter::real(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  u32(static_cast<std::uint32_t>(bits));
  u32(static_cast<std::uint32_t>(bits >> 32));
}

// Each shorter form reserves its top value to announce the next: 254 is the byte FE, 255 is FF FF
// 00. `wordBelow` is 0xFFFE for byte strings, because FF followed by the word 0xFFFE is the mark
// of a UTF-16 string; a length of 0xFFFE must therefore take the double word.
void JwwWriter::length(std::uint32_t n, std::uint32_t wordBelow) {
  if (n < 0xFF) {
    u8(static_cast<std::uint8_t>(n));
    return;
  }
  u8(0xFF);
  if (n < wordBelow) {
    u16(static_cast<std::uint16_t>(n));
    return;
  }
  u16(0xFFFF);
  u32(n);
}

// The UTF-16 form is marked FF FE FF and its length counts 16-bit units. The other form counts
// encoded bytes, not characters: 建具 is 04 8C 9A 8B EF.
void JwwWriter::string(const QString& text) {
  if (utf16_) {
    u8(0xFF);
    u16(0xFFFE);
    length(static_cast<std::uint32_t>(text.size()), 0xFFFF);
    for (const QChar c : text) u16(c.unicode());
    return;
  }
  const QByteArray encoded = EncodeCp932(text);
  length(static_cast<std::uint32_t>(encoded.size()), 0xFFFE);
  bytes_.append(encoded);
}

void JwwWriter::count(std::uint32_t n) {
  if (n < 0xFFFF) {
    u16(static_cast<std::uint16_t>(n));
    return;
  }
  u16(0xFFFF);
  u32(n);
}

// Classes and objects share one numbering from 1. A first line takes 1 for its class and 2 for
// itself; a second line writes 0x8001 and takes 3; a first point then names its class as 4.
// Leaving out the object's slot would make later references point at the wrong entry.
void JwwWriter::tag(const char* className) {
  const QByteArray name(className);
  const auto known = classes_.constFind(name);
  if (known != classes_.constEnd()) {
    u16(static_cast<std::uint16_t>(0x8000 | *known));
  } else {
    u16(0xFFFF);
    u16(static_cast<std::uint16_t>(version_));
    u16(static_cast<std::uint16_t>(name.size()));
    bytes_.append(name);
    classes_.insert(name, mapCount_++);
  }
  ++mapCount_;  // the object's own slot
}

// Fifteen bytes, or thirteen below version 351, which lacks the word after the pen.
void JwwWriter::base(const Base& b) {
  u32(0);
  u8(static_cast<std::uint8_t>(b.lineType));
  u16(static_cast<std::uint16_t>(b.pen));
  if (version_ >= 351) u16(1);
  u16(static_cast<std::uint16_t>(b.layer));
  u16(static_cast<std::uint16_t>(b.group));
  u16(0);
}

// Nothing in the header is labelled, so a field is known only by its position: one value too many
// or too few shifts all that follows. The version tests must match those of the reader for the
// same reason.
void JwwWriter::writeHeader(const Header& h) {
  bytes_.append("JwwData.");
  u32(h.version);
  string(QStringLiteral("memo"));
  u32(3);  // A3
  u32(0);
  for (int g = 0; g < 16; ++g) {
    u32(h.groupState[g]);
    u32(0);
    real(100);
    u32(0);
    for (int l = 0; l < 16; ++l) {
      u32(h.layerState[g][l]);
      u32(0);
    }
  }
  for (int i = 0; i < 21; ++i) u32(0);
  for (int i = 0; i < 3; ++i) real(0);
  for (int i = 0; i < 2; ++i) u32(0);
  for (int i = 0; i < 5; ++i) real(0);
  // An unset name still takes its length byte, so all 256 are present, group by group as the
  // states were.
  for (int g = 0; g < 16; ++g) {
    for (int l = 0; l < 16; ++l) string(h.layerName[g][l]);
  }
  for (int g = 0; g < 16; ++g) string(QString());
  const bool v300 = h.version >= 300;
  // The comma operator runs these calls left to right, so the bytes keep the order in which they
  // are written here.
  real(0), real(0), u32(0), real(0);
  if (v300) real(0), real(0);
  u32(0);
  for (int i = 0; i < 6; ++i) real(0);
  for (int i = 0; i < (v300 ? 8 : 4); ++i) {
    real(0), real(0), real(0);
    if (v300) u32(0);
  }
  if (v300) {
    real(0), real(0), real(0), u32(0), real(0), real(0), real(0), u32(0);
  }
  for (int i = 0; i < 11; ++i) real(0);
  for (int n = 0; n < 10; ++n) u32(h.penColour[n]), u32(1);
  for (int n = 0; n < 10; ++n) u32(0), u32(0), real(0);
  for (int i = 0; i < 32 + 25 + 16 + 11; ++i) u32(0);
  if (h.version >= 223) {
    for (int i = 0; i < 5; ++i) u32(0);
    for (int i = 0; i < 5; ++i) real(0);
  }
  if (h.version >= 225) {
    for (int i = 0; i < 4; ++i) real(0);
  }
  if (h.version >= 230) u32(0), u32(0);
  if (h.version >= 420) {
    for (int n = 0; n < 257; ++n) u32(0xFF), u32(0);
    for (int n = 0; n < 257; ++n) string(QString()), u32(0), u32(0), real(0);
    for (int n = 0; n < 33 * 4; ++n) u32(0);
    for (int n = 0; n < 33; ++n) {
      string(QString());
      u32(0);
      for (int j = 0; j < 10; ++j) real(0);
    }
  }
  for (int i = 0; i < 10; ++i) real(0), real(0), real(0), u32(0);
  real(0), real(0), real(0), u32(0), u32(0);
  real(0), real(0), u32(0);
  for (int i = 0; i < 6; ++i) real(0);
}

void JwwWriter::lineBody(const Base& b, double x1, double y1, double x2, double y2) {
  base(b);
  real(x1), real(y1), real(x2), real(y2);
}

void JwwWriter::line(const Base& b, double x1, double y1, double x2, double y2) {
  tag("CDataSen");
  lineBody(b, x1, y1, x2, y2);
}

void JwwWriter::round(const Base& b, double cx, double cy, double r, double start, double sweep, double tilt,
                      double flat, bool full) {
  tag("CDataEnko");
  base(b);
  real(cx), real(cy), real(r), real(start), real(sweep), real(tilt), real(flat);
  u32(full ? 1 : 0);
}

void JwwWriter::pointBody(const Base& b, double x, double y, bool temporary) {
  base(b);
  real(x), real(y);
  u32(temporary ? 1 : 0);
  // Line type 100 lengthens the record by 20 bytes, also for the points inside a dimension.
  if (b.lineType == 100) u32(1), real(0), real(1);
}

void JwwWriter::point(const Base& b, double x, double y, bool temporary) {
  tag("CDataTen");
  pointBody(b, x, y, temporary);
}

// The end point allows a full `width` for each UTF-16 unit: three at 2.5 from x = 10 end at 17.5.
// It stays on the same y whatever the angle.
void JwwWriter::textBody(const Base& b, double x, double y, double width, double height, double angle,
                         const QString& value) {
  base(b);
  real(x), real(y), real(x + width * value.size()), real(y);
  u32(1);
  real(width), real(height), real(0), real(angle);
  string(QStringLiteral("ＭＳ ゴシック"));
  string(value);
}

void JwwWriter::text(const Base& b, double x, double y, double width, double height, double angle,
                     const QString& value) {
  tag("CDataMoji");
  textBody(b, x, y, width, height, angle, value);
}

void JwwWriter::solid(const Base& b, const std::array<double, 8>& stored, std::uint32_t rgb) {
  tag("CDataSolid");
  base(b);
  for (const double v : stored) real(v);
  // Only pen 10 carries a colour of its own; with other pens `rgb` is dropped.
  if (b.pen == 10) u32(rgb);
}

void JwwWriter::dimension(const Base& b, double x1, double y1, double x2, double y2, const QString& value) {
  tag("CDataSunpou");
  // The parts below are members of the dimension, not objects: each repeats the base but has no
  // tag and takes no number in the class table.
  base(b);
  lineBody(b, x1, y1, x2, y2);
  textBody(b, (x1 + x2) / 2, y1 + 1, 2.5, 2.5, 0, value);
  // Older versions end after the line and the text; from 420 on a word, two more lines and four
  // points must follow.
  if (version_ < 420) return;
  u16(0);
  lineBody(b, x1, y1 - 5, x1, y1);
  lineBody(b, x2, y2, x2, y2);  // nothing to draw
  for (int i = 0; i < 4; ++i) pointBody(b, x1, y1, false);
}

// `number` is the only link to a block definition; whether one with that number gets written is up
// to the caller.
void JwwWriter::blockReference(const Base& b, double x, double y, double sx, double sy, double rotation,
                               std::uint32_t number) {
  tag("CDataBlock");
  base(b);
  real(x), real(y), real(sx), real(sy), real(rotation);
  u32(number);
}

void JwwWriter::blockDefinition(const Base& b, std::uint32_t number, const QString& name,
                                std::uint32_t memberCount) {
  tag("CDataList");
  base(b);
  u32(number);
  u32(1);
  u32(0);  // the time it was made, four bytes
  string(name);
  // The count is not checked against what follows: with too few members written, a reader would
  // take the next figures as part of the block.
  count(memberCount);
}
