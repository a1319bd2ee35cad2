#include "render/paint_text.h"

#include "platform/recording_canvas.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "render/text_layout.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Kind = CanvasCall::Kind;
constexpr double kScale = 0.5;  // world units per pixel
const QPoint kOrigin(100, 100);

TTextBlk Text(const char* str, double height, int h, int v, TAcadPoint p10, TAcadPoint p11 = {}) {
  TTextBlk t;
  t.str = QString::fromUtf8(str);
  t.code40 = height;
  t.code72 = static_cast<std::int16_t>(h);
  t.code73 = static_cast<std::int16_t>(v);
  t.pt10 = p10;
  t.pt11 = p11;
  return t;
}

std::vector<CanvasCall> Paint(const TTextBlk& t, double scale = kScale) {
  RecordingCanvas canvas;  // 8 pixels a character
  PaintText(canvas, kOrigin, t, t.str, {0, 0, 0}, 0x00FF00, scale);
  return canvas.callsOf(Kind::TextOut);
}

TEST(PaintText, AnchorsAndOffsets) {
  // Height 10 at 0.5 units a pixel: a 26-pixel cell; 0.855 of it lifts the
  // cell so that the baseline falls on the anchor.
  const struct {
    const char* what;
    TTextBlk text;
    QPoint at;
  } cases[] = {
      {"left, baseline", Text("AB", 10, 0, 0, {0, 0, 0}, {50, 50, 0}), {100, 78}},
      {"centred on pt11", Text("AB", 10, 1, 0, {0, 0, 0}, {10, 0, 0}), {112, 78}},
      {"right on pt11", Text("AB", 10, 2, 0, {0, 0, 0}, {10, 0, 0}), {104, 78}},
      {"top-left on pt11", Text("AB", 10, 0, 3, {0, 0, 0}, {10, 0, 0}), {120, 98}},
      {"middle", Text("AB", 10, 4, 0, {0, 0, 0}, {0, 0, 0}), {92, 88}},
      {"bottom", Text("AB", 10, 0, 1, {0, 0, 0}, {0, 0, 0}), {100, 74}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = Paint(c.text);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].point, c.at);
    EXPECT_EQ(out[0].font.cellHeight, 26);
    EXPECT_EQ(out[0].font.averageWidth, 10);  // Round(26 × 0.51 × 0.75)
    EXPECT_EQ(out[0].font.face, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(out[0].drawnColour, 0x00FF00u);
  }
}

TEST(PaintText, RotationTurnsTheOffsets) {
  TTextBlk t = Text("AB", 10, 0, 0, {0, 0, 0});
  t.code50 = 90;
  const auto out = Paint(t);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].font.escapement, 900);
  EXPECT_EQ(out[0].point, QPoint(78, 100));
}

// A backward text runs the other way from its anchor, an upside-down one
// hangs below its baseline; either alone mirrors its glyphs, both only turn
// them. Flags of its own (group 71) and mirrors of its placement combine.
TEST(PaintText, MirroredTextsReflectTheirCells) {
  const struct {
    const char* what;
    int flags;   // group 71
    int mirror;  // added by the placement
    int h;
    QPoint at;
    int escapement;
    bool mirrored;
  } cases[] = {
      {"plain", 0, 0, 0, {100, 78}, 0, false},
      {"upside down", 4, 0, 0, {100, 122}, 0, true},
      {"backward", 2, 0, 0, {100, 78}, 1800, true},
      {"both: turned", 6, 0, 0, {100, 122}, 1800, false},
      {"mirrored placement", 0, 4, 0, {100, 122}, 0, true},
      {"backward in a mirrored placement", 2, 4, 0, {100, 122}, 1800, false},
      {"two mirrors undo each other", 4, 4, 0, {100, 78}, 0, false},
      {"backward, right on pt11", 2, 0, 2, {136, 78}, 1800, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTextBlk t = Text("AB", 10, c.h, 0, {0, 0, 0}, {10, 0, 0});
    t.code71 = static_cast<std::int16_t>(c.flags);
    t.mirror = static_cast<std::int16_t>(c.mirror);
    const auto out = Paint(t);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].point, c.at);
    EXPECT_EQ(out[0].font.escapement, c.escapement);
    EXPECT_EQ(out[0].font.mirrored, c.mirrored);
    // The footprint covers the side the text is drawn on.
    const WorldBox box = TextBox(t);
    if (c.at.y() > 100) {
      EXPECT_LT(box.min.y, -1);
    }
    if (c.escapement == 1800 && c.h == 0) {
      EXPECT_LT(box.min.x, -1);
    }
  }
  // An MTEXT's group 71 is its attachment; its lines follow each other up
  // the page when it is upside down.
  TTextBlk m = Text("A\\PB", 10, 0, 0, {0, 0, 0});
  m.mtflag = true;
  m.code71 = 1;
  EXPECT_EQ(TextMirror(m), 0);
  m.mirror = kTextUpsideDown;
  const auto lines = Paint(m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].font.mirrored);
  EXPECT_LT(lines[1].point.y(), lines[0].point.y());
}

