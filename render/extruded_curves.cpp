#include "render/extruded_curves.h"

#include "render/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr real80 kCoarsestStep = 10 * kDegreesToRadians;
constexpr real80 kFinestStep = 1 * kDegreesToRadians;
// Chords beyond 10-degree steps that one drawing may add: a few times what
// its figures could hold anyway, never an unbounded amount.
constexpr real80 kExtraChords = 2'000'000;
// A view of the whole drawing this many pixels across shows no chord.
constexpr real80 kPixelsAcross = 4096;
// More chords than this for one curve means its angles are garbage.
constexpr real80 kMostChords = 36000;

// The world angle of the plane's x axis, seen from above.
real80 XAxisAngle(const TAcadPoint& extrusion) {
  const TAcadPoint origin = OcsToWcs({0, 0, 0}, extrusion);
  const TAcadPoint x = OcsToWcs({1, 0, 0}, extrusion);
  return std::atan2(x.y - origin.y, x.x - origin.x);
}

struct Box {
  real80 minX = INFINITY;
  real80 minY = INFINITY;
  real80 maxX = -INFINITY;
  real80 maxY = -INFINITY;
  void add(real80 x, real80 y, real80 reach = 0) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(reach)) return;
    minX = std::min(minX, x - reach);
    minY = std::min(minY, y - reach);
    maxX = std::max(maxX, x + reach);
    maxY = std::max(maxY, y + reach);
  }
  real80 size() const { return std::max(maxX - minX, maxY - minY); }
};

}  // namespace

bool FacesStraightDown(const TAcadPoint& extrusion) {
  const real80 down = -extrusion.z;
  return down > 0 && std::isfinite(down) && std::fabs(extrusion.x) <= down * 1e-12L &&
         std::fabs(extrusion.y) <= down * 1e-12L;
}

// A point at angle θ of the plane lies at φ − θ in the world (φ the angle of
// the plane's x axis), so the arc from st to ed runs from φ − ed to φ − st.
void TurnOver(TArcBlk& arc) {
  const real80 phi = XAxisAngle(arc.code210) * kRadiansToDegrees;
  const double start = arc.st;
  arc.center = OcsToWcs(arc.center, arc.code210);
  arc.st = static_cast<double>(phi - arc.ed);
  arc.ed = static_cast<double>(phi - start);
  arc.code210 = kExtrusionUp;
  // Seen from behind, the arc runs the other way: its pattern starts at what
  // is now its end.
  arc.ltReverse = !arc.ltReverse;
}

void TurnOver(TCircleBlk& circle) {
  circle.center = OcsToWcs(circle.center, circle.code210);
  circle.code210 = kExtrusionUp;
}

ChordSteps::ChordSteps(const DrawingModel& m) : budget_(kExtraChords) {
  Box box;
  for (const TAcadLineBlk& line : m.EntLineAry) {
    box.add(line.st.x, line.st.y);
    box.add(line.ed.x, line.ed.y);
  }
  const auto addCurve = [&box](const TAcadPoint& centre, const TAcadPoint& extrusion, double radius) {
    const TAcadPoint c = IsExtruded(extrusion) ? OcsToWcs(centre, extrusion) : centre;
    box.add(c.x, c.y, std::fabs(radius));
  };
  for (const TCircleBlk& circle : m.EntCircleAry) addCurve(circle.center, circle.code210, circle.hankei);
  for (const TArcBlk& arc : m.EntArcAry) addCurve(arc.center, arc.code210, arc.hankei);
  for (const TTextBlk& text : m.EntTextAry) box.add(text.pt10.x, text.pt10.y);
  for (const TInsertBlk& insert : m.EntInsertAry) box.add(insert.base.x, insert.base.y);
  const real80 size = box.size();
  if (size > 0 && std::isfinite(size)) tolerance_ = size / kPixelsAcross;
}

int ChordSteps::chords(long double sweep, long double radius) {
  if (!(sweep >= 0) || !std::isfinite(sweep) || !std::isfinite(radius)) return 0;
  const real80 coarse = std::ceil(sweep / kCoarsestStep);
  if (coarse > kMostChords) return 0;
  radius = std::fabs(radius);
  real80 step = kCoarsestStep;
  // A curve alone in its drawing is measured against itself.
  const real80 tolerance = tolerance_ > 0 ? tolerance_ : 2 * radius / kPixelsAcross;
  if (radius > tolerance && tolerance > 0) {
    step = std::clamp(2 * std::acos(1 - tolerance / radius), kFinestStep, kCoarsestStep);
  }
  real80 n = std::max<real80>(1, std::ceil(sweep / step - 1e-9L));
  if (n > coarse) {
    if (n - coarse > budget_) {
      n = std::max<real80>(1, coarse);
    } else {
      budget_ -= n - coarse;
    }
  }
  return static_cast<int>(n);
}
