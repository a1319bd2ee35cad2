// Splines as curves, and the HATCH edges that are more than vertices.
#include "model/spline_curve.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Radius(const TAcadPoint& p) { return std::hypot(static_cast<double>(p.x), static_cast<double>(p.y)); }

void ExpectPoint(const TAcadPoint& p, double x, double y, double tolerance = 1e-9) {
  EXPECT_NEAR(static_cast<double>(p.x), x, tolerance);
  EXPECT_NEAR(static_cast<double>(p.y), y, tolerance);
}

// The rational quadratic quarter of the unit circle.
const QList<TAcadPoint> kQuarterPoints{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const QList<double> kQuarterKnots{0, 0, 0, 1, 1, 1};
const QList<double> kQuarterWeights{1, std::sqrt(0.5), 1};

TEST(SplineCurve, ANurbsQuarterCircleLiesOnTheCircleWithinTheTolerance) {
  for (const real80 tolerance : {1e-2L, 1e-4L, 1e-6L}) {
    const QList<TAcadPoint> curve = FlattenSpline(2, kQuarterPoints, kQuarterKnots, kQuarterWeights, tolerance);
    ASSERT_GE(curve.size(), 3) << static_cast<double>(tolerance);
    ExpectPoint(curve.first(), 1, 0);
    ExpectPoint(curve.last(), 0, 1);
    for (qsizetype i = 0; i < curve.size(); ++i) {
      EXPECT_NEAR(Radius(curve[i]), 1, 1e-12);
      if (i == 0) continue;
      // The chord's middle is where it strays furthest from the arc.
      const TAcadPoint middle{(curve[i - 1].x + curve[i].x) / 2, (curve[i - 1].y + curve[i].y) / 2, 0};
      EXPECT_LE(1 - Radius(middle), static_cast<double>(tolerance));
    }
    // Not much finer than needed: a quarter turn at 1e-6 takes a few hundred chords.
    EXPECT_LE(curve.size(), 1 + 1.5 * M_PI / 2 / std::sqrt(8 * static_cast<double>(tolerance)) + 2);
  }
}

TEST(SplineCurve, KnotsAndWeightsThatDoNotFitAreReplaced) {
  // An open uniform cubic starts at (P0 + 4 P1 + P2) / 6.
  const QList<TAcadPoint> points{{0, 0, 0}, {6, 6, 0}, {12, 0, 0}, {18, 6, 0}};
  const QList<TAcadPoint> uniform = FlattenSpline(3, points, {0, 1, 2, 3, 4, 5, 6, 7}, {}, 1e-3);
  ASSERT_GE(uniform.size(), 2);
  ExpectPoint(uniform.first(), 6, 4);
  ExpectPoint(uniform.last(), 12, 2);
  struct Case {
    const char* what;
    QList<double> knots;
    QList<double> weights;
  };
  const Case cases[] = {
      {"no knots", {}, {}},
      {"too few knots", {0, 0, 0, 1, 1, 1}, {}},
      {"knots going back", {0, 0, 0, 0, 2, 1, 1, 1}, {}},
      {"a knot not finite", {0, 0, 0, 0, NAN, 1, 1, 1}, {}},
      {"all knots equal", {1, 1, 1, 1, 1, 1, 1, 1}, {}},
      {"a weight not positive", {}, {1, 0, 1, 1}},
      {"weights too few", {}, {1, 2}},
  };
  for (const Case& c : cases) {
    // Clamped: from the first control point to the last.
    const QList<TAcadPoint> curve = FlattenSpline(3, points, c.knots, c.weights, 1e-3);
    ASSERT_GE(curve.size(), 2) << c.what;
    ExpectPoint(curve.first(), 0, 0);
    ExpectPoint(curve.last(), 18, 6);
  }
}

TEST(SplineCurve, WhatIsNoCurveGivesNothingAndEveryCurveIsBounded) {
  const QList<TAcadPoint> two{{0, 0, 0}, {1, 1, 0}};
  EXPECT_TRUE(FlattenSpline(0, two, {}, {}, 1e-3).isEmpty());
  EXPECT_TRUE(FlattenSpline(2, two, {}, {}, 1e-3).isEmpty());  // fewer points than degree + 1
  EXPECT_TRUE(FlattenSpline(-5, two, {}, {}, 1e-3).isEmpty());
  EXPECT_TRUE(FlattenSpline(1, {{0, 0, 0}, {NAN, 1, 0}}, {}, {}, 1e-3).isEmpty());
  QList<TAcadPoint> many;
  for (int i = 0; i < 40; ++i) many.push_back({static_cast<real80>(i), static_cast<real80>(i % 2), 0});
  EXPECT_TRUE(FlattenSpline(1000, many, {}, {}, 1e-3).isEmpty());
  EXPECT_EQ(FlattenSpline(1, two, {}, {}, 1e-3).size(), 2);  // degree 1: the polygon itself
  // No tolerance, or a zigzag of a hundred thousand spans: within the chords allowed.
  for (const real80 tolerance : {0.0L, -1.0L, static_cast<real80>(NAN)}) {
    const QList<TAcadPoint> curve = FlattenSpline(2, kQuarterPoints, kQuarterKnots, kQuarterWeights, tolerance, 500);
    EXPECT_LE(curve.size(), 501);
    EXPECT_GE(curve.size(), 2);
  }
  many.clear();
  for (int i = 0; i < 100000; ++i) many.push_back({static_cast<real80>(i), static_cast<real80>(i % 2), 0});
  EXPECT_LE(FlattenSpline(3, many, {}, {}, 1e-9, 20000).size(), 20001);
}

TEST(SplineCurve, ADrawingsSplinesShareOneBudgetOfChords) {
  SplineChordBudget budget;
  EXPECT_EQ(budget.most(4), kMostSplineChords);
  budget.spend(1'000'000 - 100);  // the million every drawing has, all but a hundred
  EXPECT_EQ(budget.most(4), 100);
  budget.spend(100);
  EXPECT_EQ(budget.most(4), 4);  // spent: still as many chords as control points
  EXPECT_EQ(budget.most(0), 1);
  EXPECT_EQ(budget.most(1'000'000), kMostSplineChords);
  budget.allow(10);  // sixteen chords a control point given
  EXPECT_EQ(budget.most(4), 160);
}

TEST(SplineCurve, ToleranceFollowsTheSplineAndTheDrawing) {
  // A spline filling the screen, or the drawing 64 times zoomed in, whichever is finer.
  EXPECT_NEAR(static_cast<double>(SplineTolerance(10, 1e6)), 10.0 / 4000, 1e-12);
  EXPECT_NEAR(static_cast<double>(SplineTolerance(1000, 1000)), 1000.0 / 256000, 1e-12);
  EXPECT_NEAR(static_cast<double>(SplineTolerance(10, 0)), 10.0 / 4000, 1e-12);
  EXPECT_NEAR(static_cast<double>(PointsDiagonal({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}})), 5, 1e-12);
}

