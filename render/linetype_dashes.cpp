#include "render/linetype_dashes.h"

#include "render/draw_pass.h"
#include "render/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A pattern shorter than this many pixels on screen cannot show its gaps:
// the figure is painted solid, as CAD programs paint it.
constexpr double kFinestPatternPixels = 2;
// More dashes, gaps and dots than this on the part of one figure the canvas
// shows: the figure is painted solid, so that a redraw stays quick.
constexpr double kMostElements = 8000;
// The most chords one dash of an arc is painted with.
constexpr int kMostChordsPerDash = 256;

constexpr real80 kTwoPi = 2 * kPi;

// Whether a figure shows its pattern where `seen` of its length lies on the
// canvas: false when the pattern is too fine to show, or would put too many
// dashes there (the figure is painted solid then).
bool PatternFits(const TLinetype& linetype, double k, double pixel, real80 seen) {
  const real80 length = static_cast<real80>(linetype.length) * k;
  if (!(length > 0) || !std::isfinite(length) || length / pixel < kFinestPatternPixels) return false;
  return seen / length * static_cast<real80>(linetype.elements.size()) <= kMostElements;
}

// Calls dash(s0, s1) for the dashes of the pattern on [a, b] of a figure
// whose pattern starts `phase` before s = 0 (distances along the figure in
// world units); a dot, and a dash shorter than a pixel, is painted one
// pixel long. The pattern must fit (PatternFits) on b - a.
template <class Dash>
void ForEachDash(const TLinetype& linetype, double k, double phase, double pixel, real80 a, real80 b, Dash dash) {
  if (!(b >= a)) return;
  const real80 length = static_cast<real80>(linetype.length) * k;
  real80 offset = std::fmod(static_cast<real80>(phase), length);
  if (!std::isfinite(offset)) offset = 0;
  if (offset < 0) offset += length;
  // The cycle that holds a: whole cycles before it are skipped.
  real80 position = -offset + std::floor((a + offset) / length) * length;
  const qsizetype n = linetype.elements.size();
  // Each turn passes one element: a bound against rounding that stalls.
  const auto most = static_cast<qsizetype>((b - a) / length + 2) * n;
  for (qsizetype i = 0, turn = 0; position <= b && turn < most; ++turn, i = (i + 1) % n) {
    const real80 element = static_cast<real80>(linetype.elements[i]) * k;
    const real80 end = position + std::fabs(element);
    // A dash shorter than a pixel shows as a dot, as a dot does.
    if (element >= 0 && element < pixel) {
      if (position >= a) dash(position, position + pixel);
    } else if (element > 0 && end >= a) {
      dash(std::max(position, a), std::min(end, b));
    }
    position = end;
  }
}

// The part [lo, hi] of [0, 1] of the segment from p to p + d inside the box.
bool ClipSegment(const TAcadPoint& p, const TAcadPoint& d, const WorldBox& box, real80& lo, real80& hi) {
  lo = 0;
  hi = 1;
  const auto clip = [&](real80 q, real80 delta, real80 min, real80 max) {
    if (delta == 0) return q >= min && q <= max;
    real80 t0 = (min - q) / delta;
    real80 t1 = (max - q) / delta;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    return lo <= hi;
  };
  return clip(p.x, d.x, box.min.x, box.max.x) && clip(p.y, d.y, box.min.y, box.max.y);
}

void PaintPiece(Canvas& canvas, const DashPaint& paint, const TAcadPoint& from, const TAcadPoint& to) {
  PaintLine(canvas, paint.origin, from, paint.scale, to, 1, 1, 0, paint.colour, paint.penWidth, TPenStyle::Solid,
            paint.rows);
}

bool InsideBox(const TAcadPoint& p, const WorldBox& box) {
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

}  // namespace

void PatternRun::along(TAcadLineBlk& line) {
  if (!continuous_) return;
  line.ltPhase = static_cast<double>(distance_);
  distance_ += std::hypot(line.ed.x - line.st.x, line.ed.y - line.st.y);
}

void PatternRun::along(TArcBlk& arc) {
  if (!continuous_) return;
  arc.ltPhase = static_cast<double>(distance_);
  real80 sweep = static_cast<real80>(arc.ed) - arc.st;
  if (sweep < 0) sweep += 360;
  distance_ += std::fabs(static_cast<real80>(arc.hankei)) * sweep * kDegreesToRadians;
}

bool PatternIsDrawable(const TLinetype& linetype) {
  if (!(linetype.length > 0) || !std::isfinite(linetype.length)) return false;
  return std::any_of(linetype.elements.begin(), linetype.elements.end(), [](double e) { return e >= 0; });
}

WorldBox DashWindow(double halfWidth, double halfHeight, double scale, int penWidth) {
  const real80 margin = static_cast<real80>(std::max(penWidth, 1) + 2) * scale;
  const real80 w = halfWidth + margin;
  const real80 h = halfHeight + margin;
  return {{-w, -h, 0}, {w, h, 0}};
}

