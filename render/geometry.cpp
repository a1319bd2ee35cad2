/*
 * Works out directions, offsets, crossings, arcs from bulges, mirrored arcs and changes of frame
 * for model points. Nothing is kept between calls; results come back by value or through reference
 * parameters. BulgeToArc takes its angles from SegmentAngle and places the centre with PolarPoint,
 * while OcsToWcs builds its axes from CrossProduct and NormalizeVector. SegmentAngle and
 * RotatePoint share one quadrant rule that divides by dx, so both deal with dx = 0 before calling
 * it.
 */
#include "render/geometry.h"

#include "model/extended_math.h"

#include <cmath>

namespace {

// SegmentAngle returns these same constants for axis directions and PolarPoint tests for them with
// ==, so both have to keep using one set of values.
constexpr real80 kHalfPi = kPi / 2;
constexpr real80 kThreeHalvesPi = 3 * kPi / 2;
constexpr real80 kTwoPi = 2 * kPi;

// The quadrant rule shared by SegmentAngle and RotatePoint.
real80 AngleInQuadrant(real80 dx, real80 dy) {
  // The quotient loses the separate signs, so only the acute angle is taken from it and the signs
  // pick the quadrant: (-1, 1) gives π/4, then π - π/4 = 3π/4.
  const real80 r = std::fabs(ArcTan80(dy / dx));
  if (dx >= 0 && dy >= 0) return r;
  if (dx < 0 && dy >= 0) return kPi - r;
  if (dx < 0 && dy < 0) return kPi + r;
  return kTwoPi - r;
}

// Subtracts 2π while the angle exceeds it. Angles far out of range are
// brought near first, so that no value can keep the loop going.
real80 ReduceAngle(real80 angle) {
  // Infinity less 2π is still infinity and would loop forever.
  if (!std::isfinite(angle)) return angle;
  // Adding 2π back keeps the result of plain repeated subtraction: an exact multiple ends at 2π,
  // not at 0.
  if (angle > 1000 * kTwoPi) angle = std::fmod(angle, kTwoPi) + kTwoPi;
  while (angle > kTwoPi) angle -= kTwoPi;
  return angle;
}

}  // namespace

TAcadPoint MakePoint(real80 x, real80 y, real80 z) { return TAcadPoint{x, y, z}; }

TAcadPoint PolarPoint(const TAcadPoint& p, real80 angle, real80 distance) {
  // On the axes the other coordinate is kept exactly; a computed sine or cosine would leave a tiny
  // remainder there. A negative distance steps the opposite way, which BulgeToArc relies on.
  if (angle == 0) return {p.x + distance, p.y, p.z};
  if (angle == kHalfPi) return {p.x, p.y + distance, p.z};
  if (angle == kPi) return {p.x - distance, p.y, p.z};
  if (angle == kThreeHalvesPi) return {p.x, p.y - distance, p.z};
  real80 sine = 0;
  real80 cosine = 0;
  SinCos80(angle, sine, cosine);
  return {p.x + distance * cosine, p.y + distance * sine, p.z};
}

// Measures in plan: z plays no part.
real80 PointDistance(const TAcadPoint& a, const TAcadPoint& b) {
  const real80 dy = a.y - b.y;
  const real80 dx = a.x - b.x;
  return std::sqrt(dy * dy + dx * dx);
}

real80 SegmentAngle(const TAcadPoint& from, const TAcadPoint& to) {
  const real80 dx = to.x - from.x;
  const real80 dy = to.y - from.y;
  // Two coinciding points also end here and give 3π/2.
  if (std::fabs(dx) < kCoordinateTolerance) return to.y > from.y ? kHalfPi : kThreeHalvesPi;
  if (std::fabs(dy) < kCoordinateTolerance) return to.x > from.x ? 0 : kPi;
  return AngleInQuadrant(dx, dy);
}

bool SegmentIntersection(const TAcadPoint& p1, const TAcadPoint& p2, const TAcadPoint& p3,
                         const TAcadPoint& p4, IntersectionRange range, TAcadPoint& out) {
  const real80 ax = p2.x - p1.x;
  const real80 ay = p2.y - p1.y;
  const real80 bx = p4.x - p3.x;
  const real80 by = p4.y - p3.y;
  // Cross product of the two directions, zero when they are parallel. It grows with both lengths,
  // and so does its margin over the fixed tolerance.
  const real80 den = bx * ay - ax * by;
  if (std::fabs(den) <= kParallelTolerance) return false;
  // t is the share of the way along p1p2, s along p3p4. For (0,0)-(2,2) and (0,2)-(2,0), den is 8
  // and both come to 4/8, so the crossing is (1,1).
  const real80 t = ((p3.y - p1.y) * bx - (p3.x - p1.x) * by) / den;
  const real80 s = ((p3.y - p1.y) * ax - (p3.x - p1.x) * ay) / den;
  // The lower bound leaves out a crossing at the very start of either segment.
  const bool onBoth = s >= kParallelTolerance && s <= 1 && t >= kParallelTolerance && t <= 1;
  if (range == IntersectionRange::OnSegments && !onBoth) return false;
  // The height is p1's; the second line may pass at another z.
  out = {p1.x + t * ax, p1.y + t * ay, p1.z};
  return true;
}

