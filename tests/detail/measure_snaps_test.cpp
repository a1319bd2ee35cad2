/*
 * Checks the measuring helpers of the detail view: snapping a cursor to a point of the drawing,
 * the area and perimeter of a closed outline, sums over clicked points, and the Japanese read-out
 * texts. The snap and outline tests share one drawing, written as DXF pairs, read as text and
 * prepared like a real file, then indexed with BoxIndex. Outline measuring takes two steps: a
 * click picks a figure, and that figure leads to the outline it belongs to. Expected values come
 * from closed formulas worked out here, not from the code under test.
 */
#include "detail/measure_snaps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dxf_fixture.h"
#include "render/box_index.h"
#include "render/decomposition.h"
#include "render/geometry.h"

namespace {

// Coordinates are passed as text because DXF pairs hold their values as text; 10/20 is the start
// point and 11/21 the end point.
DxfPairs LineAt(const char* x1, const char* y1, const char* x2, const char* y2, const char* layer = "0") {
  return {{0, "LINE"}, {8, layer}, {10, x1}, {20, y1}, {11, x2}, {21, y2}};
}

// A room with an outward half circle on top and a shallow inward arc on
// its right side; the same room in a block, inserted at twice the size.
const DxfPairs kRoom = {{0, "LWPOLYLINE"}, {8, "0"},      {90, "4"},  {70, "1"},   {10, "0"}, {20, "100"}, {10, "40"},
                        {20, "100"},       {42, "-0.25"}, {10, "40"}, {20, "140"}, {42, "1"}, {10, "0"},   {20, "140"}};

// The figures the snaps are tried on, prepared as the detail view shows them.
DrawingModel SnapDrawing() {
  // The same pairs serve as block content and as a direct entity, so the INSERT at (1000, 0) with
  // scale 2 maps a corner (x, y) to (1000 + 2x, 2y): (0, 100) lands on (1000, 200).
  const DxfPairs block = Concat(
      {{{0, "BLOCK"}, {8, "0"}, {2, "ROOM"}, {70, "0"}, {10, "0"}, {20, "0"}}, kRoom, {{0, "ENDBLK"}, {8, "0"}}});
  // The positions are tuned to the reaches in the tests. A figure added or moved near one of the
  // cursors can change which snap wins there.
  const DxfPairs entities = Concat({
      LineAt("0", "0", "100", "0"),           // L1: mid (50, 0)
      LineAt("30", "-20", "30", "40"),        // crosses L1 at (30, 0); mid (30, 10)
      LineAt("52", "-10", "52", "30"),        // crosses L1 at (52, 0), beside its mid
      LineAt("80", "-10", "80", "1"),         // ends just above where it crosses L1
      LineAt("101.5", "0", "120", "10"),      // an end beside L1's end
      LineAt("140", "50", "160", "50"),       // mid (150, 50), a centre just above it
      LineAt("205", "0", "206", "5", "OFF"),  // hidden: never snapped to
      LineAt("290", "5", "320", "5"),         // crosses the arc once, its missing part once
      {{0, "CIRCLE"}, {8, "0"}, {10, "200"}, {20, "0"}, {40, "20"}},
      {{0, "CIRCLE"}, {8, "0"}, {10, "150"}, {20, "51"}, {40, "5"}},
      {{0, "CIRCLE"}, {8, "0"}, {10, "400"}, {20, "0"}, {40, "2"}},
      {{0, "CIRCLE"}, {8, "0"}, {10, "230"}, {20, "0"}, {40, "15"}},
      {{0, "ARC"}, {8, "0"}, {10, "300"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "90"}},
      kRoom,
      {{0, "INSERT"}, {8, "0"}, {2, "ROOM"}, {10, "1000"}, {20, "0"}, {41, "2"}, {42, "2"}},
  });
  // A negative colour in the layer table switches a layer off, which is how OFF becomes hidden.
  // The $INSUNITS value of 4 is what the read-out test later expects back from the model.
  auto read = ReadText(DxfFile({Section("HEADER", {{9, "$INSUNITS"}, {70, "4"}}),
                                Section("TABLES", LayerTable({{"0", 7, 0}, {"OFF", -7, 0}})), Section("BLOCKS", block),
                                Section("ENTITIES", entities)}));
  DrawingModel model = std::move(read->model);
  PrepareModel(model);
  return model;
}

// The room's area and perimeter: a 40 x 40 square, a half circle of radius
// 20 added, the circular segment of bulge 0.25 on a chord of 40 taken away.
AreaPerimeter RoomMeasure() {
  // A bulge is the tangent of a quarter of the arc's angle, so 0.25 gives about 0.98 rad. Half the
  // chord over the sine of half that angle gives the radius, 42.5, and the segment comes to about
  // 134.99.
  const real80 angle = 4 * std::atan(0.25L);
  const real80 radius = 20 / std::sin(angle / 2);
  const real80 segment = radius * radius / 2 * (angle - std::sin(angle));
  // The area is about 2093.33. The perimeter counts just two straight sides, as the other two are
  // replaced by the half circle and the shallow arc: 80 + 62.83 + 41.65, about 184.48.
  return {1600 + kPi * 200 - segment, 2 * 40 + kPi * 20 + radius * angle};
}

// Within reach the kind decides first: end, intersection, mid, centre, quadrant, nearest. Distance
// only decides between points of one kind. From (80.2, 0.2) the crossing is 0.28 away and the
// line's end 0.82, yet the end wins.
TEST(MeasureSnaps, EachKindAndItsPrecedence) {
  const DrawingModel model = SnapDrawing();
  const auto index = BoxIndex::Build(model);
  const real80 crossX = 300 + std::sqrt(75.0L);  // the arc meets y = 5
  // Circles of radius 20 and 15 with centres 30 apart meet at 1075 / 60 = 17.917 to the right of
  // the first centre; d is the height there, about 8.888.
  const real80 d = std::sqrt(400.0L - std::pow((400.0L - 225 + 900) / 60, 2));
  const struct {
    const char* what;
    TAcadPoint cursor;
    real80 reach;
    SnapKind kind;
    TAcadPoint point;
  } cases[] = {
      {"end of a line, not the nearest point", {1, 1, 0}, 3, SnapKind::End, {0, 0, 0}},
      {"crossing of two lines", {31, 1, 0}, 3, SnapKind::Intersection, {30, 0, 0}},
      {"mid of a line", {50, 0.5, 0}, 1, SnapKind::Mid, {50, 0, 0}},
      {"mid of a crossing line", {30, 11, 0}, 3, SnapKind::Mid, {30, 10, 0}},
      {"centre of a circle", {201, 1, 0}, 3, SnapKind::Centre, {200, 0, 0}},
      {"quadrant before the nearer nearest point", {219, 1, 0}, 3, SnapKind::Quadrant, {220, 0, 0}},
      {"nearest point of a line", {70, 1, 0}, 3, SnapKind::Nearest, {70, 0, 0}},
      {"mid of an arc", {307, 7.5, 0}, 1, SnapKind::Mid, {300 + 10 * std::sqrt(0.5L), 10 * std::sqrt(0.5L), 0}},
      {"end of an arc before its quadrant", {309, 1, 0}, 3, SnapKind::End, {310, 0, 0}},
      {"a line crossing an arc", {308.5, 5.3, 0}, 1, SnapKind::Intersection, {crossX, 5, 0}},
      {"no crossing on an arc's missing part", {291.34, 5.2, 0}, 1, SnapKind::Nearest, {291.34, 5, 0}},
      {"two circles crossing", {218, 9, 0}, 1, SnapKind::Intersection, {(400.0L - 225 + 900) / 60 + 200, d, 0}},
      {"end before a nearer crossing", {80.2, 0.2, 0}, 3, SnapKind::End, {80, 1, 0}},
      {"crossing before a nearer mid", {50.5, 0.3, 0}, 3, SnapKind::Intersection, {52, 0, 0}},
      {"mid before a nearer centre", {150.2, 50.8, 0}, 3, SnapKind::Mid, {150, 50, 0}},
      {"centre before a nearer quadrant", {401.5, 0, 0}, 3, SnapKind::Centre, {400, 0, 0}},
      {"the nearer of two ends", {101, 0.2, 0}, 3, SnapKind::End, {101.5, 0, 0}},
      {"a hidden layer's end is left out", {203.5, 0.5, 0}, 4, SnapKind::Centre, {200, 0, 0}},
      {"a block's figures are snapped to", {1000.5, 200.5, 0}, 2, SnapKind::End, {1000, 200, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs with the index and without one, since the index may speed up the search but
    // must not change its answer.
    for (const BoxIndex* figures : {index.get(), static_cast<const BoxIndex*>(nullptr)}) {
      const std::optional<SnapPoint> snap = FindSnap(model, figures, c.cursor, c.reach);
      // Stops the test here on a miss, because the lines below dereference the snap.
      ASSERT_TRUE(snap.has_value());
      // Comparing names instead of enum values makes a failure print readable text.
      EXPECT_EQ(SnapKindName(snap->kind).toStdString(), SnapKindName(c.kind).toStdString());
      EXPECT_NEAR(static_cast<double>(snap->point.x), static_cast<double>(c.point.x), 1e-6);
      EXPECT_NEAR(static_cast<double>(snap->point.y), static_cast<double>(c.point.y), 1e-6);
    }
  }
  // Nothing in reach; an arc's missing part has no quadrant.
  EXPECT_FALSE(FindSnap(model, index.get(), {500, 500, 0}, 3));
  // A full circle would have a quadrant at (290, 0), only 0.5 from this cursor, but the arc covers
  // 0 to 90 degrees.
  EXPECT_FALSE(FindSnap(model, index.get(), {290.5, 0, 0}, 1));
  // The cursor lies exactly on a line's end, so only the NaN reach can be what keeps the snap
  // away.
  EXPECT_FALSE(FindSnap(model, index.get(), {0, 0, 0}, std::nanl("")));
}

// Clicking any of the room's tested pieces must give the same totals, as the measure belongs to
// the outline and not to the piece. At twice the size the area grows by 4 and the perimeter by 2.
TEST(MeasureSnaps, ClosedOutlinesAndCirclesGiveAreaAndPerimeter) {
  const DrawingModel model = SnapDrawing();
  const auto index = BoxIndex::Build(model);
  const AreaPerimeter room = RoomMeasure();
  const struct {
    const char* what;
    TAcadPoint click;
    real80 area;
    real80 perimeter;
  } cases[] = {
      {"a straight side of the room", {20, 100.5, 0}, room.area, room.perimeter},
      {"the room's half circle", {20, 160.5, 0}, room.area, room.perimeter},
      {"the room's inward arc", {35.5, 120, 0}, room.area, room.perimeter},
      {"the room of the block, twice the size", {1040, 200.5, 0}, 4 * room.area, 2 * room.perimeter},
      {"a circle", {200, 20.5, 0}, 400 * kPi, 40 * kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The clicks lie about 0.5 off their figures, inside the reach of 1. The inward arc, for
    // instance, is 0.25 * 20 = 5 deep, so it passes (35, 120) beside the click at 35.5.
    const std::optional<MeasuredFigure> figure = NearestFigure(model, index.get(), c.click, 1);
    ASSERT_TRUE(figure.has_value());
    const std::optional<AreaPerimeter> measure = ClosedOutlineMeasure(model, index.get(), *figure);
    ASSERT_TRUE(measure.has_value());
    EXPECT_NEAR(static_cast<double>(measure->area), static_cast<double>(c.area), 1e-6);
    EXPECT_NEAR(static_cast<double>(measure->perimeter), static_cast<double>(c.perimeter), 1e-6);
  }
  // A line that joins nothing, and figures that are not there, close nothing.
  const std::optional<MeasuredFigure> open = NearestFigure(model, index.get(), {70, 0.5, 0}, 1);
  ASSERT_TRUE(open.has_value());
  // Other lines cross this one along its length, but crossing is not joining: an outline continues
  // only from end to end.
  EXPECT_FALSE(ClosedOutlineMeasure(model, index.get(), *open));
  // The size is the first index past the last line, and -1 below lies before the first arc; both
  // must be refused without an element being read.
  EXPECT_FALSE(ClosedOutlineMeasure(model, nullptr, {MeasuredFigure::Line, model.EntLineAry.size()}));
  EXPECT_FALSE(ClosedOutlineMeasure(model, nullptr, {MeasuredFigure::Arc, -1}));
}

TEST(MeasureSnaps, PolygonOfClickedPoints) {
  const AreaPerimeter square = PolygonMeasure({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  EXPECT_NEAR(static_cast<double>(square.area), 100, 1e-12);
  // The side from the last point back to the first counts too: three given sides make 30, the
  // closing one 40.
  EXPECT_NEAR(static_cast<double>(square.perimeter), 40, 1e-12);
  // Clockwise, far from the origin: the same.
  const AreaPerimeter far = PolygonMeasure({{1e7, 1e7, 0}, {1e7, 1e7 + 3, 0}, {1e7 + 4, 1e7, 0}});
  // A 3-4-5 triangle: the clockwise order must not turn the area negative.
  EXPECT_NEAR(static_cast<double>(far.area), 6, 1e-9);
  EXPECT_NEAR(static_cast<double>(far.perimeter), 12, 1e-9);
  EXPECT_EQ(PolygonMeasure({}).area, 0);
  // A chain stays open, unlike the polygon: 5 + 4 = 9, without the 3 back to the start.
  EXPECT_NEAR(static_cast<double>(ChainLength({{0, 0, 0}, {3, 4, 0}, {3, 0, 0}})), 9, 1e-12);
}

TEST(MeasureSnaps, UnitsNamesAndReadouts) {
  const struct {
    int insUnits;
    const char* name;
  } units[] = {
      {0, "単位なし"},        {1, "inch"},      {2, "feet"},     {4, "mm"}, {5, "cm"}, {6, "m"}, {7, "km"}, {14, "dm"},
      {24, "US survey mile"}, {25, "単位なし"}, {-3, "単位なし"}};
  // Codes outside the known range, such as 25 and -3, read as "no unit" just like 0.
  for (const auto& u : units) EXPECT_EQ(InsUnitsName(u.insUnits), QString::fromUtf8(u.name)) << u.insUnits;
  EXPECT_EQ(SnapDrawing().InsUnits, 4);

  // Steps of 3 and 4 give the distance 5 and the angle atan(4 / 3) = 53.130 degrees.
  EXPECT_EQ(TwoPointText({1, 1, 0}, {4, 5, 0}, 4),
            QStringLiteral("距離 = 5.000 mm\nΔX = 3.000 mm  ΔY = 4.000 mm\n角度 = 53.130°"));
  // Straight down reads as 270 and not -90 degrees, and unit code 0 leaves no suffix or trailing
  // space.
  EXPECT_EQ(TwoPointText({0, 0, 0}, {0, -2, 0}, 0),
            QStringLiteral("距離 = 2.000\nΔX = 0.000  ΔY = -2.000\n角度 = 270.000°"));
  // Two equal points have no direction; the angle then reads as 0.
  EXPECT_EQ(TwoPointText({0, 0, 0}, {0, 0, 0}, 6),
            QStringLiteral("距離 = 0.000 m\nΔX = 0.000 m  ΔY = 0.000 m\n角度 = 0.000°"));
  // Only the area's unit is squared, and without a unit the square sign goes as well.
  EXPECT_EQ(AreaText({100, 40}, 4), QStringLiteral("面積 = 100.000 mm²\n周長 = 40.000 mm"));
  EXPECT_EQ(AreaText({100, 40}, 0), QStringLiteral("面積 = 100.000\n周長 = 40.000"));
}

}  // namespace
