/*
 * Cuts segments, filled rings, polylines and elliptic arcs to a rectangle. The functions that take
 * a QRect turn it into doubles through AreaF and round to whole pixels only after cutting, so that
 * a cut figure keeps its course. ClipPolyline sends segments that stick out through ClipSegment
 * and joins the results, while ArcAsPolylines cuts by angle first and makes chords afterwards. No
 * state outlives a call.
 */
#include "output/figure_clipping.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QPoint Rounded(const QPointF& p) {
  return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

bool InsideArea(const QPointF& p, const QRectF& area) {
  return p.x() >= area.left() && p.x() <= area.right() && p.y() >= area.top() && p.y() <= area.bottom();
}

// The area with its right and bottom at the last pixel, in doubles.
QRectF AreaF(const QRect& area) {
  // Converting the QRect directly would keep its width: an area 100 pixels wide from 0 would end
  // at 100, one past its last pixel.
  return QRectF(QPointF(area.left(), area.top()), QPointF(area.right(), area.bottom()));
}

}  // namespace

bool ClipSegment(QPointF& from, QPointF& to, const QRectF& area) {
  // Liang-Barsky: the segment as from + t (to - from), t in [0, 1].
  const double dx = to.x() - from.x();
  const double dy = to.y() - from.y();
  double low = 0;
  double high = 1;
  // p is negative where the segment heads inward over a side and positive where it heads outward;
  // q is how far `from` lies inside that side. From (-10, 5) to (30, 5) with x from 0 to 20, the
  // left side raises low to -10 / -40 = 0.25 and the right side lowers high to 30 / 40 = 0.75,
  // which leaves (0, 5) to (20, 5).
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {from.x() - area.left(), area.right() - from.x(), from.y() - area.top(),
                       area.bottom() - from.y()};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, or without length: there is no crossing to divide for, and only a
    // start outside the side rules the segment out.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      low = std::max(low, t);
    } else {
      high = std::min(high, t);
    }
    if (low > high) return false;
  }
  // Both ends are worked out from the old `from` before it is overwritten.
  const QPointF start(from.x() + low * dx, from.y() + low * dy);
  const QPointF finish(from.x() + high * dx, from.y() + high * dy);
  from = start;
  to = finish;
  return true;
}

QList<QPoint> ClipRing(const QList<QPoint>& ring, const QRect& area) {
  const QRectF box = AreaF(area);
  std::vector<QPointF> current(ring.begin(), ring.end());
  // One pass per side: keep what lies on the inner side, add the crossings.
  for (int side = 0; side < 4 && !current.empty(); ++side) {
    auto inside = [&](const QPointF& p) {
      switch (side) {
        case 0: return p.x() >= box.left();
        case 1: return p.x() <= box.right();
        case 2: return p.y() >= box.top();
        default: return p.y() <= box.bottom();
      }
    };
    // Called only when a and b lie on different sides of the line, so the divisor is not zero.
    auto crossing = [&](const QPointF& a, const QPointF& b) {
      double t = 0;
      switch (side) {
        case 0: t = (box.left() - a.x()) / (b.x() - a.x()); break;
        case 1: t = (box.right() - a.x()) / (b.x() - a.x()); break;
        case 2: t = (box.top() - a.y()) / (b.y() - a.y()); break;
        default: t = (box.bottom() - a.y()) / (b.y() - a.y()); break;
      }
      return QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
    };
    std::vector<QPointF> kept;
    for (std::size_t i = 0; i < current.size(); ++i) {
      const QPointF& a = current[i];
      // The ring closes itself: the last point pairs with the first.
      const QPointF& b = current[(i + 1) % current.size()];
      const bool aIn = inside(a);
      const bool bIn = inside(b);
      if (aIn) kept.push_back(a);
      if (aIn != bIn) kept.push_back(crossing(a, b));
    }
    current = std::move(kept);
  }
  QList<QPoint> result;
  for (const QPointF& p : current) {
    const QPoint q = Rounded(p);
    if (result.isEmpty() || result.back() != q) result.append(q);
  }
  // Rounding can merge neighbours, and fewer than three points enclose nothing to fill.
  if (result.size() < 3) return {};
  return result;
}

