#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstring>

// Appends little-endian values to a byte array, as both metafile formats
// store them, and patches values already written.
class LittleEndianWriter {
public:
  explicit LittleEndianWriter(QByteArray& bytes) : bytes_(bytes) {}

  void u8(std::uint8_t value) { bytes_.append(static_cast<char>(value)); }
  void u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value));
    u16(static_cast<std::uint16_t>(value >> 16));
  }
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void f32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
  }
  void zeros(qsizetype count) { bytes_.append(count, '\0'); }
  void raw(const char* data, qsizetype size) { bytes_.append(data, size); }
  // Pads with zeros to a multiple of `step` bytes from the start.
  void align(qsizetype step) {
    while (bytes_.size() % step != 0) u8(0);
  }

  qsizetype size() const { return bytes_.size(); }
  void patchU16(qsizetype at, std::uint16_t value) {
    bytes_[at] = static_cast<char>(value & 0xFF);
    bytes_[at + 1] = static_cast<char>(value >> 8);
  }
  void patchU32(qsizetype at, std::uint32_t value) {
    patchU16(at, static_cast<std::uint16_t>(value));
    patchU16(at + 2, static_cast<std::uint16_t>(value >> 16));
  }

private:
  QByteArray& bytes_;
};
