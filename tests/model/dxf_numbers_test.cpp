/*
 * Checks the two DXF number parsers against tables of accepted and rejected texts. A rejected text
 * must give an empty optional, while accepted reals are compared exactly with long double values,
 * so a single wrong last bit fails. The expectations rest on long double being the 80-bit type.
 */
#include "model/dxf_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Rejected rows hold 0 in expected, which is not looked at unless converts is true.
struct RealCase {
  const char* text;
  bool converts;
  long double expected;
};

TEST(DxfNumbers, RealValuesConvertOnlyWhenWholeAndFinite) {
  const RealCase cases[] = {
      {"0", true, 0.0L},
      {"1.5", true, 1.5L},
      {"-2.25", true, -2.25L},
      {"+5", true, 5.0L},
      {".5", true, 0.5L},
      {"5.", true, 5.0L},
      {"1e3", true, 1000.0L},
      {"1.5E-2", true, 0.015L},
      {"0.1", true, 0.1L},
      {"123456789012345678901234", true, 123456789012345678901234.0L},
      {"1e300", true, 1e300L},
      {"1e999", true, 1e999L},  // still finite in 80 bits
      {"1e99999", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"1,5", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"12abc", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = ParseDxfReal(c.text);
    // Has to be an ASSERT, because the dereference below needs a value to be there.
    ASSERT_EQ(value.has_value(), c.converts);
    if (c.converts) {
      EXPECT_EQ(*value, c.expected);
    }
  }
}

// Parsing to double first and widening afterwards would round twice and lose the low bits these
// literals keep.
TEST(DxfNumbers, RealValuesRoundOnceTo80Bits) {
  // Digits beyond double precision must survive in the 80-bit result.
  const auto value = ParseDxfReal("0.30000000000000000001");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 0.30000000000000000001L);
  EXPECT_EQ(*ParseDxfReal("2469.123456789012"), 2469.123456789012L);
  // Negative zero compares equal to zero, so the sign bit is what shows that the minus survived.
  EXPECT_TRUE(std::signbit(*ParseDxfReal("-0.0")));
}

// Both ends of the range are tried: 2147483647 converts, while 2147483648 must give nullopt
// instead of wrapping to a negative number.
TEST(DxfNumbers, IntegersArePlainDecimalWithin32Bits) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"0", 0},          {"70", 70},         {"-5", -5},        {"+7", 7},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"1.0", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
      {"-", std::nullopt},  {"$1F", std::nullopt}, {"1 0", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDxfInteger(text), expected);
  }
}

}  // namespace

namespace {

TEST(DxfNumbers, LongRunsOfDigitsMatchTheLibrary) {
  // Runs of eight digits are taken together; lengths around 8, 16 and 19
  // digits, with leading zeros, in both parts.
  const char* const cases[] = {
      "12345678",  "123456789",   "0.12345678", "00000001.5",  "0.000000012345678",
      "1234567812345678", "1234567890123456789", "12345678901234567890", "98765432.10987654",
      "-0000000000000000.1", "10000000", "99999999.99999999", "3.14159265358979323846",
      "0.30000000000000004", "123456789012345678.5",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const auto value = ParseDxfReal(text);
    ASSERT_TRUE(value);
    // strtold follows the locale's decimal separator, so this comparison needs a locale that uses
    // a point.
    EXPECT_EQ(*value, std::strtold(text, nullptr));
  }
}

}  // namespace
