/*
 * Measures a drawing under the cursor: finds the point or figure a click means, the area and
 * perimeter of a closed outline, and the captions that show such results. Lines, circles and arcs
 * are first reduced to one plane Shape, so snapping, picking and outline walking share the same
 * geometry and the same test for what is drawn. Candidates come from a window query that uses a
 * box index where it can and tests boxes directly otherwise. The exact distance checks then follow
 * in the callers, because that query may return figures that lie outside their reach. No state is
 * kept between calls.
 */
#include "detail/measure_snaps.h"

#include "render/box_index.h"
#include "render/colours.h"
#include "render/geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr real80 kFullTurn = 2 * kPi;
// Near figures paired for their crossings: enough for any real cursor's
// neighbourhood, and a bound on the pairs a dense spot costs.
constexpr std::size_t kMostPairedFigures = 200;

// Both codes must be zero and the layer visible. ShapeOf applies this to each kind of record, so a
// figure that is not drawn can neither be snapped to nor carry an outline on.
template <class Record>
bool Drawn(const DrawingModel& model, const Record& record) {
  return record.code60 == 0 && record.code67 == 0 && LayerVisibleAt(model, record.layindex);
}

// Looks at x and y alone; the measuring here is done in the plane, and z plays no part.
bool Finite(const TAcadPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

real80 Distance(const TAcadPoint& a, const TAcadPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TAcadPoint At(const TAcadPoint& centre, real80 radius, real80 angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0};
}

// A figure's plane geometry: a segment, or a circle or counter-clockwise
// arc from `start` through `sweep` radians.
struct Shape {
  // The kind and index in the model's arrays; it decides which fields below count: a and b for a
  // line, the others for a circle or arc.
  MeasuredFigure ref;
  TAcadPoint a;
  TAcadPoint b;
  TAcadPoint centre;
  real80 radius = 0;
  real80 start = 0;
  // The full turn is what a circle keeps; ShapeOf overwrites it for an arc.
  real80 sweep = kFullTurn;

  bool straight() const { return ref.kind == MeasuredFigure::Line; }
  // Brings the angle to a turn counted from start, so any multiple of a full turn may be passed.
  // With start 350° and sweep 20°, an angle of 5° gives -345°, then 15°, which is on the arc. The
  // slack at both ends keeps an end point whose angle was rounded just outside.
  bool onCurve(real80 angle) const {
    if (ref.kind == MeasuredFigure::Circle) return true;
    real80 d = std::fmod(angle - start, kFullTurn);
    if (d < 0) d += kFullTurn;
    return d <= sweep + 1e-12L || d >= kFullTurn - 1e-12L;
  }
  TAcadPoint arcStart() const { return At(centre, radius, start); }
  TAcadPoint arcEnd() const { return At(centre, radius, start + sweep); }
  // The point of the figure closest to q. For an arc whose sweep misses the direction of q, that
  // is the nearer of its two ends.
  TAcadPoint nearest(const TAcadPoint& q) const {
    if (straight()) {
      const real80 dx = b.x - a.x;
      const real80 dy = b.y - a.y;
      const real80 length2 = dx * dx + dy * dy;
      // A segment without length would divide by zero below; its one point is the answer.
      if (!(length2 > 0)) return a;
      // The clamp keeps the foot on the segment: beyond an end, that end is the nearest point.
      const real80 t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / length2, 0.0L, 1.0L);
      return {a.x + t * dx, a.y + t * dy, 0};
    }
    const real80 angle = std::atan2(q.y - centre.y, q.x - centre.x);
    if (onCurve(angle)) return At(centre, radius, angle);
    const TAcadPoint s = arcStart();
    const TAcadPoint e = arcEnd();
    return Distance(q, s) <= Distance(q, e) ? s : e;
  }
};

