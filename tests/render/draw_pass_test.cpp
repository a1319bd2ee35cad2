/*
 * Draws small hand-built models onto a recording canvas and compares the recorded calls with pixel
 * positions, colours and counts worked out by hand. Entities from the builder functions go into a
 * scene's model, and the scene resolves their pens before each pass with a fixed view. The number
 * DrawDxf returns is checked as well as the calls, so a figure that is counted but not drawn, or
 * the reverse, shows up. Clearing the canvas and views without extent are tested on the canvas
 * directly.
 */
#include "render/draw_pass.h"

#include "platform/recording_canvas.h"
#include "render/colours.h"
#include "render/geometry.h"

#include <gtest/gtest.h>

namespace {

using Kind = CanvasCall::Kind;

TAcadLineBlk Line(TAcadPoint a, TAcadPoint b, const char* layer = "0") {
  TAcadLineBlk line;
  line.st = a;
  line.ed = b;
  line.layer = QString::fromLatin1(layer);
  return line;
}

// The layer stays as the struct makes it, and the tests still expect such circles to be drawn.
TCircleBlk Circle(TAcadPoint c, double r) {
  TCircleBlk circle;
  circle.center = c;
  circle.hankei = r;
  return circle;
}

// Angles are in degrees and run counter-clockwise with world y pointing up.
TArcBlk Arc(TAcadPoint c, double r, double st, double ed) {
  TArcBlk arc;
  arc.center = c;
  arc.hankei = r;
  arc.st = st;
  arc.ed = ed;
  return arc;
}

TTextBlk Text(const char* str, TAcadPoint at, double height) {
  TTextBlk text;
  text.str = QString::fromUtf8(str);
  text.pt10 = at;
  text.code40 = height;
  text.layer = QStringLiteral("0");
  return text;
}

struct Scene {
  DrawingModel model;
  Scene() {
    model.LayerAry.push_back({QStringLiteral("0"), kContinuous, 7, 0, true});
    // The last value is the layer's on/off switch; figures on this layer are drawn only when a
    // request names it.
    model.LayerAry.push_back({QStringLiteral("OFF"), kContinuous, 1, 0, false});
  }
  // 100 × 100 world units on a 200 × 200 canvas with zoom 1: 2 pixels a unit,
  // (0, 0) at pixel (100, 100).
  int draw(RecordingCanvas& canvas, const QString& layer = QString(), Culling culling = Culling::DrawAll,
           Thinning thinning = Thinning::Full, int mode = 0, TColor background = 0) {
    // Entities are added after construction, so their pens can be resolved only here. A test may
    // draw one scene several times, so resolving again has to give the same result.
    ResolvePens(model);
    return DrawDxf(model, canvas,
                   DrawRequest{.layerName = layer, .centre = {0, 0, 0}, .background = background, .fitWidth = 100,
                               .fitHeight = 100, .origin = {100, 100}, .pixWidth = 200, .pixHeight = 200, .zoom = 1,
                               .colourMode = mode, .culling = culling, .thinning = thinning});
  }
};

TEST(DrawPass, OrderIsLinesCirclesArcsTexts) {
  Scene scene;
  // The lists are filled in the reverse of the drawing order, so the expected sequence cannot come
  // from the order of insertion.
  scene.model.EntTextAry.push_back(Text("T", {0, 0, 0}, 10));
  scene.model.EntArcAry.push_back(Arc({0, 0, 0}, 10, 0, 90));
  scene.model.EntCircleAry.push_back(Circle({0, 0, 0}, 10));
  scene.model.EntLineAry.push_back(Line({-10, 0, 0}, {10, 0, 0}));
  RecordingCanvas canvas;
  EXPECT_EQ(scene.draw(canvas), 4);
  std::vector<Kind> figures;
  for (const CanvasCall& call : canvas.calls()) {
    if (call.kind == Kind::LineTo || call.kind == Kind::Arc || call.kind == Kind::TextOut) figures.push_back(call.kind);
  }
  EXPECT_EQ(figures, (std::vector<Kind>{Kind::LineTo, Kind::Arc, Kind::Arc, Kind::TextOut}));
  const auto lines = canvas.callsOf(Kind::MoveTo);
  ASSERT_EQ(lines.size(), 1u);
  // World y points up and pixel y down: (-10, 0) becomes 100 - 10 × 2 = 80 across and stays at 100
  // down.
  EXPECT_EQ(lines[0].point, QPoint(80, 100));
  EXPECT_EQ(canvas.callsOf(Kind::LineTo)[0].point, QPoint(120, 100));
  const auto arcs = canvas.callsOf(Kind::Arc);
  EXPECT_EQ(arcs[0].start, arcs[0].end);  // the circle: equal radials
  EXPECT_EQ(arcs[0].box, QRect(QPoint(80, 80), QPoint(120, 120)));
  // The arc starts at 0°, world (10, 0), which is pixel (120, 100), and ends at 90°, world (0,
  // 10), which is pixel (100, 80).
  EXPECT_EQ(arcs[1].start, QPoint(120, 100));
  EXPECT_EQ(arcs[1].end, QPoint(100, 80));
}

TEST(DrawPass, FiltersThinningAndLayers) {
  Scene scene;
  for (int i = 0; i < 5; ++i) scene.model.EntLineAry.push_back(Line({0, 0, 0}, {1, static_cast<real80>(i), 0}));
  scene.model.EntLineAry.push_back(Line({0, 0, 0}, {1, 1, 0}, "OFF"));
  TAcadLineBlk paper = Line({0, 0, 0}, {1, 1, 0});
  // Group 67 set to 1 puts the line in paper space. It is record 6, so an even index alone does
  // not get it drawn.
  paper.code67 = 1;
  scene.model.EntLineAry.push_back(paper);
  TAcadLineBlk invisible = Line({0, 0, 0}, {1, 1, 0});
  invisible.code60 = 1;
  scene.model.EntLineAry.push_back(invisible);
  scene.model.EntTextAry.push_back(Text("T", {0, 0, 0}, 10));
  TTextBlk hiddenAttribute = Text("A", {0, 0, 0}, 10);
  hiddenAttribute.atflag = true;
  // Bit 1 of group 70 hides an attribute, which is why the flag is paired with atflag here.
  hiddenAttribute.code70 = 1;
  scene.model.EntTextAry.push_back(hiddenAttribute);
  TTextBlk flaggedMtext = Text("M", {0, 0, 0}, 10);  // group 70 means nothing for an MTEXT
  flaggedMtext.mtflag = true;
  flaggedMtext.code70 = 1;
  scene.model.EntTextAry.push_back(flaggedMtext);
  // A name that matches no layer filters like an empty one, giving 7 again, while a matching name
  // leaves just that layer's figures.
  const struct {
    QString layer;
    Thinning thinning;
    int drawn;
  } cases[] = {
      {QString(), Thinning::Full, 7},               // five lines, a text and an MTEXT
      {QString(), Thinning::EverySecond, 3},        // records 0, 2, 4; no text
      {QStringLiteral("OFF"), Thinning::Full, 1},   // a switched-off layer named is drawn
      {QStringLiteral("NOWHERE"), Thinning::Full, 7},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    EXPECT_EQ(scene.draw(canvas, c.layer, Culling::DrawAll, c.thinning), c.drawn) << c.layer.toStdString();
    EXPECT_EQ(static_cast<int>(canvas.callsOf(Kind::LineTo).size() + canvas.callsOf(Kind::TextOut).size()), c.drawn);
  }
}

TEST(DrawPass, ArcsThroughZeroShortArcsAndTinyCircles) {
  Scene scene;
  // The end lies below the start, so the pass raises it by 360 to 370 and stores that in the
  // model.
  scene.model.EntArcAry.push_back(Arc({0, 0, 0}, 10, 350, 10));
  // Radius 80 pixels: a 1.01° arc still spans more than a pixel.
  scene.model.EntArcAry.push_back(Arc({0, 0, 0}, 40, 0, 0.5));
  // Exactly 1° is still a chord, so the limit is inclusive. The 0.5° arc spans only 80 × 0.5 × π /
  // 180 ≈ 0.7 pixel yet becomes a chord and not a dot, so the angle decides before the length
  // does.
  scene.model.EntArcAry.push_back(Arc({0, 0, 0}, 40, 0, 1));
  scene.model.EntArcAry.push_back(Arc({0, 0, 0}, 40, 0, 1.01));
  // 20 × 1.01 × π / 180 ≈ 0.35 pixel, too wide an angle for a chord and too short for an arc.
  scene.model.EntArcAry.push_back(Arc({0, 0, 0}, 10, 0, 1.01));  // 20 pixels: shorter than a pixel
  scene.model.EntCircleAry.push_back(Circle({5, 5, 0}, 0.2));  // 0.4 pixel
  RecordingCanvas first;
  EXPECT_EQ(scene.draw(first), 6);
  EXPECT_EQ(scene.model.EntArcAry[0].ed, 370);
  EXPECT_EQ(first.callsOf(Kind::Arc).size(), 2u);     // 350→370 and the 1.01° arc
  EXPECT_EQ(first.callsOf(Kind::LineTo).size(), 2u);  // 0.5° and 1° as chords
  const auto pixels = first.callsOf(Kind::SetPixel);
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0].point, QPoint(110, 90));   // the half-pixel circle (circles come first)
  EXPECT_EQ(pixels[1].point, QPoint(100, 100));  // the tiny arc at its centre
  const CanvasCall arc = first.callsOf(Kind::Arc)[0];
  RecordingCanvas second;
  // Drawing the same model again must not add another 360 to the stored end angle.
  scene.draw(second);
  EXPECT_EQ(scene.model.EntArcAry[0].ed, 370);
  EXPECT_EQ(second.callsOf(Kind::Arc)[0].start, arc.start);
  EXPECT_EQ(second.callsOf(Kind::Arc)[0].end, arc.end);
}

