/*
 * Checks how colour numbers, linetype names and layer entries become the pens entities are drawn
 * with. ResolvePens writes its results into the entities of a small model built by hand, and
 * EntityDrawColor then fits a pen to the background. TColor keeps red in the lowest byte, so
 * 0x0000FF is red.
 */
#include "render/colours.h"

#include <gtest/gtest.h>

namespace {

TEST(Colours, AciPalette) {
  const std::pair<int, TColor> cases[] = {
      {256, 0xFFFFFF}, {0, 0xFFFFFF}, {7, 0xFFFFFF}, {255, 0xFFFFFF}, {300, 0xFFFFFF}, {-7, 0xFFFFFF},
      {-1, 0x0000FF}, {1, 0x0000FF}, {3, 0x00FF00}, {5, 0xFF0000}, {250, 0x333333}, {30, 0x007FFF},
      {11, 0x7F7FFF}, {254, 0xD6D6D6},
  };
  for (const auto& [number, colour] : cases) EXPECT_EQ(AciToColor(number), colour) << number;
}

TEST(Colours, LinetypeNames) {
  const std::pair<const char*, TPenStyle> cases[] = {
      {"CONTINUOUS", TPenStyle::Solid}, {"dashdot", TPenStyle::DashDot}, {"DASH", TPenStyle::Solid},
      {"DASHED", TPenStyle::Dot},       {"HIDDEN2", TPenStyle::Dot},     {"CENTER", TPenStyle::DashDot},
      {"BORDER", TPenStyle::DashDot},   {"DIVIDE", TPenStyle::DashDotDot}, {"PHANTOM", TPenStyle::DashDotDot},
      {"DOTTED_X", TPenStyle::Dot},     {"ZIGZAG", TPenStyle::Solid},    {"", TPenStyle::Solid},
      {"BYLAYER", TPenStyle::Solid},
  };
  for (const auto& [name, style] : cases) EXPECT_EQ(LinetypeToPenStyle(QString::fromLatin1(name)), style) << name;
}

TEST(Colours, PensResolvedThroughLayers) {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("H"), QStringLiteral("HIDDEN"), 2, 0, true});
  TAcadLineBlk line;
  line.layer = QStringLiteral("H");
  // The sign is dropped: -3 resolves as colour 3, which is 0x00FF00.
  line.color = -3;
  model.EntLineAry.push_back(line);
  // No layer has this name, so the index becomes -1 and the pen falls back to solid.
  line.layer = QStringLiteral("NOWHERE");
  model.EntLineAry.push_back(line);
  // A linetype of the entity's own still counts when its layer is unknown.
  line.ltype = QStringLiteral("CENTER");
  model.EntLineAry.push_back(line);
  TTextBlk text;
  text.layer = QStringLiteral("H");
  text.color = 1;
  model.EntTextAry.push_back(text);
  ResolvePens(model);
  EXPECT_EQ(model.EntLineAry[0].PenStyle, TPenStyle::Dot);
  EXPECT_EQ(model.EntLineAry[0].PenColor, 0x00FF00u);
  EXPECT_EQ(model.EntLineAry[0].layindex, 0);
  EXPECT_EQ(model.EntLineAry[1].PenStyle, TPenStyle::Solid);
  EXPECT_EQ(model.EntLineAry[1].layindex, -1);
  EXPECT_EQ(model.EntLineAry[2].PenStyle, TPenStyle::DashDot);
  EXPECT_EQ(model.EntTextAry[0].PenColor, 0x0000FFu);
  EXPECT_EQ(EntityPenStyle(model, QStringLiteral("BYLAYER"), QStringLiteral("H")), TPenStyle::Dot);
}

TEST(Colours, DrawColourModes) {
  const TColor black = 0;
  const TColor white = 0xFFFFFF;
  const TColor red = 0x0000FF;
  const struct {
    TColor pen, background;
    int mode;
    TColor expected;
  } cases[] = {
      {white, white, 0, black}, {red, white, 0, red},   {red, black, 1, white}, {red, white, 1, black},
      {white, black, 2, black}, {red, black, 2, 0xFFFF00}, {red, black, 9, red},  {black, black, 0, white},
  };
  // In these cases mode 0 keeps the pen unless it equals the background, mode 1 gives black or
  // white to suit the background, and mode 2 inverts the pen whatever lies behind it: red 0x0000FF
  // becomes 0xFFFF00.
  for (const auto& c : cases) EXPECT_EQ(EntityDrawColor(c.pen, c.background, c.mode), c.expected);
}

TEST(Colours, LayerLookupsAndContrast) {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("A"), kContinuous, 1, 0, false});
  model.LayerAry.push_back({QStringLiteral("A"), kContinuous, 2, 0, true});
  // Two layers share the name; the first answers lookups and is the one switched on below.
  EXPECT_EQ(LayerIndexOf(model, QStringLiteral("A")), 0);
  EXPECT_FALSE(LayerVisibleByName(model, QStringLiteral("A")));
  // Names match by case, so "a" finds no layer, and an unknown name counts as visible.
  EXPECT_TRUE(LayerVisibleByName(model, QStringLiteral("a")));
  EXPECT_TRUE(LayerVisibleAt(model, 7));
  SetLayerVisible(model, QStringLiteral("A"), true);
  EXPECT_TRUE(model.LayerAry[0].visible);
  EXPECT_EQ(ContrastColor(0), 0xFFFFFFu);
  EXPECT_LT(RelativeLuminance(ContrastColor(0xFFFFFF)), 0.05);
}

}  // namespace