QList<QList<QPoint>> ClipPolyline(const QList<QPoint>& points, const QRect& area) {
  const QRectF box = AreaF(area);
  QList<QList<QPoint>> pieces;
  QList<QPoint> piece;
  // With x from 0 to 9, the points (-5, 3), (5, 3), (20, 3) give one piece (0, 3), (5, 3), (9, 3):
  // the first segment is cut only at its near end and leaves the piece open, the second ends at 9
  // instead of 20 and closes it.
  for (qsizetype i = 0; i + 1 < points.size(); ++i) {
    QPointF a = points[i];
    QPointF b = points[i + 1];
    const bool whole = InsideArea(a, box) && InsideArea(b, box);
    if (!whole && !ClipSegment(a, b, box)) {
      if (piece.size() >= 2) pieces.append(piece);
      piece.clear();
      continue;
    }
    const QPoint from = Rounded(a);
    const QPoint to = Rounded(b);
    if (piece.isEmpty() || piece.back() != from) {
      if (piece.size() >= 2) pieces.append(piece);
      piece = {from};
    }
    piece.append(to);
    // A segment cut at its far end does not go on into the next one.
    if (!whole && QPointF(to) != QPointF(points[i + 1])) {
      pieces.append(piece);
      piece.clear();
    }
  }
  if (piece.size() >= 2) pieces.append(piece);
  return pieces;
}

QList<QList<QPoint>> ArcAsPolylines(const QRect& box, QPoint start, QPoint end, const QRect& area) {
  // The curve runs through the centres of the box's outer pixels.
  const double cx = (box.left() + box.right() - 1) / 2.0;
  const double cy = (box.top() + box.bottom() - 1) / 2.0;
  const double rx = (box.right() - 1 - box.left()) / 2.0;
  const double ry = (box.bottom() - 1 - box.top()) / 2.0;
  if (rx <= 0 || ry <= 0) return {};
  // Radial directions (y up) to the ellipse's own parameter.
  auto parameterOf = [&](QPoint radial) {
    const double a = std::atan2(-(radial.y() - cy), radial.x() - cx);
    // Stretches the angle but keeps its quadrant: with rx 2 and ry 1, a radial at 45 degrees has
    // the parameter 63.4 degrees.
    return std::atan2(rx * std::sin(a), ry * std::cos(a));
  };
  const double t0 = parameterOf(start);
  double sweep = parameterOf(end) - t0;
  // Brings the sweep above 0 and up to a full turn, which is what equal radials get.
  if (sweep <= 0) sweep += 2 * M_PI;
  auto at = [&](double t) { return QPointF(cx + rx * std::cos(t0 + t), cy - ry * std::sin(t0 + t)); };

  // Where the curve crosses the area's sides, as offsets from the start.
  const QRectF inner = AreaF(area);
  std::vector<double> cuts = {0, sweep};
  auto addCut = [&](double t) {
    double u = std::fmod(t - t0, 2 * M_PI);
    if (u < 0) u += 2 * M_PI;
    if (u > 0 && u < sweep) cuts.push_back(u);
  };
  for (const double x : {inner.left(), inner.right()}) {
    const double c = (x - cx) / rx;
    if (std::abs(c) > 1) continue;
    addCut(std::acos(c));
    addCut(-std::acos(c));
  }
  for (const double y : {inner.top(), inner.bottom()}) {
    const double s = (cy - y) / ry;
    if (std::abs(s) > 1) continue;
    addCut(std::asin(s));
    addCut(M_PI - std::asin(s));
  }
  std::sort(cuts.begin(), cuts.end());

  // Steps whose chords stay within a quarter pixel of the curve.
  const double radius = std::max(rx, ry);
  // A chord over the angle s leaves the curve by r (1 - cos(s / 2)). Solved for a quarter pixel, a
  // radius of 100 gives steps of about 0.141, or 45 chords for the full circle.
  const double step = radius > 0.25 ? 2 * std::acos(1 - 0.25 / radius) : M_PI / 8;
  const QRectF loose = inner.adjusted(-1, -1, 1, 1);
  QList<QList<QPoint>> pieces;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double from = cuts[i];
    const double to = cuts[i + 1];
    // No side is crossed between two cuts, so the middle speaks for the whole interval. The margin
    // of one pixel keeps stretches that run along a side; their points are clamped onto it below.
    if (to <= from || !InsideArea(at((from + to) / 2), loose)) continue;
    const int count = static_cast<int>(std::clamp(std::ceil((to - from) / step), 1.0, 100000.0));
    QList<QPoint> piece;
    for (int k = 0; k <= count; ++k) {
      QPointF p = at(from + (to - from) * k / count);
      p.setX(std::clamp(p.x(), inner.left(), inner.right()));
      p.setY(std::clamp(p.y(), inner.top(), inner.bottom()));
      const QPoint q = Rounded(p);
      if (piece.isEmpty() || piece.back() != q) piece.append(q);
    }
    if (piece.size() >= 2) pieces.append(piece);
  }
  return pieces;
}