// Gives nothing for a figure that is not drawn or has unusable numbers, so later code may divide
// by the radius or compare distances freely. The index is not checked here; the caller must pass
// one within its array.
std::optional<Shape> ShapeOf(const DrawingModel& model, MeasuredFigure ref) {
  Shape shape;
  shape.ref = ref;
  switch (ref.kind) {
    case MeasuredFigure::Line: {
      const TAcadLineBlk& line = model.EntLineAry[ref.index];
      if (!Drawn(model, line)) return std::nullopt;
      shape.a = line.st;
      shape.b = line.ed;
      if (!Finite(shape.a) || !Finite(shape.b)) return std::nullopt;
      return shape;
    }
    case MeasuredFigure::Circle: {
      const TCircleBlk& circle = model.EntCircleAry[ref.index];
      if (!Drawn(model, circle)) return std::nullopt;
      shape.centre = circle.center;
      shape.radius = circle.hankei;
      break;
    }
    case MeasuredFigure::Arc: {
      const TArcBlk& arc = model.EntArcAry[ref.index];
      if (!Drawn(model, arc)) return std::nullopt;
      shape.centre = arc.center;
      shape.radius = arc.hankei;
      shape.start = arc.st * kDegreesToRadians;
      // Arcs run counter-clockwise, so an end angle below the start passes through 0°: from 350 to
      // 10 the remainder is -340, and adding 360 gives 20. Equal angles give 0, which becomes a
      // full turn.
      real80 sweep = std::fmod(static_cast<real80>(arc.ed) - arc.st, 360.0L);
      if (sweep <= 0) sweep += 360;
      shape.sweep = sweep * kDegreesToRadians;
      if (!std::isfinite(shape.start) || !std::isfinite(shape.sweep)) return std::nullopt;
      break;
    }
  }
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones.
  if (!Finite(shape.centre) || !(shape.radius > 0) || !std::isfinite(shape.radius)) return std::nullopt;
  return shape;
}

// The drawn figures whose box may meet the window.
std::vector<Shape> ShapesIn(const DrawingModel& model, const BoxIndex* index, const WorldBox& window) {
  // Holds an index built here for as long as the raw pointer is used; without it that pointer
  // would dangle.
  std::shared_ptr<const BoxIndex> own;
  if (!index || !index->fits(model)) {
    own = BoxIndex::Build(model);
    index = own.get();
  }
  BoxIndex::Found found;
  // When the index gives no answer, the loop below visits every figure and compares boxes itself.
  const bool indexed = index && index->find(window, found);
  std::vector<Shape> shapes;
  const auto meets = [&window](const TAcadPoint& lo, const TAcadPoint& hi) {
    return !(hi.x < window.min.x || lo.x > window.max.x || hi.y < window.min.y || lo.y > window.max.y);
  };
  const auto visit = [&](MeasuredFigure::Kind kind, BoxIndex::Kind indexKind, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
      if (indexed) {
        const std::vector<std::uint64_t>& bits = found.bits[indexKind];
        const std::size_t word = static_cast<std::size_t>(i) >> 6;
        if (word >= bits.size()) break;
        if (bits[word] == 0) {
          // Moves to the last bit of the word, and the loop's own increment then enters the next
          // one: from 64 to 127, then 128.
          i |= 63;  // the whole word is empty
          continue;
        }
        if (!found.has(indexKind, i)) continue;
      }
      const std::optional<Shape> shape = ShapeOf(model, {kind, i});
      if (!shape) continue;
      // An arc is tested here by the box of its whole circle, so one may be returned whose drawn
      // part lies outside the window.
      if (!indexed) {
        const bool in = shape->straight()
                            ? meets({std::min(shape->a.x, shape->b.x), std::min(shape->a.y, shape->b.y), 0},
                                    {std::max(shape->a.x, shape->b.x), std::max(shape->a.y, shape->b.y), 0})
                            : meets({shape->centre.x - shape->radius, shape->centre.y - shape->radius, 0},
                                    {shape->centre.x + shape->radius, shape->centre.y + shape->radius, 0});
        if (!in) continue;
      }
      shapes.push_back(*shape);
    }
  };
  visit(MeasuredFigure::Line, BoxIndex::Line, model.EntLineAry.size());
  visit(MeasuredFigure::Circle, BoxIndex::Circle, model.EntCircleAry.size());
  visit(MeasuredFigure::Arc, BoxIndex::Arc, model.EntArcAry.size());
  return shapes;
}

WorldBox WindowAround(const TAcadPoint& q, real80 reach) {
  return {{q.x - reach, q.y - reach, 0}, {q.x + reach, q.y + reach, 0}};
}

