/*
 * Turns the groups of a HATCH, taken one pair at a time, into loops of vertices with bulges and a
 * list of pattern lines. TakeHatch is the entry: flags in s.hatch carry it from the groups ahead
 * of the paths, through the paths, to the pattern, so pairs have to come in file order. Outside
 * polyline paths, an edge's groups gather in HatchReading and become vertices when the next 72, 92
 * or 75 calls CloseHatchEdge. Spline edges share one chord budget kept in the read state.
 */
#include "model/hatch_reading.h"

#include "model/dxf_entity_groups.h"
#include "model/spline_curve.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double kDegree = 3.14159265358979323846264338327950288L / 180;

TAcadPoint OnCircle(const TAcadPoint& centre, long double radius, long double degrees) {
  const long double a = degrees * 3.14159265358979323846264338327950288L / 180;
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z};
}

}  // namespace

// Adds the open boundary edge to the last loop as vertices with bulges: a line
// gives its start, an arc its start with the bulge of its sweep (a whole
// circle two halves), an ellipse points at 10-degree steps of its parameter,
// a spline points along its curve. Each edge ends where the next begins.
void CloseHatchEdge(HatchReading& h, THatchBlk& r, SplineChordBudget& splineChords) {
  const int type = h.edgeType;
  // Cleared before any return, so closing the same edge twice adds nothing.
  h.edgeType = 0;
  if (type == 0 || r.loops.isEmpty()) return;
  QList<TLwpVer>& loop = r.loops.last();
  const auto add = [&loop](const TAcadPoint& p, double bulge) {
    TLwpVer vertex;
    vertex.code10 = p;
    vertex.code42 = bulge;
    loop.push_back(vertex);
  };
  if (type == 1) {
    add(h.p10, 0);
    return;
  }
  if (type == 4) {
    for (const TAcadPoint& p : HatchSplinePoints(h, splineChords)) add(p, 0);
    h.controlPoints.clear();
    return;
  }
  // Clockwise edges store their angles mirrored.
  long double start = h.counterClockwise ? h.start : -h.start;
  long double end = h.counterClockwise ? h.end : -h.end;
  long double sweep = h.counterClockwise ? end - start : start - end;
  // Brings the sweep into (0, 360]. Counterclockwise from 350 to 10 gives -340, then 20; from 0 to
  // 360 gives 0, then a whole turn, so equal angles mean a full circle.
  sweep = std::fmod(sweep, 360.0L);
  if (sweep <= 0) sweep += 360;
  if (!std::isfinite(sweep)) return;
  const long double direction = h.counterClockwise ? 1 : -1;
  if (type == 2) {
    // A bulge is the tangent of a quarter of the arc's angle, which has no finite value for a
    // whole turn, so arcs over 180 degrees are halved. A 90-degree arc gives tan 22.5 = 0.414, a
    // full circle two vertices of bulge 1; clockwise makes it negative.
    const int pieces = sweep > 180 ? 2 : 1;
    const long double piece = sweep / pieces;
    for (int k = 0; k < pieces; ++k) {
      const long double bulge = direction * std::tan(piece * 3.14159265358979323846264338327950288L / 720);
      add(OnCircle(h.p10, h.radius, start + direction * piece * k), static_cast<double>(bulge));
    }
    return;
  }
  // Ellipse: major axis h.p11 from the centre, minor = ratio × major.
  const long double major = std::hypot(h.p11.x, h.p11.y);
  if (!(major > 0) || !std::isfinite(major)) return;
  const long double ux = h.p11.x / major;
  const long double uy = h.p11.y / major;
  const long double minor = major * h.radius;
  // The edge's angles are true angles from the major axis; the points run
  // by the ellipse's parameter, which is the angle only on a circle.
  const long double t0 = EllipseParameterDegrees(start, h.radius);
  long double tSweep = sweep;
  if (sweep < 360) {
    tSweep = direction * (EllipseParameterDegrees(start + direction * sweep, h.radius) - t0);
    tSweep = std::fmod(tSweep, 360.0L);
    if (tSweep <= 0) tSweep += 360;
  }
  // A 95-degree sweep takes 10 steps of 9.5 degrees. The end point is left out, since the next
  // edge starts there.
  const int steps = std::max(1, static_cast<int>(std::ceil(tSweep / 10)));
  for (int k = 0; k < steps; ++k) {
    const long double t = (t0 + direction * tSweep * k / steps) * 3.14159265358979323846264338327950288L / 180;
    const long double x = major * std::cos(t);
    const long double y = minor * std::sin(t);
    // Turns the point from the ellipse's axes to the drawing's: (ux, uy) is the major direction,
    // (-uy, ux) the minor.
    add({h.p10.x + x * ux - y * uy, h.p10.y + x * uy + y * ux, 0}, 0);
  }
}

long double EllipseParameterDegrees(long double angleDegrees, long double ratio) {
  if (!(ratio > 0) || !std::isfinite(ratio) || !std::isfinite(angleDegrees)) return angleDegrees;
  const long double a = angleDegrees * kDegree;
  // Dividing the sine by the ratio undoes the flattening: at ratio 0.5, 45 degrees becomes
  // atan2(2, 1) = 63.4. An angle of 405 gives the same 63.4 here, and the return adds one turn for
  // 423.4.
  const long double t = std::atan2(std::sin(a) / ratio, std::cos(a)) / kDegree;
  // atan2 answers within (-180, 180]: the parameter keeps the angle's turn.
  return t + 360 * std::round((angleDegrees - t) / 360);
}

