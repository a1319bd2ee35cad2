/*
 * Checks how a drawing is fitted to a canvas: the scale in world units per pixel, the mapping
 * between world points and pixels both ways, the boxes around arcs and whole drawings, and the
 * saved and named views. Both mappings rest on the scale, and the extents are what a zoom fits to
 * the canvas. World y runs up and pixel y down, so y changes sign in the mappings.
 */
#include "render/view.h"

#include "render/geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(View, ScaleAndPixels) {
  const double s = ViewScale(100, 50, 200, 200, 0.85);
  // The larger ratio wins: 100/200 = 0.5 against 50/200 = 0.25. Divided by the zoom 0.85 that is
  // about 0.588 units per pixel, so a point 50 units right of the centre lands 85 pixels right, at
  // 185.
  EXPECT_DOUBLE_EQ(s, 100.0 / 200 / 0.85);
  EXPECT_EQ(WorldToPixel({50, 0, 0}, {100, 100}, s), QPoint(185, 100));
  EXPECT_EQ(WorldToPixel({0, 0, 0}, {201 / 2, 50}, s), QPoint(100, 50));
  // Taller than wide: the height decides.
  EXPECT_DOUBLE_EQ(ViewScale(10, 100, 200, 200, 1), 0.5);
  // A flat drawing gets scale 1 before the zoom.
  EXPECT_DOUBLE_EQ(ViewScale(100, 0, 200, 200, 0.5), 2);
  // Ties go to even.
  EXPECT_EQ(WorldToPixel({2.5L, -3.5L, 0}, {0, 0}, 1), QPoint(2, 4));
  EXPECT_EQ(WorldToPixel({1.5L, 0, 0}, {0, 0}, 1), QPoint(2, 0));
  // Far outside any canvas: clamped, not overflowing.
  const QPoint far = WorldToPixel({1e300L, -1e300L, 0}, {0, 0}, 1e-300);
  EXPECT_GT(far.x(), 1 << 28);
  EXPECT_GT(far.y(), 1 << 28);  // world y up, pixel y down
}

TEST(View, PixelToWorldRoundTrips) {
  const TAcadPoint centre{1000, 2000, 0};
  const TAcadPoint even = PixelToWorld(centre, {100, 50}, 100, 400, 200, 200, 0.85);
  EXPECT_EQ(even.x, centre.x);
  EXPECT_EQ(even.y, centre.y);
  const double s = static_cast<double>(ViewScale(400, 200, 200, 101, 0.85));
  const TAcadPoint odd = PixelToWorld(centre, {100, 50}, 101, 400, 200, 200, 0.85);
  // With 101 rows, row 50 lies one whole pixel above the centre, not half a pixel, so y grows by
  // one scale step.
  EXPECT_NEAR(static_cast<double>(odd.y), 2000 + s, 1e-9);
  // A view of zero width and height has no scale; the result is the origin, not the centre.
  EXPECT_EQ(PixelToWorld(centre, {3, 4}, 100, 0, 0, 200, 0.85), (TAcadPoint{}));
}

TEST(View, ArcBoxes) {
  const auto rad = [](double degrees) { return degrees * kDegreesToRadians; };
  const struct {
    double start, end;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {350, 10, std::cos(rad(10)), -std::sin(rad(10)), 1, std::sin(rad(10))},  // through 0°
      {10, 80, std::cos(rad(80)), std::sin(rad(10)), std::cos(rad(10)), std::sin(rad(80))},
      {0, 180, -1, 0, 1, 1},
      {90, 270, -1, -1, 0, 1},
      {180, 90, -1, -1, 1, 1},  // three quarters through 0°
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    // The ends alone bound an arc only when it crosses no axis, as from 10° to 80°. From 350° to
    // 10° it passes 0°, so max x is the full radius 1 and not cos 10°.
    const WorldBox box = ArcBox({0, 0, 0}, 1, rad(c.start), rad(c.end));
    EXPECT_NEAR(static_cast<double>(box.min.x), c.minX, 1e-12);
    EXPECT_NEAR(static_cast<double>(box.min.y), c.minY, 1e-12);
    EXPECT_NEAR(static_cast<double>(box.max.x), c.maxX, 1e-12);
    EXPECT_NEAR(static_cast<double>(box.max.y), c.maxY, 1e-12);
  }
}

