#include "render/paint_text.h"

#include "platform/recording_canvas.h"
#include "render/draw_pass.h"

#include <gtest/gtest.h>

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

TEST(PaintText, CellsOfOnePixelOrLessAreNotDrawn) {
  EXPECT_EQ(Paint(Text("x", 2.5, 0, 0, {}), 1)[0].font.cellHeight, 3);
  EXPECT_TRUE(Paint(Text("x", 2.5, 0, 0, {}), 3).empty());
  EXPECT_TRUE(Paint(Text("x", 0.3, 0, 0, {})).empty());
}

TEST(PaintText, FitTextsShareTheirLengthByCp932Bytes) {
  const auto out = Paint(Text("日本", 10, 5, 0, {0, 0, 0}, {40, 0, 0}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].font.averageWidth, 16);  // Round(80 px × 0.8 / 4 bytes)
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

TEST(PaintText, SpecialCodesAreReplacedByThePass) {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("0"), kContinuous, 7, 0, true});
  for (const char* str : {"%%c100", "25%%d", "%%p0.1", "50%%%"}) {
    TTextBlk t = Text(str, 10, 0, 0, {});
    t.layer = QStringLiteral("0");
    model.EntTextAry.push_back(t);
  }
  RecordingCanvas canvas;
  DrawDxf(model, QString(), {}, 0, 100, 100, 1, canvas, kOrigin, 200, 200, 1, 0, Culling::DrawAll, Thinning::Full);
  const auto out = canvas.callsOf(Kind::TextOut);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].text, QStringLiteral("Φ100"));
  EXPECT_EQ(out[1].text, QStringLiteral("25°"));
  EXPECT_EQ(out[2].text, QStringLiteral("±0.1"));
  EXPECT_EQ(out[3].text, QStringLiteral("50%"));
  EXPECT_EQ(model.EntTextAry[0].str, QStringLiteral("%%c100"));  // the record keeps its text
}

}  // namespace
