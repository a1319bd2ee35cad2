#include "detail/navigation.h"
#include "detail/view_keys.h"
#include "detail/zoom_limits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A drawing 400 x 300 wide, fitted: 1 / 0.85 world units per pixel.
ViewState Fitted(double extentWidth = 400, double extentHeight = 300) {
  ViewState view;
  view.ExtMin = {0, 0, 0};
  view.ExtMax = {extentWidth, extentHeight, 0};
  ZoomToExtents(view);
  return view;
}

TEST(ZoomLimits, RangeFollowsTheDrawingsLargerSide) {
  const struct {
    const char* what;
    double width, height;
    double finest, coarsest;
  } cases[] = {
      {"landscape", 400, 300, 400e-6, 100},
      {"portrait", 3, 8000, 8000e-6, 2000},
      {"one line across", 50, 0, 50e-6, 12.5},
      {"nothing drawn", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const ZoomRange range = ZoomRangeOf(Fitted(c.width, c.height));
    EXPECT_DOUBLE_EQ(range.finest, c.finest) << c.what;
    EXPECT_DOUBLE_EQ(range.coarsest, c.coarsest) << c.what;
  }
}

// The wheel halves or doubles per notch: counting the steps each way shows
// where the limits stop it, and the read-outs stay readable at both ends.
TEST(ZoomLimits, WheelStepsStopAtBothEnds) {
  const struct {
    const char* what;
    double k;
    int allowedSteps;  // from the fitted view
  } cases[] = {
      // 1/0.85 per pixel down to 400e-6: 2^-11 is the last step above it.
      {"in", 0.5, 11},
      // Up to 100 per pixel: 2^6 / 0.85 = 75.3 is the last step below it.
      {"out", 2, 6},
  };
  for (const auto& c : cases) {
    ViewState view = Fitted();
    int steps = 0;
    for (int i = 0; i < 200 && ZoomStepAllowed(view, c.k, kWidth, kHeight); ++i) {
      WheelZoom(view, view.ViewCenter, c.k);
      ++steps;
    }
    EXPECT_EQ(steps, c.allowedSteps) << c.what;
    const ZoomRange range = ZoomRangeOf(view);
    const double scale = DetailScale(view, kWidth, kHeight);
    EXPECT_GE(scale, range.finest) << c.what;
    EXPECT_LE(scale, range.coarsest) << c.what;
    EXPECT_NE(VisibleSizeText(view, kWidth, kHeight), QStringLiteral("W= 0.00 , H= 0.00")) << c.what;
    EXPECT_LT(VisibleSizeText(view, kWidth, kHeight).size(), 40) << c.what;
    // The other way is always open.
    EXPECT_TRUE(ZoomStepAllowed(view, 1 / c.k, kWidth, kHeight)) << c.what;
  }
}

TEST(ZoomLimits, AViewOutsideTheRangeMayStepBackTowardIt) {
  ViewState tooFine = Fitted();
  tooFine.FitWidth = tooFine.FitHeight = 1e-6;
  EXPECT_FALSE(ZoomStepAllowed(tooFine, 0.5, kWidth, kHeight));
  EXPECT_TRUE(ZoomStepAllowed(tooFine, 2, kWidth, kHeight));
  ViewState tooCoarse = Fitted();
  tooCoarse.FitWidth = tooCoarse.FitHeight = 1e9;
  EXPECT_FALSE(ZoomStepAllowed(tooCoarse, 2, kWidth, kHeight));
  EXPECT_TRUE(ZoomStepAllowed(tooCoarse, 0.5, kWidth, kHeight));
  // Without extents nothing is limited.
  EXPECT_TRUE(ZoomStepAllowed(ViewState{}, 0.5, kWidth, kHeight));
}

TEST(ZoomLimits, GesturesStayWithinTheLimits) {
  // A window zoom onto a speck is widened about its centre to the finest view.
  ViewState view = Fitted();
  const TAcadPoint a{100, 100.00001, 0};
  const TAcadPoint b{100.00001, 100, 0};
  ApplyGesture(view, ReleaseGesture::WindowZoom, a, b, kWidth, kHeight);
  EXPECT_NEAR(DetailScale(view, kWidth, kHeight), ZoomRangeOf(view).finest, 1e-12);
  EXPECT_NEAR(static_cast<double>(view.ViewCenter.x), 100.000005, 1e-9);
  EXPECT_NEAR(view.FitWidth / view.FitHeight, 1, 1e-9);  // the window's shape stays
  EXPECT_EQ(view.PrevFitWidth, 400);
  // A window that still is large enough is taken as it is.
  ViewState wide = Fitted();
  ApplyGesture(wide, ReleaseGesture::WindowZoom, {10, 20, 0}, {30, 10, 0}, kWidth, kHeight);
  EXPECT_EQ(wide.FitWidth, 20);
  // Zooming out by the gesture stops where the wheel stops, and leaves the
  // previous view alone when it does nothing.
  ViewState out = Fitted();
  int doublings = 0;
  for (int i = 0; i < 20; ++i) {
    const double before = out.FitWidth;
    ApplyGesture(out, ReleaseGesture::ZoomOut, {}, {}, kWidth, kHeight);
    if (out.FitWidth != before) ++doublings;
  }
  EXPECT_EQ(doublings, 6);
  EXPECT_EQ(out.PrevFitWidth, out.FitWidth / 2);
}

TEST(ViewKeys, KeysAndModifiers) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    ViewKey expected;
  } cases[] = {
      {Qt::Key_Home, {}, ViewKey::WholeDrawing},
      {Qt::Key_F, {}, ViewKey::WholeDrawing},
      {Qt::Key_F, Qt::ShiftModifier, ViewKey::WholeDrawing},
      {Qt::Key_Plus, Qt::ShiftModifier, ViewKey::ZoomIn},
      {Qt::Key_Plus, Qt::KeypadModifier, ViewKey::ZoomIn},
      {Qt::Key_Minus, {}, ViewKey::ZoomOut},
      {Qt::Key_Minus, Qt::KeypadModifier, ViewKey::ZoomOut},
      {Qt::Key_Left, {}, ViewKey::PanLeft},
      {Qt::Key_Right, {}, ViewKey::PanRight},
      {Qt::Key_Up, {}, ViewKey::PanUp},
      {Qt::Key_Down, Qt::KeypadModifier, ViewKey::PanDown},
      {Qt::Key_Backspace, {}, ViewKey::PreviousView},
      {Qt::Key_F, Qt::ControlModifier, ViewKey::None},
      {Qt::Key_Plus, Qt::AltModifier, ViewKey::None},
      {Qt::Key_G, {}, ViewKey::None},
      {Qt::Key_F5, {}, ViewKey::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewKeyFor(c.key, c.modifiers), c.expected) << c.key;
  }
}

