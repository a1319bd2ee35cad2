// Linetypes in drawing units (the LTYPE table's patterns, $LTSCALE, each
// figure's scale) and true colours, from small drawings read, prepared and
// drawn as the window draws them.
#include "render/decomposition.h"

#include "platform/recording_canvas.h"
#include "render/colours.h"
#include "render/draw_pass.h"
#include "render/geometry.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Kind = CanvasCall::Kind;

// DASHED: 10 units of dash, 5 of gap. DOTS: a dot every 4 units.
// CENTER: 20, -4, 4, -4 (32 units). TINY: a sixteenth of a unit every 4.
const DxfPairs kLinetypes = {
    {0, "TABLE"}, {2, "LTYPE"},  {70, "4"},   {0, "LTYPE"},  {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid"},
    {72, "65"},   {73, "0"},     {40, "0"},   {0, "LTYPE"},  {2, "Dashed"},     {70, "0"}, {3, "__ __"},
    {72, "65"},   {73, "2"},     {40, "15"},  {49, "10"},    {74, "0"},         {49, "-5"}, {74, "0"},
    {0, "LTYPE"}, {2, "DOTS"},   {70, "0"},   {3, ". . ."},  {72, "65"},        {73, "2"}, {40, "4"},
    {49, "0"},    {74, "0"},     {49, "-4"},  {74, "0"},     {0, "LTYPE"},      {2, "CENTER"}, {70, "0"},
    {72, "65"},   {73, "4"},     {40, "32"},  {49, "20"},    {49, "-4"},        {49, "4"},  {49, "-4"},
    {0, "LTYPE"}, {2, "TINY"},   {73, "2"},   {40, "4"},     {49, "0.0625"},    {49, "-3.9375"},
    {0, "ENDTAB"}};

// Layers: "0" white; "D" dashed; "TC" red with true colour 0x102030.
const DxfPairs kLayers = {{0, "TABLE"}, {2, "LAYER"}, {70, "3"},
                          {0, "LAYER"}, {2, "0"},     {70, "0"}, {62, "7"}, {6, "CONTINUOUS"},
                          {0, "LAYER"}, {2, "D"},     {70, "0"}, {62, "3"}, {6, "DASHED"},
                          {0, "LAYER"}, {2, "TC"},    {70, "0"}, {62, "1"}, {420, "1056816"}, {6, "CONTINUOUS"},
                          {0, "ENDTAB"}};

struct Prepared {
  std::unique_ptr<ReadOutcome> read;
  DrawingModel& model() { return read->model; }
};

Prepared Prepare(const DxfPairs& entities, const DxfPairs& blocks = {}, const std::string& ltScale = "1") {
  Prepared p{ReadText(DxfFile({Section("HEADER", {{9, "$LTSCALE"}, {40, ltScale}}),
                               Section("TABLES", Concat({kLinetypes, kLayers})), Section("BLOCKS", blocks),
                               Section("ENTITIES", entities)}))};
  PrepareModel(p.read->model);
  return p;
}

DxfPairs Line(double x1, double y1, double x2, double y2, const std::string& linetype,
              const DxfPairs& more = {}) {
  return Concat({{{0, "LINE"}, {8, "0"}, {6, linetype}, {10, std::to_string(x1)}, {20, std::to_string(y1)},
                  {11, std::to_string(x2)}, {21, std::to_string(y2)}},
                 more});
}

// `units` world units across a canvas `pixels` wide (zoom 1), centred on `centre`.
std::vector<CanvasCall> Draw(DrawingModel& model, double units, int pixels = 1000, TAcadPoint centre = {50, 0, 0}) {
  RecordingCanvas canvas;
  DrawDxf(model, canvas,
          DrawRequest{.centre = centre, .fitWidth = units, .fitHeight = units, .origin = {pixels / 2, pixels / 2},
                      .pixWidth = pixels, .pixHeight = pixels, .zoom = 1});
  return canvas.callsOf(Kind::LineTo);
}

// The pixel lengths of the lines painted, each from the move before it.
std::vector<int> PaintedLengths(DrawingModel& model, double units, int pixels = 1000) {
  RecordingCanvas canvas;
  DrawDxf(model, canvas,
          DrawRequest{.centre = {50, 0, 0}, .fitWidth = units, .fitHeight = units, .origin = {pixels / 2, pixels / 2},
                      .pixWidth = pixels, .pixHeight = pixels, .zoom = 1});
  std::vector<int> lengths;
  QPoint from;
  for (const CanvasCall& call : canvas.calls()) {
    if (call.kind == Kind::MoveTo) from = call.point;
    if (call.kind == Kind::LineTo) {
      lengths.push_back(static_cast<int>(std::lround(std::hypot(call.point.x() - from.x(), call.point.y() - from.y()))));
      from = call.point;
    }
  }
  return lengths;
}

TEST(Linetypes, TheTableTheHeaderAndEachFiguresScaleAreRead) {
  Prepared p = Prepare(Line(0, 0, 100, 0, "DASHED", {{48, "0.5"}}), {}, "2.5");
  const DrawingModel& m = p.model();
  ASSERT_EQ(m.LtypeAry.size(), 5);
  EXPECT_EQ(m.LtypeAry[1].name, QStringLiteral("DASHED"));  // names are upper-cased, as entities' are
  EXPECT_EQ(m.LtypeAry[1].elements, (QList<double>{10, -5}));
  EXPECT_EQ(m.LtypeAry[1].length, 15);
  EXPECT_EQ(m.LtypeAry[3].elements.size(), 4);
  EXPECT_EQ(m.LtScale, 2.5);
  ASSERT_EQ(m.EntLineAry.size(), 1);
  EXPECT_EQ(m.EntLineAry[0].ltScale, 0.5);
  EXPECT_EQ(m.EntLineAry[0].ltIndex, 1);
  EXPECT_EQ(m.EntLineAry[0].PenStyle, TPenStyle::Solid);  // the dashes are painted with a solid pen

  // A scale that is no number, zero or negative leaves the patterns as the table has them.
  for (const char* bad : {"x", "0", "-3"}) {
    SCOPED_TRACE(bad);
    Prepared q = Prepare(Line(0, 0, 100, 0, "DASHED", {{48, bad}}), {}, bad);
    EXPECT_EQ(q.model().LtScale, 1);
    EXPECT_EQ(q.model().EntLineAry.at(0).ltScale, 1);
  }
}

TEST(Linetypes, AScaleVariableWithoutItsValueTakesNoOtherValue) {
  auto read = ReadText(DxfFile({Section("HEADER", {{9, "$LTSCALE"}, {9, "$TEXTSIZE"}, {40, "7"}}),
                                Section("ENTITIES", {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "3"}})}));
  EXPECT_EQ(read->model.LtScale, 1);
  EXPECT_EQ(read->model.EntCircleAry.at(0).hankei, 3);
}