bool PaintDashedLine(Canvas& canvas, const DashPaint& paint, const TLinetype& linetype, double figureScale,
                     double phase, const TAcadPoint& from, const TAcadPoint& to) {
  const TAcadPoint d{to.x - from.x, to.y - from.y, to.z - from.z};
  const real80 length = std::hypot(d.x, d.y);
  if (!(length > 0) || !std::isfinite(length)) return false;
  real80 lo = 0;
  real80 hi = 1;
  const double k = figureScale * paint.drawingScale;
  if (!ClipSegment(from, d, paint.window, lo, hi)) return true;  // off the canvas: nothing to paint
  if (!PatternFits(linetype, k, paint.scale, (hi - lo) * length)) return false;
  const auto at = [&](real80 s) {
    const real80 t = s / length;
    return TAcadPoint{from.x + d.x * t, from.y + d.y * t, from.z + d.z * t};
  };
  ForEachDash(linetype, k, phase, paint.scale, lo * length, hi * length,
              [&](real80 s0, real80 s1) { PaintPiece(canvas, paint, at(s0), at(s1)); });
  return true;
}

bool PaintDashedArc(Canvas& canvas, const DashPaint& paint, const TLinetype& linetype, double figureScale,
                    double phase, bool reverse, const TAcadPoint& centre, real80 radius, real80 start, real80 end) {
  radius = std::fabs(radius);
  const real80 sweep = end - start;
  if (!(radius > 0) || !std::isfinite(radius) || !(sweep > 0) || !std::isfinite(sweep)) return false;
  const double k = figureScale * paint.drawingScale;
  const WorldBox& w = paint.window;
  // The angles under which the window lies, seen from the centre: all round
  // when the centre is inside it; none when the circle passes by it.
  const std::array<TAcadPoint, 4> corners{TAcadPoint{w.min.x, w.min.y, 0}, TAcadPoint{w.min.x, w.max.y, 0},
                                          TAcadPoint{w.max.x, w.max.y, 0}, TAcadPoint{w.max.x, w.min.y, 0}};
  real80 farthest = 0;
  for (const TAcadPoint& c : corners) farthest = std::max(farthest, std::hypot(c.x - centre.x, c.y - centre.y));
  const real80 nearX = std::clamp(centre.x, w.min.x, w.max.x);
  const real80 nearY = std::clamp(centre.y, w.min.y, w.max.y);
  const real80 nearest = std::hypot(nearX - centre.x, nearY - centre.y);
  const bool seen = radius >= nearest && radius <= farthest;
  // The visible stretches of the arc as angle ranges within [start, end].
  std::array<std::pair<real80, real80>, 2> ranges{};
  int count = 0;
  if (seen && InsideBox(centre, w)) {
    ranges[count++] = {start, end};
  } else if (seen) {
    const real80 middle = std::atan2((w.min.y + w.max.y) / 2 - centre.y, (w.min.x + w.max.x) / 2 - centre.x);
    real80 lo = 0;
    real80 hi = 0;
    for (const TAcadPoint& c : corners) {
      real80 delta = std::atan2(c.y - centre.y, c.x - centre.x) - middle;
      delta = std::remainder(delta, kTwoPi);
      lo = std::min(lo, delta);
      hi = std::max(hi, delta);
    }
    real80 from = middle + lo;
    const real80 width = hi - lo;
    from = start + std::fmod(std::fmod(from - start, kTwoPi) + kTwoPi, kTwoPi);  // in [start, start + 2π)
    if (from <= end) ranges[count++] = {from, std::min(from + width, end)};
    if (from + width - kTwoPi >= start) ranges[count++] = {start, std::min(from + width - kTwoPi, end)};
  }
  // Arc length s from the pattern's start, and back.
  const auto angleAt = [&](real80 s) { return reverse ? end - s / radius : start + s / radius; };
  const auto lengthAt = [&](real80 angle) { return reverse ? (end - angle) * radius : (angle - start) * radius; };
  const real80 pixelRadius = radius / paint.scale;
  // Chords no farther than a third of a pixel from the arc.
  const real80 step = pixelRadius > 0.34L ? 2 * std::acos(1 - 1 / (3 * pixelRadius)) : kPi / 2;
  const auto paintDash = [&](real80 s0, real80 s1) {
    const real80 a0 = angleAt(s0);
    const real80 a1 = angleAt(s1);
    const int pieces = static_cast<int>(std::clamp<real80>(std::ceil(std::fabs(a1 - a0) / step), 1, kMostChordsPerDash));
    TAcadPoint previous = PolarPoint(centre, a0, radius);
    for (int i = 1; i <= pieces; ++i) {
      const TAcadPoint next = PolarPoint(centre, a0 + (a1 - a0) * i / pieces, radius);
      PaintPiece(canvas, paint, previous, next);
      previous = next;
    }
  };
  // The test for a pattern too fine or too dense looks at what is seen.
  real80 seenLength = 0;
  for (int i = 0; i < count; ++i) seenLength += (ranges[i].second - ranges[i].first) * radius;
  if (!PatternFits(linetype, k, paint.scale, seenLength)) return false;
  for (int i = 0; i < count; ++i) {
    real80 s0 = lengthAt(ranges[i].first);
    real80 s1 = lengthAt(ranges[i].second);
    if (s0 > s1) std::swap(s0, s1);
    ForEachDash(linetype, k, phase, paint.scale, s0, s1, paintDash);
  }
  return true;
}