void TakeHatchSpline(DxfReadState& s, HatchReading& h, int code, std::string_view v) {
  switch (code) {
    case 94: h.degree = s.toInt16(v); return;
    case 40: h.knots.push_back(s.toReal64(v)); return;
    case 42: h.weights.push_back(s.toReal64(v)); return;
    case 10: h.controlPoints.push_back({s.toReal80(v), 0, 0}); return;
    // The x group opens the point, so a y with no point before it is dropped.
    case 20:
      if (!h.controlPoints.isEmpty()) h.controlPoints.last().y = s.toReal80(v);
      return;
    case 11: h.fitPoints.push_back({s.toReal80(v), 0, 0}); return;
    case 21:
      if (!h.fitPoints.isEmpty()) h.fitPoints.last().y = s.toReal80(v);
      return;
    default: return;
  }
}

QList<TAcadPoint> HatchSplinePoints(const HatchReading& h, SplineChordBudget& budget) {
  if (h.controlPoints.isEmpty()) return h.fitPoints;
  // The limit is asked for after this edge's allowance is added, and what is spent is the number
  // of points made, not the limit.
  budget.allow(h.controlPoints.size());
  // The reading has no view of the drawing yet: the edge is cut to look
  // round when it fills the screen.
  const real80 tolerance = SplineTolerance(PointsDiagonal(h.controlPoints), 0);
  QList<TAcadPoint> curve =
      FlattenSpline(h.degree, h.controlPoints, h.knots, h.weights, tolerance, budget.most(h.controlPoints.size()));
  budget.spend(curve.size());
  return curve.size() >= 2 ? curve : h.controlPoints;
}

void TakeHatchPattern(DxfReadState& s, THatchBlk& r, int code, std::string_view v) {
  if (code == 53) {
    const long double angle = s.toReal80(v) * kDegree;
    THatchPatternLine line;
    line.direction = {std::cos(angle), std::sin(angle), 0};
    r.pattern.push_back(line);
    return;
  }
  if (r.pattern.isEmpty()) return;
  THatchPatternLine& line = r.pattern.last();
  switch (code) {
    case 43: line.base.x = s.toReal80(v); return;
    case 44: line.base.y = s.toReal80(v); return;
    case 45: line.offset.x = s.toReal80(v); return;
    case 46: line.offset.y = s.toReal80(v); return;
    case 49: line.dashes.push_back(s.toReal64(v)); return;
    default: return;
  }
}

void TakeHatch(DxfReadState& s, THatchBlk& r, int code, std::string_view v) {
  HatchReading& h = s.hatch;
  if (TakeCommonGroups(s, r, code, v)) return;
  if (h.afterPaths) {
    if (!r.solid) TakeHatchPattern(s, r, code, v);
    return;
  }
  if (!h.inPaths) {
    if (code == 70) r.solid = (s.toInt16(v) & 1) != 0;
    if (code == 91) h.inPaths = true;
    return;
  }
  if (code == 75) {
    CloseHatchEdge(h, r, s.hatchSplineChords);
    h.afterPaths = true;
    return;
  }
  if (code == 92) {
    // Closed before the new loop is pushed, because the edge goes into the last loop and still
    // belongs to the old one.
    CloseHatchEdge(h, r, s.hatchSplineChords);
    h.polylinePath = (s.toInt16(v) & 2) != 0;
    r.loops.push_back({});
    return;
  }
  if (r.loops.isEmpty()) return;
  // Has to come before the test for 72: in a polyline path that code is a flag for bulges, not an
  // edge type.
  if (h.polylinePath) {
    QList<TLwpVer>& loop = r.loops.last();
    if (code == 10) {
      TLwpVer vertex;
      vertex.code10.x = s.toReal80(v);
      loop.push_back(vertex);
    } else if (code == 20 && !loop.isEmpty()) {
      loop.last().code10.y = s.toReal80(v);
    } else if (code == 42 && !loop.isEmpty()) {
      loop.last().code42 = s.toReal64(v);
    }
    return;
  }
  if (code == 72) {
    CloseHatchEdge(h, r, s.hatchSplineChords);
    const int type = s.toInt16(v);
    // Drops the last edge's points, angles and knots so that none reach this one. The phase flags
    // are reset as well, so inPaths is set again.
    h = HatchReading{};
    h.inPaths = true;
    h.edgeType = type;
    return;
  }
  if (h.edgeType == 4) {
    TakeHatchSpline(s, h, code, v);
    return;
  }
  // The meaning depends on the edge: 11/21 is a line's end, left unused because the next edge
  // starts there, or an ellipse's major axis; 40 is an arc's radius or an ellipse's ratio.
  switch (code) {
    case 10: h.p10.x = s.toReal80(v); return;
    case 20: h.p10.y = s.toReal80(v); return;
    case 11: h.p11.x = s.toReal80(v); return;
    case 21: h.p11.y = s.toReal80(v); return;
    case 40: h.radius = s.toReal80(v); return;
    case 50: h.start = s.toReal80(v); return;
    case 51: h.end = s.toReal80(v); return;
    case 73: h.counterClockwise = s.toInt16(v) != 0; return;
    default: return;
  }
}
