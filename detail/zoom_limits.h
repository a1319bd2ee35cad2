#pragma once

#include "render/view.h"

// How far the detail view zooms: in until one pixel covers about a millionth
// of the drawing's extent, out until the whole drawing would shrink to a few
// pixels. Beyond either end the picture says nothing and the read-outs stop
// making sense (or overflow).
inline constexpr double kFinestPixelShare = 1e-6;
inline constexpr double kSmallestDrawingPixels = 4;

// World units per pixel the view may show: from `finest` to `coarsest`.
// Both are 0 when the drawing has no extent; then nothing limits zooming.
struct ZoomRange {
  double finest = 0;
  double coarsest = 0;
};
ZoomRange ZoomRangeOf(const ViewState& view);

// World units per pixel of the view on a picture of width x height.
double DetailScale(const ViewState& view, int width, int height);

// Whether zooming by k (below 1 in, above 1 out) stays in the range. A step
// back toward the range is always allowed, so a view that ended outside it
// (a smaller window, another drawing) is never stuck.
bool ZoomStepAllowed(const ViewState& view, double k, int width, int height);

// A window zoom finer than the range allows is widened about its centre to
// the finest view.
void LimitWindowZoom(ViewState& view, int width, int height);
