// Pattern hatches drawn by their pattern, and splines drawn as their curves.
#include "render/decomposition.h"

#include "render/geometry.h"
#include "render/hatch_pattern.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Stops after parsing, so a test sees the hatch as it was read, with its loops and pattern, before
// PrepareModel turns it into lines.
std::unique_ptr<ReadOutcome> Read(const DxfPairs& blocks, const DxfPairs& entities) {
  return ReadText(DxfFile({Section("BLOCKS", blocks), Section("ENTITIES", entities)}));
}

std::unique_ptr<ReadOutcome> Prepared(const DxfPairs& blocks, const DxfPairs& entities) {
  auto read = Read(blocks, entities);
  PrepareModel(read->model);
  return read;
}

// One boundary loop given as a closed polyline: the closing flag (73) stands in for a repeated
// first corner, so four vertices make four sides. The vertices must follow their count (93).
DxfPairs Square(double x0, double y0, double x1, double y1) {
  const auto n = [](double v) { return std::to_string(v); };
  return {{92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, n(x0)}, {20, n(y0)}, {10, n(x1)}, {20, n(y0)},
          {10, n(x1)}, {20, n(y1)}, {10, n(x0)}, {20, n(y1)}, {97, "0"}};
}

// One line family of a pattern. The angle is in degrees, and the offset is the step from one line
// to the next in the drawing's axes, not turned by the angle. In dashes a positive value is drawn,
// a negative one is a gap and zero is a dot; an empty list is a solid line.
struct Family {
  double angle;
  double baseX, baseY;
  double offsetX, offsetY;
  std::vector<double> dashes;
};

// A pattern hatch of the square 0..10 with a hole 4..6 in its middle.
DxfPairs PatternHatch(const std::vector<Family>& families, const DxfPairs& extra = {}) {
  // The extra groups go in ahead of the pattern name and the loops, which is where the extrusion
  // direction belongs. The loop count (91) is fixed at 2 and must match the two squares.
  DxfPairs pairs = Concat({{{0, "HATCH"}, {8, "0"}}, extra, {{2, "USER"}, {70, "0"}, {71, "0"}, {91, "2"}},
                           Square(0, 0, 10, 10), Square(4, 4, 6, 6),
                           {{75, "0"}, {76, "0"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, std::to_string(families.size())}}});
  for (const Family& f : families) {
    // std::to_string writes six decimals: a dash of 1e-5 survives as 0.000010, but anything below
    // 5e-7 would reach the reader as zero.
    DxfPairs line = {{53, std::to_string(f.angle)},   {43, std::to_string(f.baseX)},   {44, std::to_string(f.baseY)},
                     {45, std::to_string(f.offsetX)}, {46, std::to_string(f.offsetY)}, {79, std::to_string(f.dashes.size())}};
    for (const double d : f.dashes) line.push_back({49, std::to_string(d)});
    pairs = Concat({pairs, line});
  }
  return Concat({pairs, {{98, "0"}}});
}

double Length(const TAcadLineBlk& line) {
  return std::hypot(static_cast<double>(line.ed.x - line.st.x), static_cast<double>(line.ed.y - line.st.y));
}

// The tolerance widens the outer square and shrinks the hole, so ends lying on either boundary
// count as inside. Pieces are cut exactly there, and rounding must not fail them.
bool InsideSquareWithHole(const TAcadPoint& p, double eps = 1e-9) {
  const bool outer = p.x >= -eps && p.x <= 10 + eps && p.y >= -eps && p.y <= 10 + eps;
  const bool hole = p.x > 4 + eps && p.x < 6 - eps && p.y > 4 + eps && p.y < 6 - eps;
  return outer && !hole;
}