TEST(DrawPass, CullingKeepsWhatCrossesTheWindow) {
  Scene scene;
  scene.model.EntLineAry.push_back(Line({-500, 10, 0}, {500, 10, 0}));   // crosses, both ends outside
  scene.model.EntLineAry.push_back(Line({500, 500, 0}, {600, 600, 0}));  // wholly outside
  // The window reaches from -50 to 50, and this circle's box starts at x = 45.
  scene.model.EntCircleAry.push_back(Circle({60, 0, 0}, 15));            // centre outside, box crosses
  // Its outline passes nowhere through the window, so culling it loses nothing visible.
  scene.model.EntCircleAry.push_back(Circle({2000, 0, 0}, 3000));        // encloses the window: culled
  // Both ends lie near x = 300 - 260 × cos 10° ≈ 44 and y ≈ ±45, just inside the window.
  scene.model.EntArcAry.push_back(Arc({300, 0, 0}, 260, 170, 190));      // an end inside
  RecordingCanvas culled;
  EXPECT_EQ(scene.draw(culled, QString(), Culling::CullToWindow), 3);
  RecordingCanvas all;
  EXPECT_EQ(scene.draw(all, QString(), Culling::DrawAll), 5);
}

TEST(DrawPass, ColourModes) {
  // Colours are stored as 0xBBGGRR, so red is 0x0000FF. Mode 0 keeps red but turns colour 7 black
  // on white; mode 1 draws red as white or black against the background; mode 2 gives its
  // complement, 0xFFFFFF - 0x0000FF = 0xFFFF00.
  const struct {
    int aci;
    TColor background;
    int mode;
    TColor drawn;
  } cases[] = {
      {7, 0x000000, 0, 0xFFFFFF}, {7, 0xFFFFFF, 0, 0x000000}, {1, 0x000000, 1, 0xFFFFFF},
      {1, 0xFFFFFF, 1, 0x000000}, {1, 0x000000, 2, 0xFFFF00}, {1, 0xFFFFFF, 0, 0x0000FF},
  };
  for (const auto& c : cases) {
    Scene scene;
    TAcadLineBlk line = Line({0, 0, 0}, {1, 1, 0});
    line.color = static_cast<std::int16_t>(c.aci);
    scene.model.EntLineAry.push_back(line);
    TTextBlk text = Text("x", {0, 0, 0}, 10);
    text.color = static_cast<std::int16_t>(c.aci);
    scene.model.EntTextAry.push_back(text);
    RecordingCanvas canvas;
    scene.draw(canvas, QString(), Culling::DrawAll, Thinning::Full, c.mode, c.background);
    EXPECT_EQ(canvas.callsOf(Kind::LineTo)[0].drawnColour, c.drawn) << c.aci << " " << c.mode;
    EXPECT_EQ(canvas.callsOf(Kind::TextOut)[0].drawnColour, c.drawn);
  }
}