DxfPairs HatchWith(const DxfPairs& edges) {
  return Concat({{{0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {91, "1"}, {92, "1"}, {93, "2"}},
                 edges, {{97, "0"}, {75, "1"}, {76, "1"}}});
}

std::unique_ptr<ReadOutcome> ReadEntities(const DxfPairs& entities) {
  return ReadText(DxfFile({Section("ENTITIES", entities)}));
}

// hatches_2.dxf's ellipse edge: its angles are true angles, not parameters.
TEST(HatchEdges, AnEllipseEdgeStartsAtItsAngle) {
  const DxfPairs ellipse = {{72, "3"}, {10, "49.64089977339618"}, {20, "36.43095770602131"},
                            {11, "16.69099826506408"}, {21, "6.96203799241026"}, {40, "0.173450304570581"},
                            {50, "348.7055398636587"}, {51, "472.8737032507014"}, {73, "1"}};
  // The same edge clockwise: the angles mirrored, run the other way.
  const DxfPairs clockwise = {{72, "3"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"},
                              {50, "315"}, {51, "45"}, {73, "0"}};
  auto read = ReadEntities(Concat({HatchWith(Concat({ellipse, {{72, "1"}, {10, "47.21845383585098"},
                                                               {20, "38.81021154906707"}, {11, "61.49705431814723"},
                                                               {21, "38.81021154906707"}}})),
                                   HatchWith(clockwise)}));
  ASSERT_EQ(read->model.EntHatchAry.size(), 2);
  const QList<TLwpVer>& loop = read->model.EntHatchAry[0].loops.at(0);
  ASSERT_GE(loop.size(), 3);
  ExpectPoint(loop.first().code10, 61.49705431814723, 38.81021154906707, 1e-9);
  // Its last point before the line edge lies at most a 10-degree step short of the end.
  const TAcadPoint& last = loop[loop.size() - 2].code10;
  EXPECT_LT(std::hypot(static_cast<double>(last.x - 47.21845383585098), static_cast<double>(last.y - 38.81021154906707)),
            std::hypot(16.69099826506408, 6.96203799241026) * M_PI / 18);
  ExpectPoint(loop.last().code10, 47.21845383585098, 38.81021154906707);
  // Clockwise from 360 - 315 degrees: where y = x on an ellipse of axes 2 and 1.
  const QList<TLwpVer>& mirrored = read->model.EntHatchAry[1].loops.at(0);
  ASSERT_GE(mirrored.size(), 2);
  const TAcadPoint& start = mirrored.first().code10;
  EXPECT_NEAR(static_cast<double>(start.x), static_cast<double>(start.y), 1e-9);
  EXPECT_NEAR(static_cast<double>(start.x), 2 / std::sqrt(5.0), 1e-9);
  EXPECT_GT(start.x, 0);
}

TEST(HatchEdges, ASplineEdgeFollowsItsCurve) {
  // The quarter circle as a rational spline edge, closed by a line through the centre.
  const DxfPairs spline = {{72, "4"}, {94, "2"}, {73, "1"}, {74, "0"}, {95, "6"}, {96, "3"},
                           {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                           {10, "1"}, {20, "0"}, {42, "1"}, {10, "1"}, {20, "1"}, {42, "0.7071067811865476"},
                           {10, "0"}, {20, "1"}, {42, "1"}};
  auto read = ReadEntities(HatchWith(Concat({spline, {{72, "1"}, {10, "0"}, {20, "1"}, {11, "1"}, {21, "0"}}})));
  ASSERT_EQ(read->model.EntHatchAry.size(), 1);
  const QList<TLwpVer>& loop = read->model.EntHatchAry[0].loops.at(0);
  ASSERT_GE(loop.size(), 8);
  ExpectPoint(loop.first().code10, 1, 0);
  for (qsizetype i = 0; i + 1 < loop.size(); ++i) EXPECT_NEAR(Radius(loop[i].code10), 1, 1e-9) << i;
  // The control point (1, 1) off the circle is no vertex.
  for (const TLwpVer& v : loop) EXPECT_FALSE(v.code10.x == 1 && v.code10.y == 1);
}

}  // namespace