TEST(Linetypes, AHostilePatternIsCutShort) {
  DxfPairs table = {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "MANY"}, {73, "100000"}, {40, "1"}};
  for (int i = 0; i < 5000; ++i) table.push_back({49, i % 2 ? "-0.5" : "0.5"});
  table.push_back({0, "ENDTAB"});
  auto read = ReadText(DxfFile({Section("TABLES", table), Section("ENTITIES", Line(0, 0, 1e6, 0, "MANY"))}));
  ASSERT_EQ(read->model.LtypeAry.size(), 1);
  EXPECT_LE(read->model.LtypeAry[0].elements.size(), 64);
  PrepareModel(read->model);
  // A million units at a pixel each: far too many dashes, so the line is solid.
  EXPECT_EQ(Draw(read->model, 1e6, 1000, {5e5, 0, 0}).size(), 1);
}

TEST(Linetypes, LineDashesFollowTheZoomAndFallBackToSolidAndScreenStyles) {
  struct Case {
    const char* what;
    std::string linetype;
    DxfPairs more;
    std::string ltScale;
    double units;  // across 1000 pixels
    std::vector<int> lengths;
    TPenStyle style;
  };
  const Case cases[] = {
      // 10 pixels a unit: dashes of 100 pixels at 0, 15, 30, ... 90 units.
      {"dashes in drawing units", "DASHED", {}, "1", 100, {100, 100, 100, 100, 100, 100, 100}, TPenStyle::Solid},
      // Dashes of 20 at 0, 30, 60 and 90 units, the last cut at the end.
      {"$LTSCALE stretches the pattern", "DASHED", {}, "2", 100, {200, 200, 200, 100}, TPenStyle::Solid},
      {"so does the figure's own scale", "DASHED", {{48, "2"}}, "1", 100, {200, 200, 200, 100}, TPenStyle::Solid},
      {"both multiply", "DASHED", {{48, "0.5"}}, "2", 100, {100, 100, 100, 100, 100, 100, 100}, TPenStyle::Solid},
      {"by layer", "BYLAYER", {{8, "D"}}, "1", 100, {100, 100, 100, 100, 100, 100, 100}, TPenStyle::Solid},
      // Dots one pixel long every 40 pixels: 26 in 100 units (at 0, 4, ... 100).
      {"dots", "DOTS", {}, "1", 100, std::vector<int>(26, 1), TPenStyle::Solid},
      // A dash of 0.6 pixels shows as a dot, not as nothing.
      {"dashes under a pixel", "TINY", {}, "1", 100, std::vector<int>(26, 1), TPenStyle::Solid},
      // A pattern of 15 units on 1.5 pixels cannot show: solid, as CAD draws it.
      {"too fine to show", "DASHED", {}, "1", 10000, {10}, TPenStyle::Solid},
      // No pattern in the table: the fixed screen styles, as before.
      {"no pattern: screen style", "HIDDEN", {}, "1", 100, {1000}, TPenStyle::Dot},
      {"no dashes: solid", "CONTINUOUS", {}, "1", 100, {1000}, TPenStyle::Solid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(Line(0, 0, 100, 0, c.linetype, c.more), {}, c.ltScale);
    EXPECT_EQ(PaintedLengths(p.model(), c.units), c.lengths);
    EXPECT_EQ(p.model().EntLineAry.at(0).PenStyle, c.style);
  }
}

TEST(Linetypes, OnlyWhatTheCanvasShowsIsDashed) {
  // A line a million units long seen 100 units wide: only the dashes on the
  // canvas are painted, each 100 pixels (less where the canvas cuts them).
  Prepared p = Prepare(Line(-1e6, 0, 1e6, 0, "DASHED"));
  const std::vector<CanvasCall> lines = Draw(p.model(), 100);
  ASSERT_GE(lines.size(), 6);
  EXPECT_LE(lines.size(), 9);
}

TEST(Linetypes, ArcsAndCirclesAreDashedAlongTheirLength) {
  const DxfPairs circle = {{0, "CIRCLE"}, {8, "0"}, {6, "DASHED"}, {10, "50"}, {20, "0"}, {40, "10"}};
  Prepared p = Prepare(circle);
  RecordingCanvas canvas;
  DrawDxf(p.model(), canvas,
          DrawRequest{.centre = {50, 0, 0}, .fitWidth = 100, .fitHeight = 100, .origin = {500, 500},
                      .pixWidth = 1000, .pixHeight = 1000, .zoom = 1});
  EXPECT_TRUE(canvas.callsOf(Kind::Arc).empty());
  // Every piece lies on the circle (100 pixels round (500, 500)); the
  // pieces start at 0, 15, 30, 45 and 60 units along it: five dashes.
  int dashes = 0;
  for (const CanvasCall& call : canvas.calls()) {
    if (call.kind == Kind::MoveTo || call.kind == Kind::LineTo) {
      EXPECT_NEAR(std::hypot(call.point.x() - 500, call.point.y() - 500), 100, 1.0);
    }
    if (call.kind == Kind::MoveTo) {
      const double angle = std::atan2(500 - call.point.y(), call.point.x() - 500);
      const double along = std::fmod(angle + 2 * M_PI, 2 * M_PI) * 10;
      if (std::fabs(std::remainder(along, 15)) < 0.2) ++dashes;
    }
  }
  EXPECT_EQ(dashes, 5);

  // Seen from far off the circle is one arc again.
  const std::vector<CanvasCall> far = Draw(p.model(), 100000);
  EXPECT_TRUE(far.empty());
}

TEST(Linetypes, PolylinesRunThePatternOnAcrossVerticesWhenTheyAskForIt) {
  const auto polyline = [](const std::string& flags, const std::string& lastX = "20") {
    return DxfPairs{{0, "LWPOLYLINE"}, {8, "0"}, {6, "DASHED"}, {90, "3"}, {70, flags}, {10, "0"}, {20, "0"},
                    {10, "12"}, {20, "0"}, {42, "-1"}, {10, "12"}, {20, "12"}, {10, lastX}, {20, "12"}};
  };
  Prepared on = Prepare(polyline("128"));
  ASSERT_EQ(on.model().EntLineAry.size(), 2);
  ASSERT_EQ(on.model().EntArcAry.size(), 1);
  EXPECT_EQ(on.model().EntLineAry[0].ltPhase, 0);
  EXPECT_NEAR(on.model().EntArcAry[0].ltPhase, 12, 1e-9);
  // A clockwise bulge: the polyline meets the arc at its end angle.
  EXPECT_TRUE(on.model().EntArcAry[0].ltReverse);
  EXPECT_NEAR(on.model().EntLineAry[1].ltPhase, 12 + 6 * M_PI, 1e-9);

  Prepared off = Prepare(polyline("0"));
  EXPECT_EQ(off.model().EntArcAry.at(0).ltPhase, 0);
  EXPECT_EQ(off.model().EntLineAry.at(1).ltPhase, 0);

  // Drawn: with plinegen the last segment starts 0.85 units into a dash
  // (12 + 6π along), so its second dash starts at x = 26.15 instead of 27.
  const auto dashStarts = [](Prepared& p) {
    RecordingCanvas canvas;
    DrawDxf(p.model(), canvas,
            DrawRequest{.centre = {10.03, 6, 0}, .fitWidth = 100, .fitHeight = 100, .origin = {500, 500},
                        .pixWidth = 1000, .pixHeight = 1000, .zoom = 1});
    std::vector<int> xs;
    for (const CanvasCall& call : canvas.callsOf(Kind::MoveTo)) {
      if (call.point.y() == 440) xs.push_back(call.point.x());  // y = 12
    }
    return xs;
  };
  const auto pixel = [](double x) { return static_cast<int>(std::lround(500 + (x - 10.03) * 10)); };
  Prepared longOn = Prepare(polyline("128", "40"));
  Prepared longOff = Prepare(polyline("0", "40"));
  EXPECT_EQ(dashStarts(longOn), (std::vector<int>{pixel(12), pixel(12 + 15 - 0.85)}));
  EXPECT_EQ(dashStarts(longOff), (std::vector<int>{pixel(12), pixel(27)}));
}

TEST(Linetypes, CurvesMadeOfChordsRunThePatternOnFromChordToChord) {
  struct Case {
    const char* what;
    DxfPairs curve;
  };
  const Case cases[] = {
      {"ellipse", {{0, "ELLIPSE"}, {8, "0"}, {6, "DASHED"}, {10, "0"}, {20, "0"}, {11, "20"}, {21, "0"},
                   {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}}},
      // A plane facing straight down keeps its curves whole; a tilted one
      // breaks them into chords.
      {"circle on a tilted plane", {{0, "CIRCLE"}, {8, "0"}, {6, "DASHED"}, {10, "5"}, {20, "0"}, {40, "10"},
                                    {220, "0.6"}, {230, "0.8"}}},
      {"arc on a tilted plane", {{0, "ARC"}, {8, "0"}, {6, "DASHED"}, {10, "5"}, {20, "0"}, {40, "10"},
                                 {50, "10"}, {51, "200"}, {220, "0.6"}, {230, "0.8"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(c.curve);
    const QList<TAcadLineBlk>& lines = p.model().EntLineAry;
    ASSERT_GT(lines.size(), 10);
    double along = 0;
    for (const TAcadLineBlk& line : lines) {
      EXPECT_NEAR(line.ltPhase, along, 1e-9);
      // The pattern runs along the curve in its own plane: true lengths.
      along += std::hypot(static_cast<double>(line.ed.x - line.st.x), static_cast<double>(line.ed.y - line.st.y),
                          static_cast<double>(line.ed.z - line.st.z));
    }
  }
}

// An arc on a plane facing straight down is turned over whole: its pattern
// then starts from what is its end seen from above.
TEST(Linetypes, AnArcFacingDownRunsItsPatternFromItsOtherEnd) {
  Prepared p = Prepare({{0, "ARC"}, {8, "0"}, {6, "DASHED"}, {10, "5"}, {20, "0"}, {40, "10"},
                        {50, "10"}, {51, "200"}, {230, "-1"}});
  ASSERT_EQ(p.model().EntArcAry.size(), 1);
  EXPECT_TRUE(p.model().EntArcAry[0].ltReverse);
  EXPECT_TRUE(p.model().EntLineAry.isEmpty());
}

TEST(Linetypes, ReferencesScaleThePatternAndLendTheirLinetype) {
  const DxfPairs block = {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"},
                          {0, "LINE"},  {8, "0"}, {6, "DASHED"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                          {0, "LINE"},  {8, "A"}, {6, "BYBLOCK"}, {10, "0"}, {20, "1"}, {11, "10"}, {21, "1"},
                          {0, "ENDBLK"}};
  const DxfPairs insert = {{0, "INSERT"}, {8, "0"}, {6, "CENTER"}, {2, "B"}, {10, "0"}, {20, "0"},
                           {41, "3"},     {42, "3"}};
  Prepared p = Prepare(insert, block);
  ASSERT_EQ(p.model().EntLineAry.size(), 2);
  EXPECT_DOUBLE_EQ(p.model().EntLineAry[0].ltScale, 3);
  EXPECT_EQ(p.model().EntLineAry[1].ltype, QStringLiteral("CENTER"));
  EXPECT_EQ(p.model().EntLineAry[1].ltIndex, 3);
}

TEST(TrueColour, TakesPrecedenceOverTheColourNumber) {
  struct Case {
    const char* what;
    DxfPairs entity;
    TColor pen;  // 0x00BBGGRR
  };
  const Case cases[] = {
      {"the entity's own", Line(0, 0, 1, 0, "BYLAYER", {{420, "16744448"}}), 0x0080FF},  // 0xFF8000
      {"before an explicit number", Line(0, 0, 1, 0, "BYLAYER", {{62, "3"}, {420, "255"}}), 0xFF0000},
      {"its layer's, by layer", Line(0, 0, 1, 0, "BYLAYER", {{8, "TC"}}), 0x302010},
      {"not its layer's with a number of its own", Line(0, 0, 1, 0, "BYLAYER", {{8, "TC"}, {62, "3"}}), 0x00FF00},
      {"the entity's before its layer's", Line(0, 0, 1, 0, "BYLAYER", {{8, "TC"}, {420, "255"}}), 0xFF0000},
      {"a spline's own number", {{0, "SPLINE"}, {8, "TC"}, {62, "5"}, {70, "8"}, {10, "0"}, {20, "0"}, {10, "1"},
                                 {20, "1"}}, 0xFF0000},
      {"a circle's", {{0, "CIRCLE"}, {8, "0"}, {420, "65280"}, {10, "0"}, {20, "0"}, {40, "1"}}, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(c.entity);
    const DrawingModel& m = p.model();
    ASSERT_FALSE(m.EntLineAry.isEmpty() && m.EntCircleAry.isEmpty());
    const TColor pen = m.EntCircleAry.isEmpty() ? m.EntLineAry.at(0).PenColor : m.EntCircleAry.at(0).PenColor;
    EXPECT_EQ(pen, c.pen);
  }
}

TEST(TrueColour, FollowsTheReferenceLayerInsideBlocksAndReachesTexts) {
  const DxfPairs block = {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"},
                          {0, "LINE"},  {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                          {0, "ENDBLK"}};
  const DxfPairs entities = {{0, "INSERT"}, {8, "TC"}, {2, "B"}, {10, "0"}, {20, "0"},
                             {0, "TEXT"},   {8, "TC"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "t"},
                             {0, "HATCH"},  {8, "0"},  {420, "255"}, {70, "1"}, {91, "1"}, {92, "2"}, {72, "0"},
                             {73, "1"},     {93, "3"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"},
                             {20, "1"},     {75, "0"}};
  Prepared p = Prepare(entities, block);
  ASSERT_EQ(p.model().EntLineAry.size(), 1);
  EXPECT_EQ(p.model().EntLineAry[0].PenColor, 0x302010);
  ASSERT_EQ(p.model().EntTextAry.size(), 1);
  EXPECT_EQ(p.model().EntTextAry[0].PenColor, 0x302010);
  ASSERT_EQ(p.model().EntFillAry.size(), 1);
  EXPECT_EQ(p.model().EntFillAry[0].PenColor, 0xFF0000);
}

}  // namespace
