/*
 * Checks that PackedReal80 gives back the long double put into it, bit for bit, whether it was
 * constructed, assigned or made as a constant. SameBits does the comparing for those tests. The
 * later ones use the type where it serves, in the coordinates of a TAcadPoint, first by arithmetic
 * and then by reading a DXF line from text to model.
 */
#include "model/drawing_model.h"
#include "model/packed_real.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "dxf_fixture.h"

namespace {

// The same bits, not only an equal value: -0 and NaNs compare otherwise.
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Ten bytes hold the whole 80-bit value; what a long double takes beyond them is padding with no
// fixed content, so SameBits leaves it out.
TEST(PackedReal80, KeepsEveryValueOfEightyBits) {
  const long double values[] = {0.0L,
                                -0.0L,
                                1.0L,
                                -2.5L,
                                0.1L,  // not a double: 64 bits of significand
                                1.0L / 3.0L,
                                1e-4000L,  // beyond a double's range, both ways
                                -3.3e4000L,
                                LDBL_MAX,
                                LDBL_MIN,
                                std::numeric_limits<long double>::denorm_min(),
                                std::numeric_limits<long double>::infinity(),
                                -std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN(),
                                12345678.901234567890123L};
  for (const long double value : values) {
    const PackedReal80 packed(value);
    EXPECT_TRUE(SameBits(packed, value)) << static_cast<double>(value);
    PackedReal80 assigned;
    assigned = value;
    EXPECT_TRUE(SameBits(assigned, value)) << static_cast<double>(value);
  }
  EXPECT_TRUE(SameBits(PackedReal80(), 0.0L));
}

TEST(PackedReal80, ConstantsMadeByTheCompilerAreTheValuesMadeAtRunTime) {
  using Limits = std::numeric_limits<long double>;
  static constexpr PackedReal80 kConstants[] = {
      0.0L,    -0.0L,   1.0L,      -1.0L,           0.5L,       360.0L,           -2.5L,
      0.1L,    1e-300L, 6.02e23L,  1e4000L,         LDBL_MAX,   -LDBL_MAX,        LDBL_MIN,
      LDBL_MIN / 4,     -Limits::denorm_min(),      Limits::infinity(),           -Limits::infinity()};
  // Must repeat kConstants entry for entry, as the two are compared by index.
  const long double values[] = {
      0.0L,    -0.0L,   1.0L,      -1.0L,           0.5L,       360.0L,           -2.5L,
      0.1L,    1e-300L, 6.02e23L,  1e4000L,         LDBL_MAX,   -LDBL_MAX,        LDBL_MIN,
      LDBL_MIN / 4,     -Limits::denorm_min(),      Limits::infinity(),           -Limits::infinity()};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // volatile keeps the compiler from working the conversion out beforehand, so this side is
    // really made at run time.
    volatile long double atRunTime = values[i];
    EXPECT_TRUE(SameBits(kConstants[i], PackedReal80(atRunTime))) << i;
  }
  EXPECT_EQ(real80(kExtrusionUp.z), 1.0L);
}

TEST(PackedReal80, ArithmeticIsDoneInEightyBits) {
  TAcadPoint p{1, 0, 0};
  // Just above 1 doubles lie about 2.2e-16 apart and 80-bit values about 1.1e-19, so only the
  // latter can take this step.
  p.x += 1e-18L;  // lost in a double, kept in 80 bits
  EXPECT_GT(real80(p.x), 1.0L);
  // From 0 the steps give -2, -6 and -1.5.
  p.y -= 2;
  p.y *= 3;
  p.y /= 4;
  EXPECT_EQ(real80(p.y), -1.5L);
#ifdef KORVALE_PACKED_REAL80
  // Three coordinates of ten bytes each, with no padding between them.
  EXPECT_EQ(sizeof(TAcadPoint), 30u);
#endif
}

TEST(PackedReal80, ADrawingsValuesOnlyEightyBitsHoldAreReadWhole) {
  // Beyond a double's range, and a digit a double cannot keep.
  auto read = ReadText(DxfFile({Section("ENTITIES", {{0, "LINE"},
                                                     {8, "0"},
                                                     {10, "1e400"},
                                                     {20, "-2e-4000"},
                                                     {11, "0.10000000000000000001"},
                                                     {21, "0"}})}));
  ASSERT_EQ(read->model.EntLineAry.size(), 1);
  const TAcadLineBlk& line = read->model.EntLineAry[0];
  EXPECT_EQ(real80(line.st.x), 1e400L);
  EXPECT_EQ(real80(line.st.y), -2e-4000L);
  // The last digit adds 1e-20. Near 0.1 the 80-bit values lie about 7e-21 apart, so it still
  // changes the result, while doubles are about 1.4e-17 apart.
  EXPECT_EQ(real80(line.ed.x), 0.10000000000000000001L);
}

}  // namespace
