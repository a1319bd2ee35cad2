// Pictures of real drawings that used to come out wrong, each as a small
// fixture: newer MTEXT, colours inside blocks, mirrored and deeply nested
// references, fills and the kinds that used to be dropped.
#include "render/decomposition.h"

#include "platform/recording_canvas.h"
#include "render/colours.h"
#include "render/draw_pass.h"
#include "render/geometry.h"
#include "render/text_layout.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Kind = CanvasCall::Kind;

// Owns the read result through the pointer, and model() refers into it, so references taken from
// model() last only as long as this object.
struct Prepared {
  std::unique_ptr<ReadOutcome> read;
  WorldBox extents;
  DrawingModel& model() { return read->model; }
};

// The three colours differ, so a resolved colour tells which layer it came from.
const DxfPairs kLayers = LayerTable({{"0", 7, 0}, {"A", 4, 0}, {"B", 6, 0}});

// Takes the fixture through the same steps as a drawing: it is written out as DXF text, read back,
// and then PrepareModel changes the model in place and returns its extents. Tests therefore see
// entities after block references have been expanded into plain figures.
Prepared Prepare(const DxfPairs& blocks, const DxfPairs& entities) {
  Prepared p{ReadText(DxfFile({Section("TABLES", kLayers), Section("BLOCKS", blocks), Section("ENTITIES", entities)})), {}};
  p.extents = PrepareModel(p.read->model);
  return p;
}

// The base point is (0, 0), so a reference moves the block's contents by exactly its insertion
// point.
DxfPairs Block(const std::string& name, const DxfPairs& body) {
  return Concat({{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}}, body, {{0, "ENDBLK"}}});
}

// Groups 41 and 42 carry the scales and 50 the rotation in degrees. std::to_string writes six
// decimals, which is exact for the values used here.
DxfPairs Insert(const std::string& name, double x, double y, double xScale = 1, double yScale = 1,
                double rotation = 0, const std::string& layer = "0") {
  return {{0, "INSERT"}, {8, layer}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)},
          {41, std::to_string(xScale)}, {42, std::to_string(yScale)}, {50, std::to_string(rotation)}};
}

// Compares x and y only; z is not checked.
void ExpectPoint(const TAcadPoint& p, double x, double y) {
  EXPECT_NEAR(static_cast<double>(p.x), x, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.y), y, 1e-9);
}

// atan2 gives -180 to 180 degrees, so callers must compare modulo 360.
double Direction(const TAcadLineBlk& line) {
  return std::atan2(static_cast<double>(line.ed.y - line.st.y), static_cast<double>(line.ed.x - line.st.x)) * 180 / M_PI;
}

TEST(Fidelity, MtextEndsAtItsEmbeddedObject) {
  // Group 101 opens the embedded object, whose groups reuse the codes of the MTEXT with other
  // meanings. Reading on past it would replace the height 2.5 with 300 and the direction (1, 0)
  // with (900, 900).
  const DxfPairs mtext = {{0, "MTEXT"}, {8, "A"}, {10, "5"}, {20, "6"}, {40, "2.5"}, {41, "40"}, {71, "1"},
                          {1, "note"}, {11, "1"}, {21, "0"},
                          {101, "Embedded Object"}, {70, "1"}, {10, "1"}, {20, "0"}, {11, "900"}, {21, "900"},
                          {40, "300"}, {41, "0"}, {44, "7"}, {71, "5"}};
  Prepared p = Prepare({}, mtext);
  ASSERT_EQ(p.model().EntTextAry.size(), 1);
  const TTextBlk& t = p.model().EntTextAry[0];
  ExpectPoint(t.pt10, 5, 6);
  ExpectPoint(t.pt11, 1, 0);
  EXPECT_EQ(t.code40, 2.5);
  EXPECT_EQ(t.code41, 40);
  // Groups 44 and 70 appear only after the 101, so these two must still hold their defaults and
  // not 7 and 1.
  EXPECT_EQ(t.code44, 1.0);
  EXPECT_EQ(t.code71, 1);
  EXPECT_EQ(t.code70, 0);
  EXPECT_EQ(t.str, QStringLiteral("note"));
}

