#include "model/spline_curve.h"

#include "model/block_expansion.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees beyond this are no drawing's: de Boor's work grows with its square.
constexpr int kMostDegree = 31;
// Chords one knot span may have, and the samples that judge how many it needs.
constexpr qsizetype kMostSpanChords = 1024;
constexpr int kSpanSamples = 16;

// Without initial values: de Boor's scratch array of kMostDegree + 1 of them
// is set only as far as the degree needs, not cleared whole at every point.
struct Homogeneous {
  real80 x, y, z, w;
};

class Curve {
public:
  Curve(int degree, const QList<TAcadPoint>& points, const QList<double>& knots, const QList<double>& weights)
      : p_(degree) {
    const qsizetype n = points.size();
    const bool weighted = weights.size() == n && std::all_of(weights.begin(), weights.end(), [](double w) {
                            return w > 0 && std::isfinite(w);
                          });
    control_.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
      const real80 w = weighted ? weights[i] : 1;
      control_.push_back({points[i].x * w, points[i].y * w, points[i].z * w, w});
    }
    bool fits = knots.size() == n + p_ + 1;
    for (qsizetype i = 0; fits && i < knots.size(); ++i) {
      fits = std::isfinite(knots[i]) && (i == 0 || knots[i] >= knots[i - 1]);
    }
    if (fits) fits = knots[p_] < knots[n];
    if (fits) {
      for (const double k : knots) knots_.push_back(k);
    } else {
      // Clamped uniform: degree + 1 equal knots at each end.
      for (qsizetype i = 0; i < n + p_ + 1; ++i) knots_.push_back(std::clamp<qsizetype>(i - p_, 0, n - p_));
    }
  }

  qsizetype controlCount() const { return control_.size(); }
  real80 knot(qsizetype i) const { return knots_[i]; }

  // The span holding u: the i with knot(i) <= u < knot(i + 1), the last span for the end.
  qsizetype spanOf(real80 u) const {
    const qsizetype n = control_.size();
    const auto first = knots_.begin() + p_ + 1;
    const auto last = knots_.begin() + n;
    const auto above = std::upper_bound(first, last, u);
    qsizetype i = (above - knots_.begin()) - 1;
    while (i > p_ && !(knots_[i] < knots_[i + 1])) --i;
    return std::clamp<qsizetype>(i, p_, n - 1);
  }

  // de Boor's algorithm on the homogeneous points of span i.
  TAcadPoint at(qsizetype span, real80 u) const {
    Homogeneous d[kMostDegree + 1];
    for (int j = 0; j <= p_; ++j) d[j] = control_[span - p_ + j];
    for (int r = 1; r <= p_; ++r) {
      for (int j = p_; j >= r; --j) {
        const real80 left = knots_[span - p_ + j];
        const real80 right = knots_[span + 1 + j - r];
        const real80 alpha = right > left ? (u - left) / (right - left) : 0;
        d[j].x = (1 - alpha) * d[j - 1].x + alpha * d[j].x;
        d[j].y = (1 - alpha) * d[j - 1].y + alpha * d[j].y;
        d[j].z = (1 - alpha) * d[j - 1].z + alpha * d[j].z;
        d[j].w = (1 - alpha) * d[j - 1].w + alpha * d[j].w;
      }
    }
    const Homogeneous& h = d[p_];
    return {h.x / h.w, h.y / h.w, h.z / h.w};
  }

private:
  int p_;
  QList<Homogeneous> control_;
  QList<real80> knots_;
};

real80 Distance(const TAcadPoint& a, const TAcadPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Chords the span from u0 to u1 needs: a chord of a curve bending by c
// (second derivative over the span's parameter taken as 0..1) strays by
// about c / (8 N²) with N chords; c comes from second differences of samples.
qsizetype ChordsFor(const Curve& curve, qsizetype span, real80 u0, real80 u1, real80 tolerance) {
  TAcadPoint samples[kSpanSamples + 1];
  for (int k = 0; k <= kSpanSamples; ++k) samples[k] = curve.at(span, u0 + (u1 - u0) * k / kSpanSamples);
  real80 bend = 0;
  for (int k = 1; k < kSpanSamples; ++k) {
    const TAcadPoint& a = samples[k - 1];
    const TAcadPoint& b = samples[k];
    const TAcadPoint& c = samples[k + 1];
    bend = std::max(bend, std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y, a.z - 2 * b.z + c.z));
  }
  bend *= kSpanSamples * kSpanSamples;
  if (!(bend > 0)) return 1;
  if (!(tolerance > 0) || !std::isfinite(bend)) return kMostSpanChords;
  const real80 chords = std::ceil(std::sqrt(bend / (8 * tolerance)));
  return std::clamp<qsizetype>(chords < kMostSpanChords ? static_cast<qsizetype>(chords) : kMostSpanChords, 1,
                               kMostSpanChords);
}

}  // namespace

