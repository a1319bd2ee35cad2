/*
 * Converts between world and pixel coordinates and finds the world box that a drawing's visible
 * records occupy. ComputeExtents feeds the records to an ExtentsBuilder, whose add overloads skip
 * hidden ones, measure the rest and merge each box through take. Text goes in last, since it
 * counts only while no geometry has been added. ZoomToExtents turns stored extents into a centre
 * and fit size, from which ViewScale derives the world units per pixel that both coordinate
 * conversions use.
 */
#include "render/view.h"

#include "render/colours.h"
#include "render/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixel coordinates stay well inside what 32-bit canvases take.
constexpr real80 kPixelLimit = 1 << 29;


void Merge(WorldBox& box, const WorldBox& other) {
  box.min.x = std::min(box.min.x, other.min.x);
  box.min.y = std::min(box.min.y, other.min.y);
  box.max.x = std::max(box.max.x, other.max.x);
  box.max.y = std::max(box.max.y, other.max.y);
}

// Both group codes must be zero: 60 marks an invisible record and 67 one in paper space.
template <class Record>
bool IsDrawn(const LayerLookup& layers, const Record& r) {
  return r.code60 == 0 && r.code67 == 0 && layers.visible(r.layer);
}

}  // namespace

int RoundToPixel(real80 value) {
  // NaN passes through a clamp unchanged and has no defined integer result, so it is caught first.
  // Infinities end at the pixel limit.
  if (std::isnan(value)) return 0;
  // lrint rounds half to even and converts in one step.
  return static_cast<int>(std::lrint(std::clamp(value, -kPixelLimit, kPixelLimit)));
}

// Unlike a coordinate, an infinite size becomes 0 rather than the limit, so PaintText drops such a
// text instead of asking for a gigantic font.
int RoundSizeToPixels(real80 value) { return std::isfinite(value) ? RoundToPixel(value) : 0; }

// The axis needing more world units per pixel decides, so the whole fit area shows. Fitting 200 by
// 100 into 800 by 600 compares 0.5 with 0.75 and takes 200 / 800 = 0.25; zoom 2 halves that to
// 0.125. Without two positive fit sizes the scale is 1 / zoom. Width, height and zoom must not be
// zero.
double ViewScale(double fitWidth, double fitHeight, int width, int height, double zoom) {
  double scale = 1;
  if (fitWidth > 0 && fitHeight > 0) {
    const double canvasRatio = static_cast<double>(height) / width;
    scale = fitHeight / fitWidth > canvasRatio ? fitHeight / height : fitWidth / width;
  }
  return scale / zoom;
}

// World y grows upward and pixel rows downward, hence the minus. The offset is rounded before the
// origin is added, so moving the origin shifts every point by the same whole pixels.
QPoint WorldToPixel(const TAcadPoint& p, const QPoint& origin, double scale) {
  return {origin.x() + RoundToPixel(p.x / scale), origin.y() + RoundToPixel(-p.y / scale)};
}

TAcadPoint PixelToWorld(const TAcadPoint& centre, const QPoint& pixel, int height, double fitWidth,
                        double fitHeight, int width, double zoom) {
  if (fitWidth <= 0 && fitHeight <= 0) return {};
  const double scale = ViewScale(fitWidth, fitHeight, width, height, zoom);
  return {centre.x + static_cast<real80>(pixel.x() - width / 2) * scale,
          centre.y + static_cast<real80>(height - pixel.y() - height / 2) * scale, 0};
}

WorldBox LineBox(const TAcadPoint& start, const TAcadPoint& end) {
  return {{std::min(start.x, end.x), std::min(start.y, end.y), 0},
          {std::max(start.x, end.x), std::max(start.y, end.y), 0}};
}

WorldBox CircleBox(const TAcadPoint& c, real80 r) { return {{c.x - r, c.y - r, 0}, {c.x + r, c.y + r, 0}}; }

// Angles are radians within one turn. The box starts from the two end points and is pushed out to
// the full radius on each side whose axis direction the arc crosses: 45 to 135 degrees crosses 90,
// so only the top moves.
WorldBox ArcBox(const TAcadPoint& c, real80 r, real80 a0, real80 a1) {
  constexpr double kHalfPi = M_PI / 2;
  constexpr double kPiDouble = M_PI;
  constexpr double kThreeHalvesPi = 3 * M_PI / 2;
  constexpr double kTwoPi = 2 * M_PI;
  WorldBox box = LineBox(PolarPoint(c, a0, r), PolarPoint(c, a1, r));
  if (a0 < a1) {
    if (a0 == 0 || a1 == kTwoPi) box.max.x = c.x + r;
    if (a0 <= kHalfPi && a1 >= kHalfPi) box.max.y = c.y + r;
    if (a0 <= kPiDouble && a1 >= kPiDouble) box.min.x = c.x - r;
    if (a0 <= kThreeHalvesPi && a1 >= kThreeHalvesPi) box.min.y = c.y - r;
    return box;
  }
  // Here the arc passes through angle 0, so the right side is always reached. From 350 to 10
  // degrees no other side is; equal angles satisfy every test and give the full circle's box.
  box.max.x = c.x + r;
  if (a0 <= kHalfPi || a1 >= kHalfPi) box.max.y = c.y + r;
  if (a0 <= kPiDouble || a1 >= kPiDouble) box.min.x = c.x - r;
  if (a0 <= kThreeHalvesPi || a1 >= kThreeHalvesPi) box.min.y = c.y - r;
  return box;
}