// On layer "0" inside a block, BYLAYER and BYBLOCK follow the reference's
// layer; an explicit colour stays.
TEST(Fidelity, ExplicitColoursOnLayerZeroInsideBlocks) {
  // The four lines are told apart by their end x: 1 has an explicit colour, 2 has none and so is
  // BYLAYER, 3 is BYBLOCK through 62 = 0, and 4 lies on layer "B".
  const DxfPairs block = Block("K", {{0, "LINE"}, {8, "0"}, {62, "1"}, {11, "1"},
                                      {0, "LINE"}, {8, "0"}, {11, "2"},
                                      {0, "LINE"}, {8, "0"}, {62, "0"}, {11, "3"},
                                      {0, "LINE"}, {8, "B"}, {11, "4"}});
  // The reference has no colour of its own, so BYBLOCK ends up with the colour of its layer "A",
  // 4.
  Prepared p = Prepare(block, Insert("K", 0, 0, 1, 1, 0, "A"));
  const auto& lines = p.model().EntLineAry;
  ASSERT_EQ(lines.size(), 4);
  // Layer and colour are settled separately: the first line moves to layer "A" but keeps colour 1.
  const struct {
    int colour;
    const char* layer;
  } expected[] = {{1, "A"}, {4, "A"}, {4, "A"}, {6, "B"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].color, expected[i].colour);
    EXPECT_EQ(lines[i].layer, QString::fromUtf8(expected[i].layer));
  }
}

TEST(Fidelity, MirroredReferencesMirrorArcsAndNestedBlocks) {
  const DxfPairs blocks = Concat({Block("SWING", {{0, "ARC"}, {40, "1"}, {50, "0"}, {51, "90"}}),
                                  Block("ARROW", {{0, "LINE"}, {11, "1"}}),
                                  Block("TURNED", Insert("ARROW", 0, 0, 1, 1, 135))});
  // Scaling comes before rotation. Mirroring in x maps an angle a to 180 - a and swaps the arc's
  // ends, so 0 to 90 becomes 90 to 180 and the arrow's 135 becomes 45; turning by 90 then gives
  // 180 to 270 and 135. Mirroring in y maps a to -a, so 0 to 90 becomes 270 to 360.
  const struct {
    const char* what;
    double xScale, yScale, rotation;
    double arcStart, arcEnd;  // degrees, modulo 360
    double arrow;             // direction of the nested arrow
  } cases[] = {
      {"plain", 1, 1, 0, 0, 90, 135},
      {"mirrored in x", -1, 1, 0, 90, 180, 45},
      {"mirrored in y", 1, -1, 0, 270, 360, -135},
      {"mirrored in x and turned 90", -1, 1, 90, 180, 270, 135},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(blocks, Concat({Insert("SWING", 0, 0, c.xScale, c.yScale, c.rotation),
                                         Insert("TURNED", 10, 0, c.xScale, c.yScale, c.rotation)}));
    ASSERT_EQ(p.model().EntArcAry.size(), 1);
    const TArcBlk& arc = p.model().EntArcAry[0];
    // The remainder is the distance to the nearest multiple of 360, so 0 and 360, or -135 and 225,
    // count as the same angle.
    EXPECT_NEAR(std::remainder(arc.st - c.arcStart, 360.0), 0, 1e-9);
    EXPECT_NEAR(std::remainder(arc.ed - c.arcEnd, 360.0), 0, 1e-9);
    ASSERT_EQ(p.model().EntLineAry.size(), 1);
    EXPECT_NEAR(std::remainder(Direction(p.model().EntLineAry[0]) - c.arrow, 360.0), 0, 1e-9);
    ExpectPoint(p.model().EntLineAry[0].st, 10, 0);
  }
}

