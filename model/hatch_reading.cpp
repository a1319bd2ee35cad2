#include "model/hatch_reading.h"

#include "model/spline_curve.h"

#include <cmath>

namespace {

constexpr long double kDegree = 3.14159265358979323846264338327950288L / 180;

}  // namespace

long double EllipseParameterDegrees(long double angleDegrees, long double ratio) {
  if (!(ratio > 0) || !std::isfinite(ratio) || !std::isfinite(angleDegrees)) return angleDegrees;
  const long double a = angleDegrees * kDegree;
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

QList<TAcadPoint> HatchSplinePoints(const HatchReading& h) {
  if (h.controlPoints.isEmpty()) return h.fitPoints;
  // The reading has no view of the drawing yet: the edge is cut to look
  // round when it fills the screen.
  const real80 tolerance = SplineTolerance(PointsDiagonal(h.controlPoints), 0);
  QList<TAcadPoint> curve = FlattenSpline(h.degree, h.controlPoints, h.knots, h.weights, tolerance);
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