QList<TAcadPoint> FlattenSpline(int degree, const QList<TAcadPoint>& controlPoints, const QList<double>& knots,
                                const QList<double>& weights, real80 tolerance, qsizetype mostChords) {
  QList<TAcadPoint> out;
  const qsizetype n = controlPoints.size();
  if (degree < 1 || degree > kMostDegree || n < degree + 1 || mostChords < 1) return out;
  for (const TAcadPoint& p : controlPoints) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return out;
  }
  const Curve curve(degree, controlPoints, knots, weights);
  QList<qsizetype> spans;
  for (qsizetype i = degree; i < n; ++i) {
    if (curve.knot(i) < curve.knot(i + 1)) spans.push_back(i);
  }
  if (spans.isEmpty()) return out;
  const real80 start = curve.knot(degree);
  const real80 end = curve.knot(n);
  if (spans.size() * kSpanSamples > 4 * mostChords) {
    // Too many spans to judge one by one: even steps of the parameter.
    out.reserve(mostChords + 1);
    for (qsizetype k = 0; k <= mostChords; ++k) {
      const real80 u = k == mostChords ? end : start + (end - start) * k / mostChords;
      out.push_back(curve.at(curve.spanOf(u), u));
    }
    return out;
  }
  QList<qsizetype> chords;
  qsizetype total = 0;
  for (const qsizetype i : spans) {
    chords.push_back(ChordsFor(curve, i, curve.knot(i), curve.knot(i + 1), tolerance));
    total += chords.back();
  }
  if (total > mostChords) {
    // Thinned in proportion: every span keeps at least one chord.
    const real80 share = static_cast<real80>(std::max<qsizetype>(mostChords - spans.size(), 0)) /
                         static_cast<real80>(total);
    total = 0;
    for (qsizetype& c : chords) {
      c = 1 + static_cast<qsizetype>(std::floor((c - 1) * share));
      total += c;
    }
  }
  out.reserve(total + 1);
  out.push_back(curve.at(spans.first(), start));
  for (qsizetype s = 0; s < spans.size(); ++s) {
    const qsizetype i = spans[s];
    const real80 u0 = curve.knot(i);
    const real80 u1 = curve.knot(i + 1);
    for (qsizetype k = 1; k <= chords[s]; ++k) {
      const TAcadPoint p = curve.at(i, k == chords[s] ? u1 : u0 + (u1 - u0) * k / chords[s]);
      if (Distance(p, out.last()) > 0) out.push_back(p);
    }
  }
  return out;
}

namespace {

constexpr qsizetype kLeastSplineChords = 1'000'000;
constexpr qsizetype kSplineChordsPerControlPoint = 16;

}  // namespace

SplineChordBudget::SplineChordBudget()
    : cap_(std::max(ExpansionBudget::DefaultRecords(), kLeastSplineChords)), granted_(kLeastSplineChords) {}

void SplineChordBudget::allow(qsizetype controlPoints) {
  const qsizetype room = cap_ - granted_;
  granted_ += controlPoints > room / kSplineChordsPerControlPoint ? room
                                                                  : controlPoints * kSplineChordsPerControlPoint;
}

qsizetype SplineChordBudget::most(qsizetype controlPoints) const {
  const qsizetype least = std::clamp<qsizetype>(controlPoints, 1, kMostSplineChords);
  return std::clamp<qsizetype>(granted_ - spent_, least, kMostSplineChords);
}

real80 PointsDiagonal(const QList<TAcadPoint>& points) {
  if (points.isEmpty()) return 0;
  TAcadPoint low = points.first();
  TAcadPoint high = low;
  for (const TAcadPoint& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  return Distance(low, high);
}

real80 SplineTolerance(real80 splineSize, real80 drawingSize) {
  constexpr real80 kScreenPixels = 2000;
  constexpr real80 kDeepestZoom = 64;
  const real80 filling = splineSize / kScreenPixels / 2;
  if (!(drawingSize > 0) || !std::isfinite(drawingSize)) return filling;
  return std::min(filling, drawingSize / (kScreenPixels * kDeepestZoom) / 2);
}
