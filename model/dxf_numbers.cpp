#include "model/dxf_numbers.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

constexpr std::array<long double, 28> kPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds the digits at p to the mantissa and counts the significant ones (those
// from the first non-zero digit on).
inline void AccumulateDigits(const char*& p, const char* end, std::uint64_t& mantissa, int& significant) {
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
    significant += mantissa != 0;
  }
}

// The C library's conversion under the "C" locale, for the rare long mantissas
// and large exponents that the exact fast path cannot take.
std::optional<long double> ParseSlow(std::string_view text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string copy(text);
  char* end = nullptr;
  const long double value = strtold_l(copy.c_str(), &end, cLocale);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseDxfInteger(std::string_view text) {
  // Group codes and flags: a few digits, no sign.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    if (i == text.size()) return value;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<long double> ParseDxfReal(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // One pass over the digits: the mantissa takes them all (leading zeros add
  // nothing), and more than 19 significant digits send the text to the slow path.
  std::uint64_t mantissa = 0;
  int significant = 0;
  const char* const intBegin = p;
  AccumulateDigits(p, end, mantissa, significant);
  bool anyDigit = p > intBegin;
  int exponent = 0;  // power of ten to apply to the mantissa
  if (p < end && *p == '.') {
    const char* const fracBegin = ++p;
    AccumulateDigits(p, end, mantissa, significant);
    exponent = -static_cast<int>(p - fracBegin);
    anyDigit = anyDigit || p > fracBegin;
  }
  if (!anyDigit) return std::nullopt;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) {
      negativeExponent = *p == '-';
      ++p;
    }
    if (p == end) return std::nullopt;
    int written = 0;
    for (; p < end && IsDigit(*p); ++p) {
      if (written < 100000) written = written * 10 + (*p - '0');
    }
    exponent += negativeExponent ? -written : written;
  }
  if (p != end) return std::nullopt;

  long double value = 0;
  if (significant == 0) {
    value = 0;
  } else if (significant <= 19 && exponent >= -27 && exponent <= 27) {
    // Mantissa and power are both exact in 80 bits, so one multiplication or
    // division rounds correctly.
    const auto m = static_cast<long double>(mantissa);
    value = exponent >= 0 ? m * kPowersOfTen[static_cast<std::size_t>(exponent)]
                          : m / kPowersOfTen[static_cast<std::size_t>(-exponent)];
  } else {
    const std::optional<long double> slow = ParseSlow(text);
    if (!slow) return std::nullopt;
    value = std::fabs(*slow);
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}