TEST(DrawPass, PenSetOnlyWhenItChanges) {
  Scene scene;
  for (int i = 0; i < 3; ++i) scene.model.EntLineAry.push_back(Line({0, 0, 0}, {1, 1, 0}));
  RecordingCanvas canvas;
  scene.draw(canvas);
  // The three lines share one pen, so the colour is set for the first and kept for the others.
  EXPECT_EQ(canvas.callsOf(Kind::PenColor).size(), 1u);
  EXPECT_TRUE(canvas.callsOf(Kind::PenWidth).empty());
  EXPECT_TRUE(canvas.callsOf(Kind::PenStyle).empty());
}

TEST(DrawPass, NothingForAnEmptyViewOrZoom) {
  Scene scene;
  scene.model.EntLineAry.push_back(Line({0, 0, 0}, {1, 1, 0}));
  RecordingCanvas canvas;
  EXPECT_EQ(DrawDxf(scene.model, canvas,
                    DrawRequest{.centre = {}, .fitWidth = 0, .fitHeight = 0, .origin = {1, 1}, .pixWidth = 2,
                                .pixHeight = 2, .zoom = 1}),
            0);
  // The extent is valid this time, so a zoom of 0 must be enough by itself to stop the pass.
  EXPECT_EQ(DrawDxf(scene.model, canvas,
                    DrawRequest{.centre = {}, .fitWidth = 1, .fitHeight = 1, .origin = {1, 1}, .pixWidth = 2,
                                .pixHeight = 2, .zoom = 0}),
            0);
  // Both calls used this canvas, so one check covers them: not even a pen change may be recorded.
  EXPECT_TRUE(canvas.calls().empty());
}

TEST(DrawPass, ClearCanvasLeavesAWhitePen) {
  RecordingCanvas canvas;
  canvas.setBrushStyle(BrushStyle::Clear);
  canvas.clear();
  ClearCanvas(canvas, 30, 20, 0);
  const auto rectangles = canvas.callsOf(Kind::Rectangle);
  ASSERT_EQ(rectangles.size(), 1u);
  EXPECT_EQ(rectangles[0].box, QRect(QPoint(0, 0), QPoint(30, 20)));
  // The pen ends up white although the canvas was cleared with 0, black.
  EXPECT_EQ(canvas.penColor(), 0xFFFFFFu);
  EXPECT_EQ(canvas.penMode(), PenMode::Copy);
  EXPECT_EQ(canvas.brushStyle(), BrushStyle::Solid);
}

}  // namespace