BulgeArc BulgeToArc(const TAcadPoint& p1, const TAcadPoint& p2, double bulge) {
  // The bulge is the tangent of a quarter of the arc's angle. Bulge 1 gives theta = π, a half
  // circle: r is half the chord, turn is 0 and the centre falls on the chord's middle. A zero
  // bulge would divide by sin 0.
  const double theta = static_cast<double>(4 * ArcTan80(bulge));
  const double half = static_cast<double>(PointDistance(p1, p2) / 2);
  const double r = static_cast<double>(half / Sin80(static_cast<real80>(theta) / 2));
  const double turn = static_cast<double>(kHalfPi - static_cast<real80>(theta) / 2);
  BulgeArc arc;
  arc.radius = std::fabs(r);
  // r keeps its sign: the centre lies left of p1->p2 for a positive bulge.
  arc.centre = PolarPoint(p1, SegmentAngle(p1, p2) + turn, r);
  // A negative bulge runs clockwise from p1 to p2, so the ends swap to keep the arc
  // counter-clockwise. The start may lie above the end: (0,0) to (2,0) with bulge 1 gives π to 0.
  if (bulge >= 0) {
    arc.start = SegmentAngle(arc.centre, p1);
    arc.end = SegmentAngle(arc.centre, p2);
  } else {
    arc.start = SegmentAngle(arc.centre, p2);
    arc.end = SegmentAngle(arc.centre, p1);
  }
  return arc;
}

TAcadPoint RelativePoint(const TAcadPoint& p, const TAcadPoint& origin) {
  return {p.x - origin.x, p.y - origin.y, p.z};
}

TAcadPoint RotatePoint(const TAcadPoint& p, real80 angle) {
  if (angle == 0) return p;
  const double x = static_cast<double>(p.x);
  const double y = static_cast<double>(p.y);
  const double rho = std::sqrt(x * x + y * y);
  real80 phi = 0;
  // The origin has x = 0 too; whatever angle it is given, rho = 0 brings it back to the origin.
  if (x != 0) {
    phi = AngleInQuadrant(x, y);
  } else {
    phi = y < 0 ? kThreeHalvesPi : kHalfPi;
  }
  real80 sine = 0;
  real80 cosine = 0;
  SinCos80(phi + angle, sine, cosine);
  return {rho * cosine, rho * sine, p.z};
}

void MirrorArcAnglesX(real80& start, real80& end) {
  // Negating x turns an angle a into π - a and reverses the sweep, so the old end becomes the new
  // start: 0 to π/2 becomes π/2 to π. Both values are worked out before either reference is
  // written.
  const real80 newStart = ReduceAngle(3 * kPi - end);
  const real80 newEnd = ReduceAngle(3 * kPi - start);
  start = newStart;
  end = newEnd;
}

void MirrorArcAnglesY(real80& start, real80& end) {
  // Negating y turns a into 2π - a; nothing is reduced here, so a start of 0 gives an end of 2π.
  const real80 newStart = kTwoPi - end;
  const real80 newEnd = kTwoPi - start;
  start = newStart;
  end = newEnd;
}

bool PointsEqual(const TAcadPoint& a, const TAcadPoint& b, real80 tolerance) {
  // Strictly less than: with a tolerance of 0 even identical points do not compare equal.
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
         std::fabs(a.z - b.z) < tolerance;
}

TAcadPoint CrossProduct(const TAcadPoint& a, const TAcadPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TAcadPoint NormalizeVector(const TAcadPoint& v) {
  const double length = static_cast<double>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
  if (length == 0) return v;
  return {v.x / length, v.y / length, v.z / length};
}

TAcadPoint OcsToWcs(const TAcadPoint& p, const TAcadPoint& n) {
  constexpr real80 kArbitraryAxisLimit = 1.0L / 64;
  // Near the z axis, world z crossed with n would almost vanish, so world y takes its place. For n
  // = (0,0,-1) the axes become (-1,0,0) and (0,1,0), and (x, y, z) maps to (-x, y, -z).
  const TAcadPoint w = (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
                           ? TAcadPoint{0, 1, 0}
                           : TAcadPoint{0, 0, 1};
  const TAcadPoint ax = NormalizeVector(CrossProduct(w, n));
  const TAcadPoint ay = NormalizeVector(CrossProduct(n, ax));
  return {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
          p.x * ax.z + p.y * ay.z + p.z * n.z};
}

TAcadPoint FrameToWorld(const TAcadPoint& q, const TAcadPoint& o, const TAcadPoint& u,
                        const TAcadPoint& n, const TAcadPoint& v) {
  // q.y runs along v and q.z along n, although n comes before v in the parameters. The axes are
  // used as given, so their lengths scale the result.
  return {o.x + q.x * u.x + q.y * v.x + q.z * n.x, o.y + q.x * u.y + q.y * v.y + q.z * n.y,
          o.z + q.x * u.z + q.y * v.z + q.z * n.z};
}

bool IsExtruded(const TAcadPoint& extrusion) {
  if (extrusion.x == 0 && extrusion.y == 0 && extrusion.z == 1) return false;  // nearly always
  return !PointsEqual(extrusion, kExtrusionUp, kCoordinateTolerance);
}
