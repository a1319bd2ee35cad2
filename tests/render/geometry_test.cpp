/*
 * Checks the renderer's geometry helpers, and after them the extended-precision trigonometry,
 * against known values. Helpers with many edge cases get a table that one loop runs through; the
 * others get single calls. Results that must come out exactly are compared with EXPECT_EQ, the
 * rest within a tolerance after narrowing to double. The trigonometry takes its expected values
 * mainly from the standard math library.
 */
#include "render/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr real80 kHalfPi = kPi / 2;
constexpr real80 kNear = 1e-12L;

void ExpectNear(const TAcadPoint& actual, const TAcadPoint& expected) {
  EXPECT_NEAR(static_cast<double>(actual.x), static_cast<double>(expected.x), 1e-9);
  EXPECT_NEAR(static_cast<double>(actual.y), static_cast<double>(expected.y), 1e-9);
  EXPECT_NEAR(static_cast<double>(actual.z), static_cast<double>(expected.z), 1e-9);
}

// Angles run counter-clockwise from +x within one turn, so (1, -1) gives 7π/4 and not -π/4.
// Unsnapped, (1, 0.000009) would give about 9e-6, far outside the tolerance.
TEST(Geometry, SegmentAngleSnapsAndFindsQuadrants) {
  const struct {
    TAcadPoint to;
    real80 angle;
  } cases[] = {
      {{0, 0, 0}, 3 * kHalfPi},          // coincident points
      {{1, 0.000009L, 0}, 0},             // snapped to the x axis
      {{-1, 0.000009L, 0}, kPi},
      {{0.000009L, 1, 0}, kHalfPi},       // snapped to the y axis
      {{0.000009L, -1, 0}, 3 * kHalfPi},
      {{1, 1, 0}, kPi / 4},
      {{-1, 1, 0}, 3 * kPi / 4},
      {{-1, -1, 0}, 5 * kPi / 4},
      {{1, -1, 0}, 7 * kPi / 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.to.x));
    EXPECT_NEAR(static_cast<double>(SegmentAngle({0, 0, 0}, c.to)), static_cast<double>(c.angle), 1e-15);
  }
}

// The first segment is (0, 0) to (2, 0) in every row; t runs along it, s from p3 to p4. At x = 5,
// t is 2.5, which only InfiniteLines accepts.
TEST(Geometry, SegmentIntersectionEnds) {
  const struct {
    TAcadPoint p3, p4;
    IntersectionRange range;
    bool crosses;
    TAcadPoint at;
  } cases[] = {
      {{1, -1, 0}, {1, 1, 0}, IntersectionRange::OnSegments, true, {1, 0, 0}},
      {{0, -1, 0}, {0, 1, 0}, IntersectionRange::OnSegments, false, {}},   // t = 0 does not count
      {{2, -1, 0}, {2, 1, 0}, IntersectionRange::OnSegments, true, {2, 0, 0}},  // t = 1 does
      {{1, 0, 0}, {1, 5, 0}, IntersectionRange::OnSegments, false, {}},    // s = 0 does not count
      {{5, -1, 0}, {5, 1, 0}, IntersectionRange::OnSegments, false, {}},
      {{5, -1, 0}, {5, 1, 0}, IntersectionRange::InfiniteLines, true, {5, 0, 0}},
      {{0, 1, 0}, {2, 1, 0}, IntersectionRange::InfiniteLines, false, {}},  // parallel
      {{3, 0, 0}, {4, 0, 0}, IntersectionRange::InfiniteLines, false, {}},  // collinear
  };
  for (const auto& c : cases) {
    TAcadPoint out{99, 99, 99};
    // Only the first point has z = 7. Interpolating at t = 0.5 would give 3.5, so a hit must take
    // its height from that point.
    EXPECT_EQ(SegmentIntersection({0, 0, 7}, {2, 0, 0}, c.p3, c.p4, c.range, out), c.crosses);
    if (c.crosses) {
      ExpectNear(out, {c.at.x, c.at.y, 7});
    } else {
      EXPECT_EQ(out, (TAcadPoint{99, 99, 99}));
    }
  }
}

// A bulge is the tangent of a quarter of the sweep: tan(π/8) means π/2. The returned arc runs
// counter-clockwise whatever the sign, so for bulge -1 it starts at p2, angle 0, and ends at p1,
// angle π.
TEST(Geometry, BulgeArcs) {
  const struct {
    TAcadPoint p1, p2;
    double bulge;
    TAcadPoint centre;
    real80 radius, start, end;
  } cases[] = {
      {{0, 0, 0}, {2, 0, 0}, 1, {1, 0, 0}, 1, kPi, 0},       // lower half, through 3π/2
      {{0, 0, 0}, {2, 0, 0}, -1, {1, 0, 0}, 1, 0, kPi},      // upper half
      {{1, 0, 0}, {0, 1, 0}, std::tan(kPi / 8), {0, 0, 0}, 1, 0, kHalfPi},  // quarter circle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulge);
    const BulgeArc arc = BulgeToArc(c.p1, c.p2, c.bulge);
    ExpectNear(arc.centre, c.centre);
    EXPECT_NEAR(static_cast<double>(arc.radius), static_cast<double>(c.radius), 1e-12);
    EXPECT_NEAR(static_cast<double>(arc.start), static_cast<double>(c.start), 1e-12);
    EXPECT_NEAR(static_cast<double>(arc.end), static_cast<double>(c.end), 1e-12);
  }
}