// Where two figures cross.
void Crossings(const Shape& s, const Shape& t, std::vector<TAcadPoint>& out) {
  if (s.straight() && t.straight()) {
    TAcadPoint x;
    if (SegmentIntersection(s.a, s.b, t.a, t.b, IntersectionRange::OnSegments, x)) out.push_back(x);
    return;
  }
  if (!s.straight() && t.straight()) return Crossings(t, s, out);
  if (s.straight()) {
    // The segment a + u·(b − a), 0 ≤ u ≤ 1, on the circle.
    const real80 dx = s.b.x - s.a.x;
    const real80 dy = s.b.y - s.a.y;
    const real80 fx = s.a.x - t.centre.x;
    const real80 fy = s.a.y - t.centre.y;
    const real80 a = dx * dx + dy * dy;
    if (!(a > 0)) return;
    const real80 b = 2 * (fx * dx + fy * dy);
    const real80 c = fx * fx + fy * fy - t.radius * t.radius;
    // Solves a quadratic in u. For the segment (-2, 0) to (2, 0) and a unit circle at the origin,
    // a = 16, b = -16, c = 3 and disc = 64, so u is 0.25 and 0.75, the points x = -1 and x = 1.
    real80 disc = b * b - 4 * a * c;
    if (disc < 0) {
      // A tangent line can come out slightly negative through rounding; within this margin,
      // relative to b², it counts as touching.
      if (disc < -1e-12L * b * b) return;
      disc = 0;  // touching
    }
    const real80 root = std::sqrt(disc);
    for (const real80 u : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
      if (u < -1e-12L || u > 1 + 1e-12L) continue;
      const TAcadPoint p{s.a.x + u * dx, s.a.y + u * dy, 0};
      // The roots belong to the whole circle; an arc keeps those within its sweep.
      if (t.onCurve(std::atan2(p.y - t.centre.y, p.x - t.centre.x))) out.push_back(p);
      if (root == 0) break;
    }
    return;
  }
  const real80 dx = t.centre.x - s.centre.x;
  const real80 dy = t.centre.y - s.centre.y;
  const real80 d = std::hypot(dx, dy);
  // Concentric circles, circles too far apart and one circle inside the other have no crossing to
  // report; the first case would also divide by zero.
  if (!(d > 0) || d > s.radius + t.radius || d < std::fabs(s.radius - t.radius)) return;
  // The distance from the centre of s, along the line of centres, to the chord through both
  // crossings; h is half that chord. Radii 5 and 5 with centres 6 apart give along = 3 and h = 4.
  const real80 along = (s.radius * s.radius - t.radius * t.radius + d * d) / (2 * d);
  // Rounding can push a touching pair just below zero, and the root would then be NaN.
  const real80 h = std::sqrt(std::max(0.0L, s.radius * s.radius - along * along));
  const TAcadPoint foot{s.centre.x + along * dx / d, s.centre.y + along * dy / d, 0};
  for (const real80 side : {1.0L, -1.0L}) {
    const TAcadPoint p{foot.x - side * h * dy / d, foot.y + side * h * dx / d, 0};
    if (s.onCurve(std::atan2(p.y - s.centre.y, p.x - s.centre.x)) &&
        t.onCurve(std::atan2(p.y - t.centre.y, p.x - t.centre.x))) {
      out.push_back(p);
    }
    if (h == 0) break;
  }
}

}  // namespace

