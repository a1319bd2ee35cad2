#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers of DXF values, independent of the user's locale: "." is the decimal
// separator. Both reject anything but the whole (already trimmed) text.

// Optional sign and decimal digits, within 32 bits.
std::optional<std::int32_t> ParseDxfInteger(std::string_view text);

// Optional sign, digits with an optional "." (".5" and "5." included) and an
// optional exponent. The result is rounded once to 80-bit precision; values
// that are not finite (overflow, "nan", "inf") do not convert.
std::optional<long double> ParseDxfReal(std::string_view text);