TEST(View, ExtentsSkipHiddenAndFallBackToTexts) {
  DrawingModel model;
  model.LayerAry.push_back({QStringLiteral("OFF"), kContinuous, 1, 0, false});
  TTextBlk text;
  text.str = QStringLiteral("X");
  text.code40 = 1;
  text.pt10 = {5, 5, 0};
  text.layer = QStringLiteral("0");
  model.EntTextAry.push_back(text);
  const auto addLine = [&](TAcadPoint a, TAcadPoint b, const char* layer, int code60, int code67) {
    TAcadLineBlk line;
    line.st = a;
    line.ed = b;
    line.layer = QString::fromLatin1(layer);
    line.code60 = static_cast<std::int16_t>(code60);
    line.code67 = static_cast<std::int16_t>(code67);
    model.EntLineAry.push_back(line);
  };
  // Three lines that must not count: one on a layer that is off, one invisible (group 60) and one
  // in paper space (group 67).
  addLine({-100, -100, 0}, {100, 100, 0}, "OFF", 0, 0);
  addLine({-200, 0, 0}, {0, 0, 0}, "0", 1, 0);
  addLine({0, 0, 0}, {300, 0, 0}, "0", 0, 1);
  const WorldBox textOnly = ComputeExtents(model);
  EXPECT_NEAR(static_cast<double>(textOnly.min.x), 5, 1e-9);
  EXPECT_NEAR(static_cast<double>(textOnly.max.y), 5 + 1.71, 1e-9);
  // One visible line is enough to drop the text from the box; z is flattened to 0.
  addLine({1000, 1000, 3}, {1001, 1002, 4}, "0", 0, 0);
  const WorldBox withLine = ComputeExtents(model);
  EXPECT_EQ(withLine.min, (TAcadPoint{1000, 1000, 0}));
  EXPECT_EQ(withLine.max, (TAcadPoint{1001, 1002, 0}));
  EXPECT_EQ(ComputeExtents(DrawingModel{}).max, (TAcadPoint{}));
  // Figures beyond what a double holds (a placement of 1e300 of a line at
  // 1e300, a circle of radius 1e400) leave the extents as they were.
  addLine({0, 0, 0}, {1e600L, 1e600L, 0}, "0", 0, 0);
  TCircleBlk circle;
  circle.center = {static_cast<real80>(NAN), 0, 0};
  circle.hankei = 1;
  model.EntCircleAry.push_back(circle);
  const WorldBox withHuge = ComputeExtents(model);
  EXPECT_EQ(withHuge.min, withLine.min);
  EXPECT_EQ(withHuge.max, withLine.max);
}

TEST(View, ZoomSaveAndNamedViews) {
  ViewState view;
  view.ExtMin = {0, 0, 0};
  view.ExtMax = {10, 20, 0};
  view.ViewCenter = {1, 1, 0};
  view.FitWidth = 3;
  // Saving comes first, because the zoom overwrites the centre and would lose (1, 1).
  SaveView(view);
  ZoomToExtents(view);
  EXPECT_EQ(view.PrevViewCenter, (TAcadPoint{1, 1, 0}));
  EXPECT_EQ(view.PrevFitWidth, 3);
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{5, 10, 0}));
  EXPECT_EQ(view.FitHeight, 20);
  DrawingModel model;
  model.ViewAry.push_back({QStringLiteral("A"), {}, 1, 1, 0});
  model.ViewAry.push_back({QStringLiteral("B"), {}, 1, 1, 0});
  EXPECT_EQ(ViewIndexOf(model, QStringLiteral("B")), 1);
  EXPECT_EQ(ViewIndexOf(model, QStringLiteral("b")), -1);
}

}  // namespace