// Gathers the candidate points of every figure near the cursor, then the crossings of those
// figures, and keeps a single best point. Gives nothing for a cursor that is not finite, a reach
// that is not positive and finite, or when no candidate is within reach.
std::optional<SnapPoint> FindSnap(const DrawingModel& model, const BoxIndex* index, const TAcadPoint& cursor,
                                  real80 reach) {
  if (!Finite(cursor) || !(reach > 0) || !std::isfinite(reach)) return std::nullopt;
  std::optional<SnapPoint> best;
  real80 bestDistance = 0;
  const auto consider = [&](SnapKind kind, const TAcadPoint& p) {
    const real80 distance = Distance(cursor, p);
    if (!(distance <= reach)) return;
    // Kind comes before distance: a kind lower in the SnapKind order wins even when it is farther
    // away, as long as it is within reach. Distance decides between points of one kind, and on a
    // tie the first found stays.
    if (best && (kind > best->kind || (kind == best->kind && !(distance < bestDistance)))) return;
    best = SnapPoint{kind, {p.x, p.y, 0}};
    bestDistance = distance;
  };
  // Points into shapes, which must therefore not change until the pairing below is done.
  std::vector<const Shape*> near;
  const std::vector<Shape> shapes = ShapesIn(model, index, WindowAround(cursor, reach));
  for (const Shape& s : shapes) {
    if (s.straight()) {
      consider(SnapKind::End, s.a);
      consider(SnapKind::End, s.b);
      consider(SnapKind::Mid, {(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2, 0});
    } else {
      consider(SnapKind::Centre, s.centre);
      for (int k = 0; k < 4; ++k) {
        const real80 angle = k * kPi / 2;
        // An arc offers just the quarter points that lie within its sweep.
        if (s.onCurve(angle)) consider(SnapKind::Quadrant, At(s.centre, s.radius, angle));
      }
      if (s.ref.kind == MeasuredFigure::Arc) {
        consider(SnapKind::End, s.arcStart());
        consider(SnapKind::End, s.arcEnd());
        consider(SnapKind::Mid, At(s.centre, s.radius, s.start + s.sweep / 2));
      }
    }
    const TAcadPoint foot = s.nearest(cursor);
    // A crossing within reach lies on both its figures, so a figure whose nearest point is out of
    // reach cannot supply one and is not paired.
    if (Distance(cursor, foot) <= reach) {
      consider(SnapKind::Nearest, foot);
      if (near.size() < kMostPairedFigures) near.push_back(&s);
    }
  }
  std::vector<TAcadPoint> crossings;
  for (std::size_t i = 0; i < near.size(); ++i) {
    // Each pair is taken once; with 200 figures that is 19900 pairs at most.
    for (std::size_t j = i + 1; j < near.size(); ++j) {
      crossings.clear();
      Crossings(*near[i], *near[j], crossings);
      for (const TAcadPoint& p : crossings) consider(SnapKind::Intersection, p);
    }
  }
  return best;
}

// Distance is taken to the outline, so a cursor deep inside a large circle does not pick it. On
// equal distances the first visited stays: lines, then circles, then arcs.
std::optional<MeasuredFigure> NearestFigure(const DrawingModel& model, const BoxIndex* index, const TAcadPoint& cursor,
                                       real80 reach) {
  if (!Finite(cursor) || !(reach > 0) || !std::isfinite(reach)) return std::nullopt;
  std::optional<MeasuredFigure> best;
  real80 bestDistance = 0;
  for (const Shape& s : ShapesIn(model, index, WindowAround(cursor, reach))) {
    const real80 distance = Distance(cursor, s.nearest(cursor));
    if (!(distance <= reach) || (best && !(distance < bestDistance))) continue;
    best = s.ref;
    bestDistance = distance;
  }
  return best;
}

// The shoelace sum, with the modulo closing the last point to the first. A 2 by 3 rectangle gives
// twice = ±12, hence area 6 and perimeter 10. Two points give area 0 and twice their distance.
// Loops wound in opposite directions cancel in the area.
AreaPerimeter PolygonMeasure(const QList<TAcadPoint>& points) {
  AreaPerimeter m;
  if (points.isEmpty()) return m;
  // About the first point: big coordinates lose nothing to the products.
  const TAcadPoint& o = points.first();
  real80 twice = 0;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const TAcadPoint& p = points[i];
    const TAcadPoint& q = points[(i + 1) % points.size()];
    twice += (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
    m.perimeter += Distance(p, q);
  }
  m.area = std::fabs(twice) / 2;
  return m;
}

// The chain stays open: no piece leads back to the first point, and fewer than two points give 0.
real80 ChainLength(const QList<TAcadPoint>& points) {
  real80 length = 0;
  for (qsizetype i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
  return length;
}

// Starting from one figure, follows lines and arcs end to end until the walk is back at its
// starting point, summing area and length on the way. A circle is answered directly. Gives nothing
// when the walk reaches a dead end; it does not go back to try another branch.
std::optional<AreaPerimeter> ClosedOutlineMeasure(const DrawingModel& model, const BoxIndex* index,
                                                  MeasuredFigure figure) {
  const auto inRange = [&model](MeasuredFigure f) {
    const qsizetype count = f.kind == MeasuredFigure::Line     ? model.EntLineAry.size()
                            : f.kind == MeasuredFigure::Circle ? model.EntCircleAry.size()
                                                          : model.EntArcAry.size();
    return f.index >= 0 && f.index < count;
  };
  // ShapeOf reads the array without a check, so the index has to be tested first.
  if (!inRange(figure)) return std::nullopt;
  const std::optional<Shape> first = ShapeOf(model, figure);
  if (!first) return std::nullopt;
  if (figure.kind == MeasuredFigure::Circle) {
    return AreaPerimeter{kPi * first->radius * first->radius, 2 * kPi * first->radius};
  }
  // Built once here so that ShapesIn finds a fitting index at each step instead of building its
  // own every time.
  std::shared_ptr<const BoxIndex> own;
  if (!index || !index->fits(model)) {
    own = BoxIndex::Build(model);
    index = own.get();
  }
  // The ends of one outline meet within a hair of the figures' size.
  const auto ends = [](const Shape& s) {
    return s.straight() ? std::pair{s.a, s.b} : std::pair{s.arcStart(), s.arcEnd()};
  };
  // (Named apart, not bound: clang 14 lambdas cannot capture structured bindings.)
  const std::pair<TAcadPoint, TAcadPoint> firstEnds = ends(*first);
  const TAcadPoint origin = firstEnds.first;
  const TAcadPoint firstEnd = firstEnds.second;
  const real80 size = std::max({std::fabs(origin.x), std::fabs(origin.y), Distance(origin, firstEnd), 1.0L});
  // Grows with the coordinates: around 1,000,000 the ends may be 0.001 apart.
  const real80 tolerance = std::max(kCoordinateTolerance, size * 1e-9L);
  // Such a short line ends where it began, so the loop below would take it for a closed outline at
  // once. An arc whose ends meet is let through, being a full turn that does enclose an area.
  if (first->straight() && !(Distance(origin, firstEnd) > tolerance)) return std::nullopt;

  real80 twiceArea = 0;
  AreaPerimeter measure;
  // Walks one figure from `from` to its other end: Green's ∮ x dy − y dx
  // about the origin, exact along arcs.
  const auto walk = [&](const Shape& s, bool forward) {
    if (s.straight()) {
      const TAcadPoint p = forward ? s.a : s.b;
      const TAcadPoint q = forward ? s.b : s.a;
      twiceArea += (p.x - origin.x) * (q.y - origin.y) - (q.x - origin.x) * (p.y - origin.y);
      measure.perimeter += Distance(p, q);
      return;
    }
    const real80 cx = s.centre.x - origin.x;
    const real80 cy = s.centre.y - origin.y;
    const real80 a0 = s.start;
    const real80 a1 = s.start + s.sweep;
    // The integral of x dy − y dx over the sweep, in coordinates relative to origin. A full turn
    // leaves just the term 2π·r², twice the circle's area. Walking the arc backwards flips the
    // sign of the area but not its length.
    const real80 ccw = s.radius * (cx * (std::sin(a1) - std::sin(a0)) - cy * (std::cos(a1) - std::cos(a0))) +
                       s.radius * s.radius * s.sweep;
    twiceArea += forward ? ccw : -ccw;
    measure.perimeter += s.radius * s.sweep;
  };
  // Figures already walked. The one just walked also ends at the current point, so without this
  // the walk could turn straight back.
  std::set<std::pair<int, qsizetype>> used{{figure.kind, figure.index}};
  walk(*first, true);
  TAcadPoint at = firstEnd;
  MeasuredFigure last = figure;
  const qsizetype mostSteps = model.EntLineAry.size() + model.EntArcAry.size();
  for (qsizetype step = 0; Distance(at, origin) > tolerance; ++step) {
    if (step > mostSteps) return std::nullopt;
    // Holds a copy of the shape, since the list it comes from is gone once the search loop ends.
    std::optional<std::pair<Shape, bool>> next;
    for (const Shape& s : ShapesIn(model, index, WindowAround(at, tolerance))) {
      if (s.ref.kind == MeasuredFigure::Circle || used.count({s.ref.kind, s.ref.index})) continue;
      const auto [p, q] = ends(s);
      const bool forward = Distance(p, at) <= tolerance;
      if (!forward && !(Distance(q, at) <= tolerance)) continue;
      // Where outlines branch, the neighbour in its array (the next piece
      // of the same polyline) goes on.
      const bool neighbour = s.ref.kind == last.kind && std::abs(s.ref.index - last.index) == 1;
      // The first figure that fits is kept as a fallback, and a neighbour found later replaces it.
      if (!next || neighbour) next = std::pair{s, forward};
      if (neighbour) break;
    }
    if (!next) return std::nullopt;
    const auto& [s, forward] = *next;
    used.insert({s.ref.kind, s.ref.index});
    walk(s, forward);
    const auto [p, q] = ends(s);
    at = forward ? q : p;
    last = s.ref;
  }
  // A clockwise walk gives a negative sum.
  measure.area = std::fabs(twiceArea) / 2;
  return measure;
}

// The code is the position in the table, so the order of the entries must not change. Zero,
// negative codes and those above 24 give the "no unit" name.
QString InsUnitsName(int insUnits) {
  static const char* const names[] = {"",           "inch",        "feet",           "mile",
                                      "mm",         "cm",          "m",              "km",
                                      "microinch",  "mil",         "yard",           "Å",
                                      "nm",         "µm",          "dm",             "dam",
                                      "hm",         "Gm",          "AU",             "ly",
                                      "pc",         "US survey feet", "US survey inch", "US survey yard",
                                      "US survey mile"};
  if (insUnits <= 0 || insUnits >= static_cast<int>(std::size(names))) return QStringLiteral("単位なし");
  return QString::fromUtf8(names[insUnits]);
}

QString SnapKindName(SnapKind kind) {
  switch (kind) {
    case SnapKind::End: return QStringLiteral("端点");
    case SnapKind::Intersection: return QStringLiteral("交点");
    case SnapKind::Mid: return QStringLiteral("中点");
    case SnapKind::Centre: return QStringLiteral("中心");
    case SnapKind::Quadrant: return QStringLiteral("四半円点");
    case SnapKind::Nearest: return QStringLiteral("近接点");
  }
  return QString();
}

namespace {

// " mm" after a length, " mm²" after an area; nothing without a unit.
QString Suffix(int insUnits, bool area) {
  const QString name = InsUnitsName(insUnits);
  // Comparing names rather than codes also leaves out the suffix for codes beyond the table.
  if (name == InsUnitsName(0)) return QString();
  return QLatin1Char(' ') + name + (area ? QStringLiteral("²") : QString());
}

// Three decimals; the cast is needed because %f reads a double, not the wider type.
QString Number(real80 value) { return QString::asprintf("%.3f", static_cast<double>(value)); }

}  // namespace

QString LengthText(real80 length, int insUnits) { return Number(length) + Suffix(insUnits, false); }

// Three lines: distance, signed differences, and the direction from the first point
// counter-clockwise from the x axis. For differences of 3 and -3 the distance is 4.243 and the
// angle -45 is shown as 315.
QString TwoPointText(const TAcadPoint& from, const TAcadPoint& to, int insUnits) {
  const real80 dx = to.x - from.x;
  const real80 dy = to.y - from.y;
  real80 angle = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx) * kRadiansToDegrees;
  if (angle < 0) angle += 360;
  // Adding 360 to a tiny negative angle can round to 360 itself, which is shown as 0.
  if (!(angle < 360)) angle = 0;
  const QString unit = Suffix(insUnits, false);
  return QStringLiteral("距離 = ") + Number(std::hypot(dx, dy)) + unit + QLatin1Char('\n') +
         QStringLiteral("ΔX = ") + Number(dx) + unit + QStringLiteral("  ΔY = ") + Number(dy) + unit +
         QLatin1Char('\n') + QStringLiteral("角度 = ") + Number(angle) + QStringLiteral("°");
}

QString AreaText(const AreaPerimeter& measure, int insUnits) {
  return QStringLiteral("面積 = ") + Number(measure.area) + Suffix(insUnits, true) + QLatin1Char('\n') +
         QStringLiteral("周長 = ") + Number(measure.perimeter) + Suffix(insUnits, false);
}
