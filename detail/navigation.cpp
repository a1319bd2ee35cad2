/*
 * Turns mouse actions on the detail view into changes of the ViewState, and that state into status
 * texts. On a release, DecideGesture chooses from the pixel movement and ApplyGesture acts on the
 * matching world points; wheel turns are counted by WheelNotches and applied by WheelZoom. The
 * zooms save the view before changing it, which is what PreviousView returns to, while panning and
 * re-centring leave the saved view alone.
 */
#include "detail/navigation.h"

#include "detail/zoom_limits.h"

#include <cmath>

namespace {

constexpr int kDragThreshold = 11;  // pixels, in each direction

// The move read-outs scale without the sign test of the fit rule.
double MoveScale(const ViewState& view, int width, int height) {
  // The side needing more world units per pixel decides, so the whole fitted area shows. A 200 x
  // 100 view on 400 x 400 pixels has 0.5 against 1, so the width gives 200 / 400 = 0.5, then
  // divided by the zoom factor.
  const double scale = view.FitHeight / view.FitWidth > static_cast<double>(height) / width
                           ? view.FitHeight / height
                           : view.FitWidth / width;
  return scale / view.ZoomFactor;
}

}  // namespace

ReleaseGesture DecideGesture(DragButton button, QPoint dragStart, QPoint release) {
  if (button == DragButton::Middle) return ReleaseGesture::Pan;
  // Pixel y grows downward: a drag from (100,100) to (150,140) goes right and down and is a window
  // zoom, while 50 across and only 10 down falls through to Recentre.
  const int dx = release.x() - dragStart.x();
  const int dy = release.y() - dragStart.y();
  if (dx >= kDragThreshold && dy >= kDragThreshold) return ReleaseGesture::WindowZoom;
  if (dx >= kDragThreshold && -dy >= kDragThreshold) return ReleaseGesture::WholeDrawing;
  if (-dx >= kDragThreshold && -dy >= kDragThreshold) return ReleaseGesture::ZoomOut;
  if (-dx >= kDragThreshold && dy >= kDragThreshold) return ReleaseGesture::PreviousView;
  return ReleaseGesture::Recentre;
}

Redraw ApplyGesture(ViewState& view, ReleaseGesture gesture, const TAcadPoint& a, const TAcadPoint& b, int width,
                    int height) {
  switch (gesture) {
    case ReleaseGesture::Pan:
      // The centre moves against the drag, so the world point pressed ends up under the cursor.
      view.ViewCenter = {view.ViewCenter.x + a.x - b.x, view.ViewCenter.y + a.y - b.y, view.ViewCenter.z};
      return Redraw::Culled;
    case ReleaseGesture::WindowZoom:
      SaveView(view);
      view.ViewCenter = {(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
      // Both sizes come out positive because this gesture runs right and down while world y grows
      // upward: a = (10,50) and b = (30,40) give 20 x 10.
      view.FitWidth = static_cast<double>(b.x - a.x);
      view.FitHeight = static_cast<double>(a.y - b.y);
      LimitWindowZoom(view, width, height);
      return Redraw::Culled;
    case ReleaseGesture::WholeDrawing:
      SaveView(view);
      ZoomToExtents(view);
      return Redraw::DrawAll;
    case ReleaseGesture::ZoomOut:
      // Tested before SaveView, so a refused step does not overwrite the saved view.
      if (!ZoomStepAllowed(view, 2, width, height)) return Redraw::Culled;
      SaveView(view);
      view.FitWidth *= 2;
      view.FitHeight *= 2;
      return Redraw::Culled;
    case ReleaseGesture::PreviousView:
      // The saved view stays: repeating the gesture shows it again.
      view.ViewCenter = view.PrevViewCenter;
      view.FitWidth = view.PrevFitWidth;
      view.FitHeight = view.PrevFitHeight;
      return Redraw::Culled;
    case ReleaseGesture::Recentre:
      // Press and release nearly coincide for a plain click, so their midpoint is the point
      // clicked.
      view.ViewCenter = {(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
      return Redraw::Culled;
  }
  return Redraw::Culled;
}

// Does not test the zoom limits itself; ApplyViewKey asks ZoomStepAllowed before calling it.
void WheelZoom(ViewState& view, const TAcadPoint& m, double k) {
  SaveView(view);
  view.FitWidth *= k;
  view.FitHeight *= k;
  // With the centre at x = 0, m at 10 and k = 0.5 the centre becomes 5: the offset of m halves
  // along with the width, so m keeps its pixel.
  view.ViewCenter = {m.x - (m.x - view.ViewCenter.x) * k, m.y - (m.y - view.ViewCenter.y) * k, view.ViewCenter.z};
}

int WheelNotches::take(int angleDelta) {
  constexpr int kNotch = 120;
  pending_ += angleDelta;
  // Three turns of 50 return 0, 0 and 1 and leave 30 pending; a single -150 returns -1 and leaves
  // -30.
  const int notches = pending_ / kNotch;  // toward zero: what is left keeps its sign
  pending_ -= notches * kNotch;
  return notches;
}

TAcadPoint PanPreviewCentre(const ViewState& view, const TAcadPoint& pressWorld, const TAcadPoint& nowWorld) {
  return {view.ViewCenter.x + pressWorld.x - nowWorld.x, view.ViewCenter.y + pressWorld.y - nowWorld.y,
          view.ViewCenter.z};
}

TAcadPoint DetailPixelToWorld(const ViewState& view, QPoint pixel, int width, int height) {
  return PixelToWorld(view.ViewCenter, pixel, height, view.FitWidth, view.FitHeight, width, view.ZoomFactor);
}

QString VisibleSizeText(const ViewState& view, int width, int height) {
  // MoveScale divides by FitWidth, so this test must come first.
  if (view.FitWidth == 0) return QString();
  const double scale = MoveScale(view, width, height);
  return QString::asprintf("W= %.2f , H= %.2f", width * scale, height * scale);
}

QString CursorText(const ViewState& view, QPoint pixel, int width, int height) {
  if (view.FitWidth == 0) return QString();
  const TAcadPoint world = DetailPixelToWorld(view, pixel, width, height);
  return QString::asprintf("X= %.2f , Y= %.2f", static_cast<double>(world.x), static_cast<double>(world.y));
}
