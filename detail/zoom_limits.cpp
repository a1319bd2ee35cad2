/*
 * Derives the allowed zoom range from the drawing's larger side and holds views to it. Zoom steps
 * are only tested against both ends, while a window zoom is corrected in place, and only at the
 * fine end.
 */
#include "detail/zoom_limits.h"

#include <algorithm>
#include <cmath>

ZoomRange ZoomRangeOf(const ViewState& view) {
  const double extent = std::max(static_cast<double>(view.ExtMax.x - view.ExtMin.x),
                                 static_cast<double>(view.ExtMax.y - view.ExtMin.y));
  // Written as a negation so that a NaN extent also yields the zero range, which callers read as
  // no limit.
  if (!(extent > 0) || !std::isfinite(extent)) return {};
  // An extent of 4000 gives 0.004 to 1000 units per pixel.
  return {extent * kFinestPixelShare, extent / kSmallestDrawingPixels};
}

double DetailScale(const ViewState& view, int width, int height) {
  return ViewScale(view.FitWidth, view.FitHeight, std::max(1, width), std::max(1, height), view.ZoomFactor);
}

bool ZoomStepAllowed(const ViewState& view, double k, int width, int height) {
  const ZoomRange range = ZoomRangeOf(view);
  if (range.coarsest <= 0) return true;
  const double now = DetailScale(view, width, height);
  const double next = now * k;
  if (!std::isfinite(next) || next <= 0) return false;
  // From beyond the coarse end, zooming in passes even if the step still lands outside.
  if (k < 1) return next >= range.finest || now > range.coarsest;
  if (k > 1) return next <= range.coarsest || now < range.finest;
  return true;
}

void LimitWindowZoom(ViewState& view, int width, int height) {
  const ZoomRange range = ZoomRangeOf(view);
  if (range.finest <= 0) return;
  const double now = DetailScale(view, width, height);
  if (now >= range.finest) return;
  // A zero-sized window has no shape to keep: it becomes the picture's shape.
  if (!(view.FitWidth > 0) || !(view.FitHeight > 0)) {
    view.FitWidth = std::max(1, width) * range.finest * view.ZoomFactor;
    view.FitHeight = std::max(1, height) * range.finest * view.ZoomFactor;
    return;
  }
  // One factor for both sides keeps the window's shape: 0.001 against a finest 0.004 grows each
  // fourfold.
  const double grow = range.finest / now;
  view.FitWidth *= grow;
  view.FitHeight *= grow;
}