TEST(PaintText, CellsOfOnePixelOrLessAreNotDrawn) {
  EXPECT_EQ(Paint(Text("x", 2.5, 0, 0, {}), 1)[0].font.cellHeight, 3);
  EXPECT_TRUE(Paint(Text("x", 2.5, 0, 0, {}), 3).empty());
  EXPECT_TRUE(Paint(Text("x", 0.3, 0, 0, {})).empty());
}

TEST(PaintText, FitTextsShareTheirLengthByCp932Bytes) {
  // First Round(80 px × 0.8 / 4 bytes) = 16; the recorder draws "日本" 16
  // pixels wide at any width, so the width is stretched by 80 / 16.
  RecordingCanvas canvas;
  const TTextBlk fit = Text("日本", 10, 5, 0, {0, 0, 0}, {40, 0, 0});
  PaintText(canvas, kOrigin, fit, fit.str, {0, 0, 0}, 0, kScale);
  const auto fonts = canvas.callsOf(Kind::SelectFont);
  ASSERT_GE(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].font.averageWidth, 16);
  const auto out = canvas.callsOf(Kind::TextOut);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].font.averageWidth, 80);
  EXPECT_TRUE(Paint(Text("", 10, 5, 0, {0, 0, 0}, {40, 0, 0})).empty());
}

TEST(PaintText, MtextLinesAndAttachments) {
  TTextBlk t = Text("Line1\\PLine2\\P", 10, 0, 0, {0, 0, 0});
  t.mtflag = true;
  t.code50 = 45;  // ignored: the direction decides
  t.pt11 = {1, 0, 0};
  // Pitch 17 units = 34 pixels; 0.855 × 26 px lifts the baseline row.
  const struct {
    int attachment;
    QPoint first;
    QPoint second;
  } cases[] = {
      {1, {100, 98}, {100, 132}},  {7, {100, 44}, {100, 78}},  {9, {60, 44}, {60, 78}},
      {5, {80, 71}, {80, 105}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachment);
    t.code71 = static_cast<std::int16_t>(c.attachment);
    const auto out = Paint(t);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text, QStringLiteral("Line1"));
    EXPECT_EQ(out[0].point, c.first);
    EXPECT_EQ(out[1].point, c.second);
    EXPECT_EQ(out[0].font.escapement, 0);
    EXPECT_EQ(out[0].font.averageWidth, 8);  // Round(26 × 0.51 × 0.8 × 0.75)
  }
  t.pt11 = {0, 1, 0};
  EXPECT_EQ(Paint(t)[0].font.escapement, 900);
  t.str = QStringLiteral("{\\fArial;Bold}\\P}");
  const auto formatted = Paint(t);
  ASSERT_EQ(formatted.size(), 1u);
  EXPECT_EQ(formatted[0].text, QStringLiteral("Bold"));
}

// Reads one text entity as a drawing, prepares it and paints its text as the
// pass does.
std::vector<CanvasCall> PaintEntity(const DxfPairs& entity) {
  auto read = ReadText(DxfFile({Section("ENTITIES", entity)}));
  PrepareModel(read->model);
  if (read->model.EntTextAry.size() != 1) return {};
  const TTextBlk& t = read->model.EntTextAry[0];
  RecordingCanvas canvas;
  PaintText(canvas, kOrigin, t, ReplaceSpecialCodes(t.str), {0, 0, 0}, 0, kScale);
  return canvas.callsOf(Kind::TextOut);
}

