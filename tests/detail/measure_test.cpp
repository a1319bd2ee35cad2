#include "detail/measure.h"

#include "render/decomposition.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

namespace {

TAcadLineBlk Line(TAcadPoint a, TAcadPoint b, const char* layer = "0") {
  TAcadLineBlk line;
  line.st = a;
  line.ed = b;
  line.layer = QString::fromUtf8(layer);
  return line;
}

DrawingModel Drawing() {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("0"), kContinuous, 7, 0, true});
  model.LayerAry.push_back({QStringLiteral("OFF"), kContinuous, 7, 0, false});
  return model;
}

TEST(Measure, NearestEntityByKind) {
  DrawingModel model = Drawing();
  model.EntLineAry.push_back(Line({0, 0, 0}, {10, 0, 0}, "壁"));
  TCircleBlk circle;
  circle.center = {5, 8, 0};
  circle.hankei = 3;  // outline 3 away from (5, 2)... and from the click below
  model.EntCircleAry.push_back(circle);
  // Click 2 above the line's middle: the line (2) beats the circle (3).
  Pick pick = PickNearest(model, {5, 2, 0});
  EXPECT_EQ(pick.line, 0);
  EXPECT_EQ(pick.circle, -1);
  EXPECT_EQ(LineLengthText(model.EntLineAry[0], TAcadLineBlk{}), QStringLiteral("[壁] 長さ = 10.000"));
  // Beyond the line's end the foot is off the segment: the circle wins, however close the end.
  pick = PickNearest(model, {10.5, 0.1, 0});
  EXPECT_EQ(pick.line, -1);
  EXPECT_EQ(pick.circle, 0);
  EXPECT_EQ(CircleRadiusText(circle), QStringLiteral("[0] 円半径 = 3.000"));
  // Read-outs name a layer as the layer list shows it.
  circle.layer = QStringLiteral("\\M+195C7\\U+7DDA");
  EXPECT_EQ(CircleRadiusText(circle), QStringLiteral("[壁線] 円半径 = 3.000"));
}

TEST(Measure, ArcsByTheirWholeCircleTextsByTheirReferencePoint) {
  DrawingModel model = Drawing();
  TArcBlk arc;
  arc.center = {0, 0, 0};
  arc.hankei = 10;
  arc.st = 0;
  arc.ed = 90;
  model.EntArcAry.push_back(arc);
  EXPECT_EQ(PickNearest(model, {-10.5, 0, 0}).arc, 0);  // near the missing part of the circle
  TTextBlk text;
  text.str = QStringLiteral("配管");
  text.code40 = 2.5;
  text.pt10 = {100, 100, 0};
  text.pt11 = {50, 50, 0};
  text.code72 = 1;  // centred: picked at pt11
  model.EntTextAry.push_back(text);
  EXPECT_EQ(PickNearest(model, {51, 50, 0}).text, 0);
  EXPECT_EQ(TextHeightText(text), QStringLiteral("[] 文字高さ = 2.500 \"配管\""));
  EXPECT_EQ(ArcRadiusText(arc), QStringLiteral("[0] 円弧半径 = 10.000"));
}

TEST(Measure, MtextIsPickedAtItsInsertionPoint) {
  // An MTEXT's group 11 is its direction and its 72 its drawing direction:
  // neither moves where it is picked. The TEXT is centred, so picked at pt11.
  auto read = ReadText(DxfFile({Section("TABLES", LayerTable({{"0", 7, 0}})),
                                Section("ENTITIES", {{0, "MTEXT"}, {8, "0"}, {1, "注記"}, {10, "50"}, {20, "50"}, {40, "2.5"},
                                                     {11, "1"}, {21, "0"}, {72, "1"}, {73, "1"},
                                                     {0, "TEXT"}, {8, "0"}, {1, "配管"}, {10, "0"}, {20, "0"}, {40, "2.5"},
                                                     {72, "1"}, {11, "10"}, {21, "10"}})}));
  DrawingModel& model = read->model;
  PrepareModel(model);
  ASSERT_EQ(model.EntTextAry.size(), 2);
  const struct {
    TAcadPoint click;
    int text;
  } cases[] = {{{51, 50, 0}, 0}, {{1, 0, 0}, 1}, {{11, 10, 0}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PickNearest(model, c.click).text, c.text);
  }
  EXPECT_EQ(TextReferencePoint(model.EntTextAry[0]).x, 50);
}

TEST(Measure, SwitchedOffLayersAreNeverPickedPaperSpaceIs) {
  DrawingModel model = Drawing();
  model.EntLineAry.push_back(Line({0, 0, 0}, {10, 0, 0}, "OFF"));
  TAcadLineBlk paper = Line({0, 5, 0}, {10, 5, 0});
  paper.code67 = 1;
  model.EntLineAry.push_back(paper);
  const Pick pick = PickNearest(model, {5, 1, 0});
  EXPECT_EQ(pick.line, 1);
  EXPECT_FALSE(PickNearest(Drawing(), {0, 0, 0}).any());
}

TEST(Measure, MutualDistanceOfParallelLines) {
  const TAcadLineBlk first = Line({0, 0, 0}, {10, 0, 0});
  const TAcadLineBlk second = Line({0, 5, 0}, {20, 5, 0});
  EXPECT_EQ(LineLengthText(second, first), QStringLiteral("[0] 長さ = 20.000 相互距離 = 5.000"));
  // Perpendicular lines never cross the probe: only the length.
  EXPECT_EQ(LineLengthText(Line({0, 0, 0}, {0, 3, 0}), first), QStringLiteral("[0] 長さ = 3.000"));
}

}  // namespace