TEST(Geometry, PolarAndRotate) {
  EXPECT_EQ(PolarPoint({1, 2, 3}, 0, -4), (TAcadPoint{-3, 2, 3}));  // exact, no trigonometry
  EXPECT_EQ(PolarPoint({1, 2, 3}, kHalfPi, 4), (TAcadPoint{1, 6, 3}));
  ExpectNear(PolarPoint({0, 0, 0}, 0.5L, -2), {-2 * std::cos(0.5L), -2 * std::sin(0.5L), 0});
  ExpectNear(RotatePoint({1, 0, 5}, kHalfPi), {0, 1, 5});
  EXPECT_EQ(RotatePoint({0, -2, 0}, 0), (TAcadPoint{0, -2, 0}));
  ExpectNear(RotatePoint({0, -2, 0}, kPi), {0, 2, 0});
  ExpectNear(RotatePoint({-3, 4, 0}, kHalfPi), {-4, -3, 0});
}

// Mirroring reverses the direction of travel, so the ends must also change places: 0 and π/2
// become π and π/2, stored as π/2 to π. In the second case the end must stay 2π; 0 would fail.
TEST(Geometry, MirroredArcAnglesStayCounterClockwise) {
  real80 start = 0;
  real80 end = kHalfPi;
  MirrorArcAnglesX(start, end);  // the quarter in +x+y becomes the one in -x+y
  EXPECT_NEAR(static_cast<double>(start), static_cast<double>(kHalfPi), kNear);
  EXPECT_NEAR(static_cast<double>(end), static_cast<double>(kPi), kNear);
  start = 0;
  end = kHalfPi;
  MirrorArcAnglesY(start, end);
  EXPECT_NEAR(static_cast<double>(start), static_cast<double>(3 * kHalfPi), kNear);
  EXPECT_NEAR(static_cast<double>(end), static_cast<double>(2 * kPi), kNear);
  // The call only has to return. Adding 2π to a value this large leaves it unchanged, so a loop
  // that normalised in such steps would never end.
  start = -1e300L;  // absurd input ends
  end = 1e300L;
  MirrorArcAnglesX(start, end);
}

TEST(Geometry, ExtrusionHelpers) {
  ExpectNear(OcsToWcs({1, 2, 3}, {0, 0, 1}), {1, 2, 3});
  // For this normal the x axis is world y × normal = (-1, 0, 0) and y stays, so x and z change
  // sign.
  ExpectNear(OcsToWcs({1, 2, 3}, {0, 0, -1}), {-1, 2, -3});
  ExpectNear(OcsToWcs({1, 0, 0}, {1, 0, 0}), {0, 1, 0});  // arbitrary axis: x becomes world y
  EXPECT_EQ(NormalizeVector({0, 0, 0}), (TAcadPoint{0, 0, 0}));
  ExpectNear(NormalizeVector({3, 0, 4}), {0.6L, 0, 0.8L});
  ExpectNear(CrossProduct({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  ExpectNear(FrameToWorld({1, 2, 3}, {10, 10, 10}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}), {11, 12, 13});
  EXPECT_FALSE(IsExtruded({0, 0, 1.000001L}));
  EXPECT_TRUE(IsExtruded({0, 0, -1}));
  EXPECT_TRUE(PointsEqual({0, 0, 0}, {0.000009L, 0, 0}, 1e-5L));
  // A difference equal to the tolerance already counts as unequal.
  EXPECT_FALSE(PointsEqual({0, 0, 0}, {0.00001L, 0, 0}, 1e-5L));
}

}  // namespace

#include "model/extended_math.h"

namespace {

TEST(ExtendedMath, AgreesWithTheLibraryOnDrawingAngles) {
  for (real80 x = -20; x <= 20; x += 0.0371L) {
    real80 s = 0;
    real80 c = 0;
    SinCos80(x, s, c);
    // The subtraction is done in real80 and only the difference is narrowed. Doubles near 1 lie
    // about 1e-16 apart, so narrowing first would hide errors of the size tested here.
    EXPECT_NEAR(static_cast<double>(s - std::sin(x)), 0, 1e-17) << static_cast<double>(x);
    EXPECT_NEAR(static_cast<double>(c - std::cos(x)), 0, 1e-17) << static_cast<double>(x);
    EXPECT_NEAR(static_cast<double>(ArcTan80(x) - std::atan(x)), 0, 1e-17) << static_cast<double>(x);
  }
  EXPECT_NEAR(static_cast<double>(Sin80(1e300L)), static_cast<double>(std::sin(1e300L)), 1e-12);
  EXPECT_TRUE(std::isnan(static_cast<double>(Sin80(NAN))));
  EXPECT_NEAR(static_cast<double>(ArcTan80(INFINITY)), M_PI / 2, 1e-15);
}

}  // namespace