void ExtentsBuilder::take(const WorldBox& box) {
  // A figure beyond what a double holds (huge placements of huge figures)
  // is no size a view can take: it leaves the extents alone rather than make
  // them infinite.
  for (const real80 v : {box.min.x, box.min.y, box.max.x, box.max.y}) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!(std::fabs(v) <= std::numeric_limits<double>::max())) return;
  }
  if (found_) {
    Merge(extents_, box);
  } else {
    extents_ = box;
    found_ = true;
  }
}

void ExtentsBuilder::add(const TAcadLineBlk& line) {
  if (line.construction || !IsDrawn(layers_, line)) return;
  take(LineBox(line.st, line.ed));
  foundGeometry_ = true;
}

WorldBox FillBox(const TFillBlk& fill) {
  WorldBox box;
  bool first = true;
  for (const TRings::Ring ring : fill.rings) {
    for (const TAcadPoint& p : ring) {
      if (first) {
        // Seeded from the first point, because growing a zero box would pull the world origin into
        // it.
        box = {p, p};
        first = false;
        continue;
      }
      box.min.x = std::min(box.min.x, p.x);
      box.min.y = std::min(box.min.y, p.y);
      box.max.x = std::max(box.max.x, p.x);
      box.max.y = std::max(box.max.y, p.y);
    }
  }
  return box;
}

void ExtentsBuilder::add(const TFillBlk& fill) {
  if (!IsDrawn(layers_, fill) || fill.rings.isEmpty()) return;
  take(FillBox(fill));
  foundGeometry_ = true;
}

void ExtentsBuilder::add(const TCircleBlk& circle) {
  if (!IsDrawn(layers_, circle)) return;
  take(CircleBox(circle.center, circle.hankei));
  foundGeometry_ = true;
}

void ExtentsBuilder::add(const TArcBlk& arc) {
  if (!IsDrawn(layers_, arc)) return;
  take(ArcBox(arc.center, arc.hankei, arc.st * kDegreesToRadians, arc.ed * kDegreesToRadians));
  foundGeometry_ = true;
}

void ExtentsBuilder::add(const TTextBlk& text) {
  if (foundGeometry_ || !IsDrawn(layers_, text)) return;
  take(TextBox(text));
}

WorldBox ExtentsBuilder::result() const {
  if (!found_) return {};
  WorldBox box = extents_;
  // Fill and text boxes carry the z of their points, which a flat view has no use for.
  box.min.z = 0;
  box.max.z = 0;
  return box;
}

WorldBox ComputeExtents(const DrawingModel& model) {
  const LayerLookup layers(model);
  ExtentsBuilder extents(layers);
  for (const TAcadLineBlk& line : model.EntLineAry) extents.add(line);
  for (const TCircleBlk& circle : model.EntCircleAry) extents.add(circle);
  for (const TArcBlk& arc : model.EntArcAry) extents.add(arc);
  for (const TFillBlk& fill : model.EntFillAry) extents.add(fill);
  for (const TTextBlk& text : model.EntTextAry) extents.add(text);
  return extents.result();
}

// Call this before changing the view, as it overwrites the previously saved one.
void SaveView(ViewState& view) {
  view.PrevViewCenter = view.ViewCenter;
  view.PrevFitWidth = view.FitWidth;
  view.PrevFitHeight = view.FitHeight;
}

void ZoomToExtents(ViewState& view) {
  view.FitWidth = static_cast<double>(view.ExtMax.x - view.ExtMin.x);
  view.FitHeight = static_cast<double>(view.ExtMax.y - view.ExtMin.y);
  view.ViewCenter = {(view.ExtMax.x + view.ExtMin.x) / 2, (view.ExtMax.y + view.ExtMin.y) / 2, 0};
}

// The first view with an equal name wins; -1 means there is none.
int ViewIndexOf(const DrawingModel& model, const QString& name) {
  for (qsizetype i = 0; i < model.ViewAry.size(); ++i) {
    if (model.ViewAry[i].name == name) return static_cast<int>(i);
  }
  return -1;
}