TEST(ViewKeys, EachKeyMovesTheView) {
  // Fitted 400 x 300 on 400 x 300 pixels: visible 470.6 x 352.9 world units.
  const double visibleWidth = 400 / 0.85;
  const double visibleHeight = 300 / 0.85;
  const struct {
    ViewKey key;
    double dx, dy, widthFactor;
    bool saves;
  } cases[] = {
      {ViewKey::ZoomIn, 0, 0, 0.5, true},
      {ViewKey::ZoomOut, 0, 0, 2, true},
      {ViewKey::PanLeft, -visibleWidth / 10, 0, 1, false},
      {ViewKey::PanRight, visibleWidth / 10, 0, 1, false},
      {ViewKey::PanUp, 0, visibleHeight / 10, 1, false},
      {ViewKey::PanDown, 0, -visibleHeight / 10, 1, false},
  };
  for (const auto& c : cases) {
    ViewState view = Fitted();
    view.PrevFitWidth = 7;
    ASSERT_EQ(ApplyViewKey(view, c.key, kWidth, kHeight), Redraw::Culled);
    EXPECT_NEAR(static_cast<double>(view.ViewCenter.x), 200 + c.dx, 1e-9) << static_cast<int>(c.key);
    EXPECT_NEAR(static_cast<double>(view.ViewCenter.y), 150 + c.dy, 1e-9) << static_cast<int>(c.key);
    EXPECT_EQ(view.FitWidth, 400 * c.widthFactor) << static_cast<int>(c.key);
    EXPECT_EQ(view.PrevFitWidth, c.saves ? 400 : 7) << static_cast<int>(c.key);
  }
  // Whole drawing and the view before, as the gestures do them.
  ViewState view = Fitted();
  ApplyViewKey(view, ViewKey::ZoomIn, kWidth, kHeight);
  ApplyViewKey(view, ViewKey::PanRight, kWidth, kHeight);
  EXPECT_EQ(ApplyViewKey(view, ViewKey::PreviousView, kWidth, kHeight), Redraw::Culled);
  EXPECT_EQ(view.FitWidth, 400);
  ApplyViewKey(view, ViewKey::ZoomIn, kWidth, kHeight);
  ApplyViewKey(view, ViewKey::PanUp, kWidth, kHeight);
  EXPECT_EQ(ApplyViewKey(view, ViewKey::WholeDrawing, kWidth, kHeight), Redraw::DrawAll);
  EXPECT_EQ(view.FitWidth, 400);
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{200, 150, 0}));
  EXPECT_EQ(view.PrevFitWidth, 200);
  EXPECT_EQ(ApplyViewKey(view, ViewKey::None, kWidth, kHeight), std::nullopt);
  // At the limit a zoom key does nothing and says so.
  for (int i = 0; i < 6; ++i) ApplyViewKey(view, ViewKey::ZoomOut, kWidth, kHeight);
  const ViewState atLimit = view;
  EXPECT_EQ(ApplyViewKey(view, ViewKey::ZoomOut, kWidth, kHeight), std::nullopt);
  EXPECT_EQ(view.FitWidth, atLimit.FitWidth);
  EXPECT_EQ(view.PrevFitWidth, atLimit.PrevFitWidth);
}

}  // namespace
