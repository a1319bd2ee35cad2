#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// An x87 80-bit value kept in its ten bytes. A long double takes sixteen in
// memory, six of them padding; a point of three takes 30 bytes this way
// instead of 48, and the records that hold a million points shrink with it.
// Nothing of the value is lost: it is loaded and stored with the x87's own
// 80-bit instructions, which take any address. It reads as a long double
// wherever one is wanted, so arithmetic on it is done in 80 bits as before.
//
// On processors without the x87 the value is kept as a long double.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KORVALE_PACKED_REAL80 1
#endif

class PackedReal80 {
 public:
  constexpr PackedReal80() noexcept = default;
  constexpr PackedReal80(long double value) noexcept {  // NOLINT: reads and writes as a long double
#ifdef KORVALE_PACKED_REAL80
    if (std::is_constant_evaluated()) {
      encode(value);
    } else {
      __asm__("fstpt %0" : "=m"(bytes_) : "t"(value) : "st");
    }
#else
    value_ = value;
#endif
  }
  operator long double() const noexcept {  // NOLINT
#ifdef KORVALE_PACKED_REAL80
    long double value;
    __asm__("fldt %1" : "=t"(value) : "m"(bytes_));
    return value;
#else
    return value_;
#endif
  }
  PackedReal80& operator=(long double value) noexcept { return *this = PackedReal80(value); }
  PackedReal80& operator+=(long double v) noexcept { return *this = static_cast<long double>(*this) + v; }
  PackedReal80& operator-=(long double v) noexcept { return *this = static_cast<long double>(*this) - v; }
  PackedReal80& operator*=(long double v) noexcept { return *this = static_cast<long double>(*this) * v; }
  PackedReal80& operator/=(long double v) noexcept { return *this = static_cast<long double>(*this) / v; }

 private:
#ifdef KORVALE_PACKED_REAL80
  // The 80-bit form of a finite constant, for constants made by the compiler:
  // 64 bits of significand with its leading bit, then 15 of exponent and the
  // sign, least significant byte first.
  constexpr void encode(long double value) noexcept {
    const bool negative = __builtin_copysignl(1.0L, value) < 0;
    if (value == 0) {
      bytes_[9] = negative ? 0x80 : 0;
      return;
    }
    if (value != value || value > __LDBL_MAX__ || value < -__LDBL_MAX__) {  // NaN or an infinity
      const std::uint64_t significand = value != value ? 0xC000000000000000ull : 0x8000000000000000ull;
      for (int i = 0; i < 8; ++i) bytes_[i] = static_cast<unsigned char>(significand >> (8 * i));
      bytes_[8] = 0xFF;
      bytes_[9] = static_cast<unsigned char>(negative ? 0xFF : 0x7F);
      return;
    }
    long double m = negative ? -value : value;
    int exponent = 0;
    while (m >= 2) {
      m /= 2;
      ++exponent;
    }
    // Below the smallest normal exponent the significand loses its leading
    // bit: a subnormal, exponent field 0.
    while (m < 1 && exponent > -16382) {
      m *= 2;
      --exponent;
    }
    const auto significand = static_cast<std::uint64_t>(m * 9223372036854775808.0L);  // 2^63
    for (int i = 0; i < 8; ++i) bytes_[i] = static_cast<unsigned char>(significand >> (8 * i));
    const int field = m < 1 ? 0 : exponent + 16383;
    const auto top = static_cast<std::uint16_t>(field | (negative ? 0x8000 : 0));
    bytes_[8] = static_cast<unsigned char>(top);
    bytes_[9] = static_cast<unsigned char>(top >> 8);
  }
  unsigned char bytes_[10] = {};
#else
  long double value_ = 0;
#endif
};