// A mirrored reference shows its texts mirrored, as CAD draws them: they run
// along their placed direction with their glyphs reflected; a rotation by
// scales (-1, -1) only turns them. A plane seen from behind mirrors too.
TEST(Fidelity, MirroredReferencesMirrorTheirTexts) {
  const DxfPairs blocks = Concat({Block("LABEL", {{0, "TEXT"}, {10, "1"}, {20, "0"}, {40, "1"}, {50, "30"}, {1, "A"},
                                                  {0, "TEXT"}, {10, "1"}, {20, "0"}, {40, "1"}, {71, "2"}, {1, "B"},
                                                  {0, "MTEXT"}, {10, "1"}, {20, "0"}, {40, "1"}, {1, "C"}}),
                                  Block("HOLDER", Insert("LABEL", 0, 0, -1, 1))});
  const struct {
    const char* what;
    DxfPairs reference;
    double degrees;    // the first text's direction
    int mirror;        // what the texts' mirrors come to
    double x;          // where the texts start
  } cases[] = {
      {"plain", Insert("LABEL", 0, 0), 30, 0, 1},
      {"mirrored in x", Insert("LABEL", 0, 0, -1, 1), 150, 4, -1},
      {"mirrored in y", Insert("LABEL", 0, 0, 1, -1), -30, 4, 1},
      {"turned by scales", Insert("LABEL", 0, 0, -1, -1), -150, 0, -1},
      {"mirrored one level down", Insert("HOLDER", 0, 0), 150, 4, -1},
      {"mirrored twice", Insert("HOLDER", 0, 0, -1, 1), 30, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(blocks, c.reference);
    const auto& texts = p.model().EntTextAry;
    ASSERT_EQ(texts.size(), 3);
    EXPECT_NEAR(std::remainder(texts[0].code50 - c.degrees, 360.0), 0, 1e-9);
    EXPECT_EQ(TextMirror(texts[0]), c.mirror);
    EXPECT_EQ(TextMirror(texts[1]), c.mirror ^ kTextBackward);  // its own flag stays
    EXPECT_EQ(TextMirror(texts[2]), c.mirror);
    for (const TTextBlk& t : texts) ExpectPoint(t.pt10, c.x, 0);
  }
  Prepared behind = Prepare({}, {{0, "TEXT"}, {10, "1"}, {20, "0"}, {40, "1"}, {1, "A"}, {230, "-1"},
                                 {0, "MTEXT"}, {10, "1"}, {20, "0"}, {40, "1"}, {1, "B"}, {230, "-1"},
                                 {0, "TEXT"}, {10, "1"}, {20, "0"}, {40, "1"}, {1, "C"}, {71, "4"}, {230, "-1"}});
  ASSERT_EQ(behind.model().EntTextAry.size(), 3);
  EXPECT_EQ(TextMirror(behind.model().EntTextAry[0]), kTextUpsideDown);
  EXPECT_EQ(TextMirror(behind.model().EntTextAry[1]), kTextUpsideDown);
  EXPECT_EQ(TextMirror(behind.model().EntTextAry[2]), 0);
}

TEST(Fidelity, NestingToAnyDepthButNeverIntoItself) {
  // PING refers to PONG, which is defined after it, so names can be looked up only once the blocks
  // have been read.
  const DxfPairs blocks = Concat({Block("D", {{0, "CIRCLE"}, {40, "1"}}),
                                  Block("C", Insert("D", 1, 0)),
                                  Block("B", Insert("C", 1, 0)),
                                  Block("A", Insert("B", 1, 0)),
                                  Block("SELF", Concat({{{0, "LINE"}, {11, "1"}}, Insert("SELF", 5, 0)})),
                                  Block("PING", Concat({{{0, "LINE"}, {11, "1"}}, Insert("PONG", 0, 1)})),
                                  Block("PONG", Concat({{{0, "LINE"}, {11, "2"}}, Insert("PING", 0, 1)}))});
  Prepared p = Prepare(blocks, Concat({Insert("A", 100, 0), Insert("SELF", 0, 0), Insert("PING", 0, 50)}));
  ASSERT_EQ(p.model().EntCircleAry.size(), 1);  // four levels down
  // The insertion at 100 plus one unit from each of the three nested references: 100 + 1 + 1 + 1.
  ExpectPoint(p.model().EntCircleAry[0].center, 103, 0);
  // SELF once; PING and the PONG inside it, which does not enter PING again.
  EXPECT_EQ(p.model().EntLineAry.size(), 3);
}

// An MTEXT's direction turns with the references; it is not a point to move.
TEST(Fidelity, MtextDirectionInNestedBlocks) {
  const DxfPairs blocks = Concat({Block("NOTE", {{0, "MTEXT"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "x"}, {11, "1"}, {21, "0"}}),
                                  Block("HOLDER", Insert("NOTE", 0, 0, 1, 1, 90))});
  Prepared p = Prepare(blocks, Insert("HOLDER", 100, 0));
  ASSERT_EQ(p.model().EntTextAry.size(), 1);
  ExpectPoint(p.model().EntTextAry[0].pt10, 100, 0);
  // The direction (1, 0) turned by 90 degrees. Moved like a point it would have come out as (100,
  // 1).
  ExpectPoint(p.model().EntTextAry[0].pt11, 0, 1);
}

TEST(Fidelity, PaperSpaceLinesAreNotDrawn) {
  // The first line is in paper space and runs from x = 0 to 1; if it counted, the extents would
  // start at 0 and not at 5.
  Prepared p = Prepare({}, {{0, "LINE"}, {67, "1"}, {11, "1"}, {0, "LINE"}, {10, "5"}, {11, "6"}});
  ExpectPoint(p.extents.min, 5, 0);
  ExpectPoint(p.extents.max, 6, 0);
}

DrawingModel SceneModel() {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("0"), kContinuous, 7, 0, true});
  return model;
}