TEST(HatchPattern, GroupsOfEachLineFamilyAreRead) {
  auto read = Read({}, PatternHatch({{45, 1, 2, -0.5, 0.5, {1.5, -0.25, 0}}}));
  ASSERT_EQ(read->model.EntHatchAry.size(), 1);
  const THatchBlk& hatch = read->model.EntHatchAry[0];
  EXPECT_EQ(hatch.loops.size(), 2);
  ASSERT_EQ(hatch.pattern.size(), 1);
  const THatchPatternLine& line = hatch.pattern[0];
  // The angle is stored as a unit vector, (cos 45°, sin 45°), hence the tolerance. Base, offset
  // and dashes are compared exactly because values such as 0.25 and 0.5 have exact binary forms.
  EXPECT_NEAR(static_cast<double>(line.direction.x), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(static_cast<double>(line.direction.y), std::sqrt(0.5), 1e-12);
  EXPECT_EQ(line.base.x, 1);
  EXPECT_EQ(line.base.y, 2);
  EXPECT_EQ(line.offset.x, -0.5);
  EXPECT_EQ(line.offset.y, 0.5);
  EXPECT_EQ(line.dashes, (QList<double>{1.5, -0.25, 0}));
}

TEST(HatchPattern, SolidLinesRunInsideTheBoundaryAroundItsHoles) {
  auto read = Prepared({}, PatternHatch({{0, 0, 0.5, 0, 1, {}}}));
  const auto& lines = read->model.EntLineAry;
  // Ten rows at y = 0.5 .. 9.5; the two through the hole in two pieces each.
  ASSERT_EQ(lines.size(), 12);
  for (const TAcadLineBlk& line : lines) {
    EXPECT_EQ(line.st.y, line.ed.y);
    const double y = static_cast<double>(line.st.y);
    EXPECT_NEAR(y - std::floor(y), 0.5, 1e-9);
    // Rows 4.5 and 5.5 meet the hole and leave 0..4 and 6..10, each 4 long; the other eight rows
    // run the full 10.
    const bool split = y > 4 && y < 6;
    EXPECT_NEAR(Length(line), split ? 4 : 10, 1e-9) << y;
    EXPECT_TRUE(InsideSquareWithHole(line.st) && InsideSquareWithHole(line.ed)) << y;
  }
}

TEST(HatchPattern, DashesGapsAndDotsFollowTheFamily) {
  // 45 degrees, lines √2/2 apart; 1 drawn, 0.5 gap, a dot, 0.5 gap.
  auto read = Prepared({}, PatternHatch({{45, 0, 0, -0.5, 0.5, {1, -0.5, 0, -0.5}}}));
  const auto& lines = read->model.EntLineAry;
  // A rough floor: the area of 96 divided by a spacing of 0.707 gives about 136 units of line, so
  // around 68 periods of 2, each with one dash and one dot.
  ASSERT_GT(lines.size(), 50);
  for (const TAcadLineBlk& line : lines) {
    // Only an upper bound, since a dash that meets the boundary is cut short.
    EXPECT_LE(Length(line), 1 + 1e-9);
    EXPECT_NEAR(static_cast<double>(line.ed.y - line.st.y), static_cast<double>(line.ed.x - line.st.x), 1e-9);
    EXPECT_TRUE(InsideSquareWithHole(line.st) && InsideSquareWithHole(line.ed));
    // Dashes start at whole periods of 2 from the line's origin on x = -y.
    const double along = static_cast<double>(line.st.x + line.st.y) / std::sqrt(2.0);
    const double phase = along - 2 * std::floor(along / 2);
    // A cut dash starts at the boundary, at any phase, so only whole dashes can show where the
    // period begins. The offset (-0.5, 0.5) is square to the lines, which keeps every line's
    // origin on x = -y.
    if (Length(line) > 1 - 1e-9) {
      // Rounding can put a start just below a whole period, with a phase such as 1.9999999999;
      // taking the smaller distance to 0 or 2 accepts it.
      EXPECT_NEAR(std::min(phase, 2 - phase), 0, 1e-9);
    }
  }
  const auto& dots = read->model.EntCircleAry;
  ASSERT_GT(dots.size(), 20);
  for (const TCircleBlk& dot : dots) {
    // A dot is kept as a circle of size zero, not as a line without length.
    EXPECT_EQ(dot.hankei, 0);
    EXPECT_TRUE(InsideSquareWithHole(dot.center));
  }
}

TEST(HatchPattern, WhatCannotBeDrawnLineByLineShowsTheBoundary) {
  struct Case {
    const char* what;
    Family family;
  };
  // Each family would make line-by-line drawing useless or endless. With no spacing, the offset
  // (1, 0) runs along the lines, so they all coincide. The dashes past the budget would be some
  // 200 rows of 500,000 periods each. Two zero dashes add up to a period of 0, which never
  // advances along the line.
  const Case cases[] = {
      {"lines under two pixels apart", {0, 0, 0.5, 0, 1e-3, {}}},
      {"no spacing", {0, 0, 0, 1, 0, {}}},
      {"dashes past the budget", {0, 0, 0.5, 0, 0.05, {1e-5, -1e-5}}},
      {"a period without length", {0, 0, 0.5, 0, 1, {0, 0}}},
      {"a line number beyond counting", {0, 0, 1e300, 0, 1, {}}},
  };
  for (const Case& c : cases) {
    auto read = Prepared({}, PatternHatch({c.family}));
    // Four sides for each square. The count also tells the fallback from a drawn pattern, which
    // gives 12 lines with a spacing of 1.
    EXPECT_EQ(read->model.EntLineAry.size(), 8) << c.what;  // the two squares
    EXPECT_TRUE(read->model.EntCircleAry.isEmpty()) << c.what;
  }
  // A hatch without any line family, as before.
  auto read = Prepared({}, PatternHatch({}));
  EXPECT_EQ(read->model.EntLineAry.size(), 8);
}

TEST(HatchPattern, APlacedHatchCarriesItsPatternAlong) {
  // Turned by 90 degrees and doubled: rows become columns 2 apart.
  const DxfPairs block = Concat({{{0, "BLOCK"}, {8, "0"}, {2, "H"}, {70, "0"}, {10, "0"}, {20, "0"}},
                                 PatternHatch({{0, 0, 0.5, 0, 1, {}}}), {{0, "ENDBLK"}}});
  // The reference takes (x, y) to (100 - 2y, 2x): the row at y = 0.5 becomes the column at x = 99,
  // and its run of 0..10 becomes 0..20 in y.
  auto read = Prepared(block, {{0, "INSERT"}, {8, "0"}, {2, "H"}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"}});
  const auto& lines = read->model.EntLineAry;
  ASSERT_EQ(lines.size(), 12);
  for (const TAcadLineBlk& line : lines) {
    EXPECT_NEAR(static_cast<double>(line.st.x), static_cast<double>(line.ed.x), 1e-9);
    const double x = static_cast<double>(100 - line.st.x) / 2;  // back in the block
    EXPECT_NEAR(x - std::floor(x), 0.5, 1e-9);
    EXPECT_GE(std::min(line.st.y, line.ed.y), -1e-9);
    EXPECT_LE(std::max(line.st.y, line.ed.y), 20 + 1e-9);
  }
}

TEST(HatchPattern, AHatchSeenFromBelowIsMirrored) {
  // With the extrusion (0, 0, -1) the hatch's own x axis points along the drawing's -x while y
  // stays, so the square 0..10 lands on -10..0. The pattern must turn with the boundary and still
  // give 12 lines.
  auto read = Prepared({}, PatternHatch({{0, 0, 0.5, 0, 1, {}}}, {{210, "0"}, {220, "0"}, {230, "-1"}}));
  const auto& lines = read->model.EntLineAry;
  ASSERT_EQ(lines.size(), 12);
  for (const TAcadLineBlk& line : lines) {
    EXPECT_LE(std::max(line.st.x, line.ed.x), 1e-9);
    EXPECT_GE(std::min(line.st.x, line.ed.x), -10 - 1e-9);
  }
}

TEST(HatchPattern, TheBudgetIsSharedByTheDrawingsHatches) {
  // A hundred rows: two hundred crossings and a hundred dashes.
  const TRings rings{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}};
  THatchPatternLine line;
  line.offset = {0, 0.1, 0};
  PatternPieces pieces;
  // One short of the 300 needed. A refused call must leave both the budget and the pieces
  // untouched, so that the caller can fall back to the boundary and later hatches still have their
  // share.
  qsizetype budget = 299;
  EXPECT_FALSE(PatternPiecesOf({line}, rings, 0, budget, pieces));
  EXPECT_EQ(budget, 299);
  EXPECT_TRUE(pieces.dashes.isEmpty());
  budget = 1000;
  ASSERT_TRUE(PatternPiecesOf({line}, rings, 0, budget, pieces));
  EXPECT_EQ(pieces.dashes.size(), 100);
  // 1000 less 200 crossings and 100 dashes.
  EXPECT_EQ(budget, 700);
}

TEST(HatchPattern, WalkingEveryEdgeForEveryFamilyIsPaidFromTheBudget) {
  // A thousand families a hundred thousand apart over a ring of a thousand
  // edges: hardly a crossing, but a million edges walked.
  QList<TAcadPoint> ring;
  for (int i = 0; i < 1000; ++i) ring.push_back({std::cos(i * 2 * kPi / 1000), std::sin(i * 2 * kPi / 1000), 0});
  QList<THatchPatternLine> pattern(1000);
  for (THatchPatternLine& line : pattern) line.offset = {0, 1e5, 0};
  PatternPieces pieces;
  qsizetype budget = 1000;  // a piece every 16 edges: 62 500 are asked
  EXPECT_FALSE(PatternPiecesOf(pattern, {ring}, 0, budget, pieces));
  EXPECT_EQ(budget, 1000);
  budget = 100'000;
  ASSERT_TRUE(PatternPiecesOf(pattern, {ring}, 0, budget, pieces));
  // The walk costs 1000 families × 1000 edges / 16 = 62 500; each dash then costs 3, itself and
  // its two crossings.
  EXPECT_EQ(budget, 100'000 - 62'500 - static_cast<qsizetype>(pieces.dashes.size()) * 3);
}

// The rational quarter of the unit circle as a SPLINE: its curve, not its
// control polygon through (1, 1).
TEST(SplineCurves, ASplineIsDrawnAsItsCurve) {
  // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. The middle weight of √½ is what
  // makes the curve an exact circular arc; with equal weights it would be a parabola and miss the
  // radius checked below.
  const DxfPairs entities = {{0, "SPLINE"}, {70, "12"}, {71, "2"}, {72, "6"}, {73, "3"},
                             {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                             {41, "1"}, {41, "0.7071067811865476"}, {41, "1"},
                             {10, "1"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {10, "0"}, {20, "1"}, {30, "0"}};
  auto read = Prepared({}, entities);
  const auto& lines = read->model.EntLineAry;
  ASSERT_GE(lines.size(), 16);
  // Keeps the curve from being cut far finer than the quarter pixel checked below calls for, which
  // takes about 50 chords.
  EXPECT_LE(lines.size(), 400);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(std::hypot(static_cast<double>(lines[i].ed.x), static_cast<double>(lines[i].ed.y)), 1, 1e-9) << i;
    if (i > 0) {
      // Exact equality, with no tolerance: neighbouring chords share the same point, so the curve
      // has no gaps.
      EXPECT_EQ(lines[i].st, lines[i - 1].ed);
    }
  }
  EXPECT_EQ(lines.first().st, (TAcadPoint{1, 0, 0}));
  EXPECT_NEAR(static_cast<double>(lines.last().ed.x), 0, 1e-12);
  // Round to a quarter pixel when the spline fills a 2000-pixel screen.
  for (const TAcadLineBlk& line : lines) {
    // A chord strays furthest from its arc at its middle. The quarter circle spans one unit, so a
    // pixel is 1/2000 and the allowed gap 0.000125, which a chord of about 0.032 radians just
    // meets.
    const TAcadPoint middle{(line.st.x + line.ed.x) / 2, (line.st.y + line.ed.y) / 2, 0};
    EXPECT_LE(1 - std::hypot(static_cast<double>(middle.x), static_cast<double>(middle.y)), 1.0 / 2000 / 4);
  }
}

}  // namespace
