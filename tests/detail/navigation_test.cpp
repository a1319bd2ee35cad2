/*
 * Checks how drags and wheel turns change the detail view, using plain function calls and no
 * window. DecideGesture classes a drag by its button and pixel end points; ApplyGesture then
 * changes a ViewState from two world points and returns the redraw needed. Open() supplies a view
 * fitted to a 400 by 300 drawing, centred on (200, 150).
 */
#include "detail/navigation.h"

#include <gtest/gtest.h>

namespace {

TEST(Navigation, GesturesByDirection) {
  // A short horizontal move is enough for a re-centring: 10 pixels across counts as one even with
  // 50 down.
  const struct {
    DragButton button;
    QPoint from, to;
    ReleaseGesture gesture;
  } cases[] = {
      {DragButton::Left, {10, 10}, {200, 150}, ReleaseGesture::WindowZoom},
      {DragButton::Right, {200, 150}, {10, 10}, ReleaseGesture::ZoomOut},
      {DragButton::Left, {10, 150}, {200, 10}, ReleaseGesture::WholeDrawing},
      {DragButton::Left, {200, 10}, {10, 150}, ReleaseGesture::PreviousView},
      {DragButton::Left, {10, 10}, {20, 60}, ReleaseGesture::Recentre},   // 10 right: short
      {DragButton::Left, {10, 10}, {21, 21}, ReleaseGesture::WindowZoom},  // 11 is enough
      {DragButton::Left, {10, 10}, {10, 10}, ReleaseGesture::Recentre},
      {DragButton::Middle, {100, 100}, {150, 100}, ReleaseGesture::Pan},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecideGesture(c.button, c.from, c.to), c.gesture) << c.to.x() << "," << c.to.y();
  }
}

ViewState Open() {
  ViewState view;
  view.ExtMin = {0, 0, 0};
  view.ExtMax = {400, 300, 0};
  ZoomToExtents(view);
  return view;
}

// Each step starts from the view the one before left, so their order matters.
TEST(Navigation, GesturesChangeTheView) {
  ViewState view = Open();
  const TAcadPoint a{100, 200, 0};
  const TAcadPoint b{160, 120, 0};
  EXPECT_EQ(ApplyGesture(view, ReleaseGesture::WindowZoom, a, b, 400, 300), Redraw::Culled);
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{130, 160, 0}));
  EXPECT_EQ(view.FitWidth, 60);
  EXPECT_EQ(view.FitHeight, 80);
  EXPECT_EQ(view.PrevFitWidth, 400);
  ApplyGesture(view, ReleaseGesture::ZoomOut, a, b, 400, 300);
  EXPECT_EQ(view.FitWidth, 120);
  EXPECT_EQ(view.PrevFitWidth, 60);
  ApplyGesture(view, ReleaseGesture::PreviousView, a, b, 400, 300);
  EXPECT_EQ(view.FitWidth, 60);
  // Going back does not swap the two views: if it had saved the 120 wide one, this call would
  // return to it.
  ApplyGesture(view, ReleaseGesture::PreviousView, a, b, 400, 300);  // the same view again
  EXPECT_EQ(view.FitWidth, 60);
  EXPECT_EQ(ApplyGesture(view, ReleaseGesture::WholeDrawing, a, b, 400, 300), Redraw::DrawAll);
  EXPECT_EQ(view.FitWidth, 400);
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{200, 150, 0}));
  const double saved = view.PrevFitWidth;
  // The centre moves against the drag: 200 - (160 - 100) = 140 and 150 - (120 - 200) = 230.
  ApplyGesture(view, ReleaseGesture::Pan, a, b, 400, 300);  // the press point ends under the release
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{140, 230, 0}));
  // The new centre is the midpoint of a and b.
  ApplyGesture(view, ReleaseGesture::Recentre, a, b, 400, 300);
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{130, 160, 0}));
  EXPECT_EQ(view.PrevFitWidth, saved);  // neither pan nor re-centring saves the view
}

TEST(Navigation, WheelKeepsTheWorldPointUnderTheCursor) {
  const int w = 400;
  const int h = 300;
  for (const double k : {0.5, 2.0}) {
    ViewState view = Open();
    // Away from the viewport's middle, so that a zoom about the view's centre would move the point
    // and fail.
    const QPoint cursor(57, 211);
    const TAcadPoint before = DetailPixelToWorld(view, cursor, w, h);
    WheelZoom(view, before, k);
    const TAcadPoint after = DetailPixelToWorld(view, cursor, w, h);
    EXPECT_NEAR(static_cast<double>(after.x), static_cast<double>(before.x), 1e-9);
    EXPECT_NEAR(static_cast<double>(after.y), static_cast<double>(before.y), 1e-9);
    EXPECT_EQ(view.FitWidth, 400 * k);
    EXPECT_EQ(view.PrevFitWidth, 400);
  }
}

TEST(Navigation, ReadOutsAndPanPreview) {
  ViewState view = Open();
  // The fitted extents fill 85% of the viewport, so 400 / 0.85 gives 470.59.
  EXPECT_EQ(VisibleSizeText(view, 400, 300), QString::asprintf("W= %.2f , H= %.2f", 400 / 0.85, 300 / 0.85));
  EXPECT_EQ(CursorText(view, {200, 150}, 400, 300), QStringLiteral("X= 200.00 , Y= 150.00"));
  EXPECT_TRUE(CursorText(ViewState{}, {1, 1}, 400, 300).isEmpty());
  // 200 + (10 - 4) = 206 and 150 + (10 - 12) = 148.
  EXPECT_EQ(PanPreviewCentre(view, {10, 10, 0}, {4, 12, 0}), (TAcadPoint{206, 148, 0}));
}

}  // namespace