int Draw(DrawingModel& model, RecordingCanvas& canvas) {
  ResolvePens(model);
  return DrawDxf(model, canvas,
                 DrawRequest{.centre = {0, 0, 0}, .fitWidth = 100, .fitHeight = 100, .origin = {100, 100},
                             .pixWidth = 200, .pixHeight = 200, .zoom = 1});
}

TEST(Fidelity, AnArcAllTheWayRoundIsACircle) {
  DrawingModel model = SceneModel();
  TArcBlk arc;
  arc.hankei = 10;
  arc.st = 0;
  // Start and end fall on the same pixel, as they would for an arc of no length, so the full turn
  // must be recognised by its angles. Otherwise the figure would shrink to a dot, which the
  // SetPixel check rules out.
  arc.ed = 360;
  model.EntArcAry.push_back(arc);
  RecordingCanvas canvas;
  EXPECT_EQ(Draw(model, canvas), 1);
  EXPECT_TRUE(canvas.callsOf(Kind::SetPixel).empty());
  const auto arcs = canvas.callsOf(Kind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].start, arcs[0].end);  // equal radials: the whole ellipse
  EXPECT_EQ(arcs[0].box, QRect(QPoint(80, 80), QPoint(120, 120)));
}

TEST(Fidelity, SolidsHatchesPointsAndWideLinesAreFilled) {
  const DxfPairs entities = {
      {0, "SOLID"}, {62, "2"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {12, "0"}, {22, "10"}, {13, "0"}, {23, "10"},
      {0, "HATCH"}, {62, "3"}, {10, "0"}, {20, "0"}, {2, "SOLID"}, {70, "1"}, {91, "2"},
      {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "20"}, {20, "0"}, {10, "30"}, {20, "0"}, {10, "30"}, {20, "10"},
      {10, "20"}, {20, "10"},
      {92, "1"}, {93, "2"}, {72, "1"}, {10, "22"}, {20, "2"}, {11, "28"}, {21, "2"},
      {72, "2"}, {10, "25"}, {20, "2"}, {40, "3"}, {50, "0"}, {51, "180"}, {73, "1"},
      {97, "0"}, {75, "1"}, {76, "1"}, {98, "1"}, {10, "99"}, {20, "99"},
      {0, "HATCH"}, {2, "ANSI31"}, {70, "0"}, {91, "1"}, {92, "2"}, {93, "3"},
      {10, "40"}, {20, "0"}, {10, "50"}, {20, "0"}, {10, "45"}, {20, "5"}, {97, "0"}, {75, "1"},
      {0, "POINT"}, {10, "-20"}, {20, "-20"},
      {0, "LWPOLYLINE"}, {43, "2"}, {10, "0"}, {20, "-10"}, {10, "10"}, {20, "-10"}};
  Prepared p = Prepare({}, entities);
  const auto& fills = p.model().EntFillAry;
  ASSERT_EQ(fills.size(), 3);  // the band, the filled hatch, the solid
  EXPECT_TRUE(fills[0].winding);
  EXPECT_EQ(fills[0].minimumWidth, 2);
  EXPECT_EQ(fills[2].color, 2);
  EXPECT_EQ(fills[2].rings.at(0).size(), 3);  // third and fourth corner coincide
  EXPECT_EQ(fills[1].color, 3);
  EXPECT_FALSE(fills[1].winding);
  ASSERT_EQ(fills[1].rings.size(), 2);  // the outline and the hole
  EXPECT_EQ(fills[1].rings[0].size(), 5);
  EXPECT_GE(fills[1].rings[1].size(), 2 + 18);  // the half circle in 10-degree steps
  // The hole's half circle rises to y = 5.
  real80 top = 0;
  for (const TAcadPoint& q : fills[1].rings[1]) top = std::max(top, real80(q.y));
  EXPECT_NEAR(static_cast<double>(top), 5, 1e-9);
  // The pattern hatch as its outline, the point as a dot, the band's centre line.
  EXPECT_EQ(p.model().EntLineAry.size(), 3 + 1);
  ASSERT_EQ(p.model().EntCircleAry.size(), 1);
  EXPECT_EQ(p.model().EntCircleAry[0].hankei, 0);
  ExpectPoint(p.extents.min, -20, -20);
  EXPECT_NEAR(static_cast<double>(p.extents.max.x), 50, 1e-9);

  // Drawn under the figures, the band only while it is wider than a pixel.
  RecordingCanvas canvas;
  DrawDxf(p.model(), canvas,
          DrawRequest{.centre = {0, 0, 0}, .fitWidth = 100, .fitHeight = 100, .origin = {100, 100}, .pixWidth = 200,
                      .pixHeight = 200, .zoom = 1});
  const auto polygons = canvas.callsOf(Kind::PolyPolygon);
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_EQ(polygons[0].value, static_cast<int>(FillRule::Winding));
  EXPECT_EQ(polygons[1].value, static_cast<int>(FillRule::OddEven));
  EXPECT_EQ(polygons[2].colour, AciToColor(2));
  bool lineBeforeFill = false;
  bool lineSeen = false;
  for (const CanvasCall& call : canvas.calls()) {
    lineSeen = lineSeen || call.kind == Kind::LineTo;
    lineBeforeFill = lineBeforeFill || (lineSeen && call.kind == Kind::PolyPolygon);
  }
  EXPECT_FALSE(lineBeforeFill);
  RecordingCanvas far;
  DrawDxf(p.model(), far,
          DrawRequest{.centre = {0, 0, 0}, .fitWidth = 1000, .fitHeight = 1000, .origin = {100, 100},
                      .pixWidth = 200, .pixHeight = 200, .zoom = 1});
  EXPECT_EQ(far.callsOf(Kind::PolyPolygon).size(), 2u);  // 2 units are 0.4 pixel there
}

// Widths that change along a polyline: an arrowhead drawn as a polyline, a
// POLYLINE whose header gives a taper, a bent segment widening along its arc.
TEST(Fidelity, PolylinesTaperFromStartToEndWidth) {
  const DxfPairs entities = {
      {0, "LWPOLYLINE"}, {8, "A"}, {10, "0"}, {20, "0"}, {10, "8"}, {20, "0"}, {40, "3"}, {41, "0"}, {10, "10"}, {20, "0"},
      {0, "POLYLINE"}, {8, "B"}, {40, "0"}, {41, "2"}, {0, "VERTEX"}, {10, "0"}, {20, "10"}, {0, "VERTEX"}, {10, "10"},
      {20, "10"}, {0, "SEQEND"},
      {0, "LWPOLYLINE"}, {10, "0"}, {20, "20"}, {40, "0"}, {41, "2"}, {42, "1"}, {10, "2"}, {20, "20"}};
  Prepared p = Prepare({}, entities);
  const auto& fills = p.model().EntFillAry;
  ASSERT_EQ(fills.size(), 3);
  // The arrow: only its head is wide, a triangle from 3 wide down to its tip.
  EXPECT_EQ(fills[0].minimumWidth, 3);
  ASSERT_EQ(fills[0].rings.size(), 1);
  const auto& head = fills[0].rings[0];
  ASSERT_EQ(head.size(), 4);
  ExpectPoint(head[0], 8, -1.5);
  ExpectPoint(head[1], 10, 0);
  ExpectPoint(head[2], 10, 0);
  ExpectPoint(head[3], 8, 1.5);
  // The header's default widths: from nothing to 2.
  ASSERT_EQ(fills[1].rings.size(), 1);
  ExpectPoint(fills[1].rings[0][0], 0, 10);
  ExpectPoint(fills[1].rings[0][1], 10, 9);
  ExpectPoint(fills[1].rings[0][2], 10, 11);
  // The half circle about (1, 20) starts without width and ends 2 wide.
  ASSERT_GE(fills[2].rings.size(), 18);
  const auto fromCentre = [](const TAcadPoint& q) { return std::hypot(static_cast<double>(q.x) - 1, static_cast<double>(q.y) - 20); };
  EXPECT_NEAR(fromCentre(fills[2].rings.first()[0]), 1, 1e-9);
  EXPECT_NEAR(fromCentre(fills[2].rings.first()[3]), 1, 1e-9);
  EXPECT_NEAR(fromCentre(fills[2].rings.last()[1]), 2, 1e-9);
  EXPECT_NEAR(fromCentre(fills[2].rings.last()[2]), 0, 1e-9);
  // The centre lines stay.
  EXPECT_EQ(p.model().EntLineAry.size(), 3);
  EXPECT_EQ(p.model().EntArcAry.size(), 1);
}

TEST(Fidelity, BlockKindsThatUsedToBeDropped) {
  const DxfPairs block = Block("PARTS", {{0, "ELLIPSE"}, {11, "2"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"},
                                         {0, "SPLINE"}, {70, "8"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
                                         {0, "3DFACE"}, {10, "0"}, {11, "1"}, {12, "1"}, {22, "1"}, {13, "1"}, {23, "1"},
                                         {0, "SOLID"}, {10, "0"}, {11, "1"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"},
                                         {0, "POINT"}, {10, "3"}, {20, "3"}});
  Prepared p = Prepare(block, Insert("PARTS", 100, 0));
  const auto& lines = p.model().EntLineAry;
  // The ellipse makes a full turn in 36 chords of 10 degrees, and the spline's two points make one
  // line. The face gives four edges even though its third and fourth corners coincide, so one of
  // them has no length.
  EXPECT_EQ(lines.size(), 36 + 1 + 4);  // the ellipse's chords, the spline, the face
  // The ellipse reaches furthest left, to 100 - 2 = 98. A part that missed the reference's offset
  // would lie at x = 2 or less.
  for (const TAcadLineBlk& line : lines) EXPECT_GE(line.st.x, 97.9L);
  ASSERT_EQ(p.model().EntFillAry.size(), 1);
  ExpectPoint(p.model().EntFillAry[0].rings.at(0).at(0), 100, 0);
  ASSERT_EQ(p.model().EntCircleAry.size(), 1);
  ExpectPoint(p.model().EntCircleAry[0].center, 103, 3);
}


// A spline is drawn whether or not its planar flag (group 70 bit 8) is set:
// many writers leave it clear, and CAD shows the curve seen from above. One
// of control points rising out of the plane and one of fit points only.
TEST(Fidelity, SplinesWithoutThePlanarFlagAreDrawn) {
  const DxfPairs entities = {
      {0, "SPLINE"}, {70, "0"}, {71, "2"}, {72, "6"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
      {73, "3"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "5"}, {20, "10"}, {30, "4"}, {10, "10"}, {20, "0"}, {30, "8"},
      {0, "SPLINE"}, {8, "A"}, {70, "0"}, {71, "3"}, {74, "3"}, {11, "0"}, {21, "20"}, {11, "10"}, {21, "30"},
      {11, "20"}, {21, "20"}};
  Prepared p = Prepare({}, entities);
  QList<TAcadLineBlk> controlled;
  QList<TAcadLineBlk> fitted;
  for (const TAcadLineBlk& line : p.model().EntLineAry) (line.layer == "A" ? fitted : controlled).push_back(line);
  // The quadratic arch from (0, 0) to (10, 0) peaks at y 5, not at its
  // control point's 10.
  ASSERT_GE(controlled.size(), 4);
  ExpectPoint(controlled.first().st, 0, 0);
  ExpectPoint(controlled.last().ed, 10, 0);
  double top = 0;
  for (const TAcadLineBlk& line : controlled) top = std::max(top, static_cast<double>(line.ed.y));
  EXPECT_NEAR(top, 5, 0.1);
  // The curve through (0, 20), (10, 30) and (20, 20).
  ASSERT_GE(fitted.size(), 4);
  ExpectPoint(fitted.first().st, 0, 20);
  ExpectPoint(fitted.last().ed, 20, 20);
  bool throughTop = false;
  for (const TAcadLineBlk& line : fitted) {
    throughTop = throughTop || std::hypot(static_cast<double>(line.ed.x) - 10, static_cast<double>(line.ed.y) - 30) < 1e-9;
  }
  EXPECT_TRUE(throughTop);
  EXPECT_NEAR(static_cast<double>(p.extents.max.y), 30, 1e-9);
}

// A spline of fit points only inside a block (as LibreDWG writes newer DWGs'
// splines) stands where its reference puts it, like one of control points.
TEST(Fidelity, ASplineOfFitPointsInABlockMovesWithItsReference) {
  const DxfPairs block = Block("CURVE", {{0, "SPLINE"}, {70, "8"}, {71, "3"}, {74, "3"}, {11, "0"}, {21, "0"},
                                         {11, "2"}, {21, "3"}, {11, "4"}, {21, "0"}});
  Prepared p = Prepare(block, Insert("CURVE", 100, 50, 2, 2));
  const auto& lines = p.model().EntLineAry;
  ASSERT_GE(lines.size(), 4);
  ExpectPoint(lines.first().st, 100, 50);
  ExpectPoint(lines.last().ed, 108, 50);
  for (const TAcadLineBlk& line : lines) {
    EXPECT_GE(line.ed.x, 100 - 1e-9);
    EXPECT_GE(line.ed.y, 50 - 1e-9);
  }
}

}  // namespace