TEST(PaintText, MtextRotationFromItsDirectionElseGroup50) {
  // Height 10 at 0.5 units a pixel: a 26-pixel cell, lifted 0.086 of it for
  // attachment 1, the lift turned with the text.
  const struct {
    const char* what;
    DxfPairs rotation;
    int escapement;
    QPoint at;
  } cases[] = {
      {"group 50 only", {{50, "90"}}, 900, {98, 100}},
      {"direction wins over 50", {{50, "45"}, {11, "1"}, {21, "0"}}, 0, {100, 98}},
      {"direction only", {{11, "0"}, {21, "1"}}, 900, {98, 100}},
      {"neither", {}, 0, {100, 98}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = PaintEntity(Concat({{{0, "MTEXT"}, {1, "AB"}, {10, "0"}, {20, "0"}, {40, "10"}, {71, "1"}}, c.rotation}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].font.escapement, c.escapement);
    EXPECT_EQ(out[0].point, c.at);
  }
}

TEST(PaintText, AlignedAndFitTextsRunFromTheirFirstPointToTheirSecond) {
  // Points (0, 0) and (30, 40): 53.13°, 100 pixels apart. The recorder's
  // string is 8 pixels a character whatever the font, so stretching "ABCD"
  // to span 100 pixels scales the average width by 100 / 32.
  const struct {
    const char* what;
    DxfPairs placement;
    int escapement;
    int averageWidth;
  } cases[] = {
      {"fit", {{72, "5"}, {11, "30"}, {21, "40"}}, 531, 62},           // Round(20 × 100 / 32)
      {"aligned", {{72, "3"}, {11, "30"}, {21, "40"}}, 531, 31},       // Round(10 × 100 / 32)
      {"fit, the points decide over 50", {{72, "5"}, {50, "10"}, {11, "30"}, {21, "40"}}, 531, 62},
      {"fit, coincident points", {{72, "5"}, {50, "30"}, {11, "0"}, {21, "0"}}, 300, 0},
      {"left keeps its 50", {{50, "30"}, {11, "30"}, {21, "40"}}, 300, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = PaintEntity(Concat({{{0, "TEXT"}, {1, "ABCD"}, {10, "0"}, {20, "0"}, {40, "10"}}, c.placement}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].font.escapement, c.escapement);
    EXPECT_EQ(out[0].font.averageWidth, c.averageWidth);
  }
  // The baseline lies on the first point: the cell's top-left corner is
  // 0.855 × 26 pixels across the text direction from it.
  const auto fit = PaintEntity({{0, "TEXT"}, {1, "ABCD"}, {10, "0"}, {20, "0"}, {40, "10"}, {72, "5"}, {11, "30"}, {21, "40"}});
  ASSERT_EQ(fit.size(), 1u);
  EXPECT_EQ(fit[0].point, QPoint(82, 87));
}

// An aligned text's height follows its width: the string fits between its
// points with the letters' own shape, smaller when the points lie close for
// its length, larger when they lie far apart. A fit text keeps its height.
TEST(PaintText, AlignedTextsScaleTheirHeightToFitBetweenTheirPoints) {
  // The recorder's string is 8 pixels a character; height 10 at 0.5 units a
  // pixel is a cell of 26 pixels, 10 pixels a character.
  const struct {
    const char* what;
    const char* str;
    const char* x11;
    int cell;
    int averageWidth;
  } cases[] = {
      {"points far apart: larger", "ABCD", "50", 81, 31},          // 100 px for 32: × 3.125
      {"points close: smaller", "ABCDEFGHIJ", "20", 13, 5},        // 40 px for 80: × 0.5
      {"points too close: not drawn", "ABCDEFGHIJ", "1", 0, 0},    // 2 px for 80
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = PaintEntity({{0, "TEXT"}, {1, c.str}, {10, "0"}, {20, "0"}, {40, "10"}, {72, "3"}, {11, c.x11}, {21, "0"}});
    if (c.cell == 0) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].font.cellHeight, c.cell);
    EXPECT_EQ(out[0].font.averageWidth, c.averageWidth);
    // The baseline stays on the first point: the cell's top 0.855 of it above.
    EXPECT_EQ(out[0].point, QPoint(100, 100 - static_cast<int>(std::lround(0.855 * c.cell))));
  }
  const auto fit = PaintEntity({{0, "TEXT"}, {1, "ABCD"}, {10, "0"}, {20, "0"}, {40, "10"}, {72, "5"}, {11, "50"}, {21, "0"}});
  ASSERT_EQ(fit.size(), 1u);
  EXPECT_EQ(fit[0].font.cellHeight, 26);
}

TEST(PaintText, StackedFractionsFromAFile) {
  const auto out = PaintEntity({{0, "MTEXT"}, {1, "B\\S^ 1;+\\S1#2;"}, {10, "0"}, {20, "0"}, {40, "10"}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, QStringLiteral("B1+1/2"));
}

TEST(PaintText, SpecialCodesAreReplacedByThePass) {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("0"), kContinuous, 7, 0, true});
  for (const char* str : {"%%c100", "25%%d", "%%p0.1", "50%%%"}) {
    TTextBlk t = Text(str, 10, 0, 0, {});
    t.layer = QStringLiteral("0");
    model.EntTextAry.push_back(t);
  }
  RecordingCanvas canvas;
  DrawDxf(model, canvas,
          DrawRequest{.centre = {}, .fitWidth = 100, .fitHeight = 100, .origin = kOrigin, .pixWidth = 200,
                      .pixHeight = 200, .zoom = 1});
  const auto out = canvas.callsOf(Kind::TextOut);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].text, QStringLiteral("Φ100"));
  EXPECT_EQ(out[1].text, QStringLiteral("25°"));
  EXPECT_EQ(out[2].text, QStringLiteral("±0.1"));
  EXPECT_EQ(out[3].text, QStringLiteral("50%"));
  EXPECT_EQ(model.EntTextAry[0].str, QStringLiteral("%%c100"));  // the record keeps its text
}

}  // namespace
