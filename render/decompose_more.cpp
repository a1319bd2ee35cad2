/*
 * Turns endless lines and rays into ordinary line records by cutting each to a box larger than the
 * drawing. The box is built once, then each visible record is clipped to it in plan and gets its
 * pens here, because PrepareModel's own pen pass is already over.
 */
#include "render/decompose_more.h"

#include "model/array_growth.h"
#include "render/colours.h"
#include "render/piece_look.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The frame when the drawing has no extents: this far about the base points.
constexpr real80 kFrameWithoutExtents = 100;

// Clips base + t·direction, t from `lowest` on, to the frame (x and y only).
// False when it misses the frame.
bool ClipToFrame(const TXlineBlk& x, const WorldBox& frame, real80 lowest, TAcadPoint& from, TAcadPoint& to) {
  // The range low..high of t shrinks to what lies inside both axis bands. Base (0, 5) and
  // direction (1, 1) in a frame of x -10..20, y -10..14 give -10..20, then -15..9, so t runs
  // -10..9: from (-10, -5) to (9, 14).
  real80 low = lowest;
  real80 high = std::numeric_limits<real80>::infinity();
  const real80 base[2] = {x.base.x, x.base.y};
  const real80 step[2] = {x.direction.x, x.direction.y};
  const real80 min[2] = {frame.min.x, frame.min.y};
  const real80 max[2] = {frame.max.x, frame.max.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (step[axis] == 0) {
      if (base[axis] < min[axis] || base[axis] > max[axis]) return false;
      continue;
    }
    real80 a = (min[axis] - base[axis]) / step[axis];
    real80 b = (max[axis] - base[axis]) / step[axis];
    if (a > b) std::swap(a, b);
    low = std::max(low, a);
    high = std::min(high, b);
  }
  // Also refuses a line that only touches a corner, and a ray whose base has the frame wholly
  // behind it.
  if (!(low < high)) return false;
  from = TAcadPoint{x.base.x + low * step[0], x.base.y + low * step[1], x.base.z};
  to = TAcadPoint{x.base.x + high * step[0], x.base.y + high * step[1], x.base.z};
  return true;
}

WorldBox Frame(const DrawingModel& m, const WorldBox& extents) {
  WorldBox box = extents;
  real80 size = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  if (!(size > 0)) {
    bool first = true;
    for (const TXlineBlk& x : m.EntXlineAry) {
      if (first) box = WorldBox{x.base, x.base};
      first = false;
      box.min.x = std::min(box.min.x, x.base.x);
      box.min.y = std::min(box.min.y, x.base.y);
      box.max.x = std::max(box.max.x, x.base.x);
      box.max.y = std::max(box.max.y, x.base.y);
    }
    size = std::max<real80>(kFrameWithoutExtents, std::max(box.max.x - box.min.x, box.max.y - box.min.y));
  }
  // The larger side is added all round: extents 0..10 by 0..4 become -10..20 by -10..14.
  box.min.x -= size;
  box.min.y -= size;
  box.max.x += size;
  box.max.y += size;
  return box;
}

}  // namespace

void AddConstructionLines(DrawingModel& m, const WorldBox& extents, LayerLookup& layers) {
  const WorldBox frame = Frame(m, extents);
  for (const TXlineBlk& x : m.EntXlineAry) {
    if (x.code60 != 0) continue;
    const real80 length = std::hypot(x.direction.x, x.direction.y);
    // ClipToFrame needs this: with both steps zero its range would stay infinite.
    if (!std::isfinite(static_cast<double>(length)) || length < 1e-12L) continue;  // seen end on: no line
    TAcadPoint from;
    TAcadPoint to;
    if (!ClipToFrame(x, frame, x.ray ? 0 : -std::numeric_limits<real80>::infinity(), from, to)) continue;
    TAcadLineBlk& line = AppendRecord(m.EntLineAry);
    TakeLookOf(x, line);
    line.st = from;
    line.ed = to;
    line.construction = true;
    ResolveRecordPens(line, layers);
  }
  m.EntXlineAry.clear();
}
