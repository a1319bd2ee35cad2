#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

// The bytes of a Jw_cad drawing as MFC's CArchive wrote them: little-endian
// numbers, CStrings (a length, then CP932 bytes or, after the FF FE FF
// marker, UTF-16 units) and counts of WORD or 0xFFFF + DWORD.

// Reading stopped: the file ends early or holds what no drawing holds.
// `offset` is where the failing read began, `part` what was being read.
struct JwwStop : std::runtime_error {
  JwwStop(qint64 offset, QString part)
      : std::runtime_error("Jw_cad data stops"), offset(offset), part(std::move(part)) {}
  qint64 offset;
  QString part;
};

class JwwArchive {
public:
  explicit JwwArchive(const QByteArray& bytes) : bytes_(bytes) {}

  qint64 position() const { return position_; }
  qint64 remaining() const { return bytes_.size() - position_; }
  void seek(qint64 position) { position_ = position; }
  const QByteArray& bytes() const { return bytes_; }

  // What is being read, named in a JwwStop.
  void setPart(const QString& part) { part_ = part; }
  const QString& part() const { return part_; }
  [[noreturn]] void stop() const { throw JwwStop(position_, part_); }

  std::uint8_t byte();
  std::uint16_t word();
  std::uint32_t dword();
  double real();
  void skip(qint64 count);
  void skipDwords(int count) { skip(qint64{4} * count); }
  void skipReals(int count) { skip(qint64{8} * count); }

  // A CString; its length is checked against the bytes left before anything
  // is allocated. Sets sawUtf16() when it was stored as UTF-16.
  QString string();
  // A count of items each at least `minimumItemBytes` long: refused (a stop)
  // when the rest of the file could not hold them.
  std::uint32_t count(qint64 minimumItemBytes);

  bool sawUtf16() const { return sawUtf16_; }

  // The same reads at a position without moving; false when out of range.
  bool peekWord(qint64 at, std::uint16_t& value) const;

private:
  void need(qint64 count) const {
    if (count < 0 || count > remaining()) stop();
  }

  const QByteArray& bytes_;
  qint64 position_ = 0;
  QString part_;
  bool sawUtf16_ = false;
};

// What Korvale takes from the file's header.
struct JwwHeader {
  std::uint32_t version = 0;
  QString memo;
  std::array<std::uint32_t, 16> groupState{};  // 0 hidden, 1 shown, 2 editable, 3 written to
  std::array<double, 16> groupScale{};
  std::array<std::array<std::uint32_t, 16>, 16> layerState{};
  std::array<std::array<QString, 16>, 16> layerName;
  std::array<QString, 16> groupName;
  std::array<std::uint32_t, 10> penColour{};  // screen colours (0x00BBGGRR) of pens 0-9
  std::array<std::uint32_t, 257> sxfColour{};  // pens 100-356 (version 4.20 on)
  bool hasSxfColours = false;
};

inline constexpr char kJwwSignature[] = "JwwData.";
inline constexpr int kJwwSignatureLength = 8;

// Whether the bytes start as a Jw_cad drawing does.
bool StartsAsJww(const QByteArray& bytes);

// Reads the signature and the header; the archive is left at the figure list.
JwwHeader ReadJwwHeader(JwwArchive& archive);
