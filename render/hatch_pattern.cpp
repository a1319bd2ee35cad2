#include "render/hatch_pattern.h"

#include "model/block_expansion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Edges of the rings one family may walk for the price of one piece.
constexpr real80 kEdgesPerPiece = 16;

// Where a family's line number `line` crosses the boundary, as a distance
// along the line from its own origin (base + line · offset).
struct Crossing {
  qint64 line = 0;
  real80 along = 0;
  bool operator<(const Crossing& other) const {
    return line != other.line ? line < other.line : along < other.along;
  }
};

struct Family {
  TAcadPoint base;
  real80 ux = 1, uy = 0;  // along the lines, unit
  real80 nx = 0, ny = 1;  // across them, unit, towards growing line numbers
  real80 spacing = 0;     // between neighbouring lines, across
  real80 shift = 0;       // how far each line's origin moves along from the previous one's
  QList<real80> dashes;   // world lengths
  real80 period = 0;      // the dashes' total length
};

bool MakeFamily(const THatchPatternLine& line, real80 pixel, Family& f) {
  const real80 length = std::hypot(line.direction.x, line.direction.y);
  if (!(length > 0) || !std::isfinite(length)) return false;
  f.base = line.base;
  f.ux = line.direction.x / length;
  f.uy = line.direction.y / length;
  f.nx = -f.uy;
  f.ny = f.ux;
  f.spacing = line.offset.x * f.nx + line.offset.y * f.ny;
  f.shift = line.offset.x * f.ux + line.offset.y * f.uy;
  if (f.spacing < 0) {
    // Numbered the other way: across and the shift turn with the spacing.
    f.spacing = -f.spacing;
    f.shift = -f.shift;
    f.nx = -f.nx;
    f.ny = -f.ny;
  }
  if (!std::isfinite(f.spacing) || !std::isfinite(f.shift) || !std::isfinite(f.base.x) || !std::isfinite(f.base.y)) {
    return false;
  }
  // Lines closer than the coordinates can tell apart, or than the full view shows.
  const real80 reach = std::max({std::fabs(f.base.x), std::fabs(f.base.y), static_cast<real80>(1)});
  if (!(f.spacing > reach * 1e-12L)) return false;
  if (pixel > 0 && f.spacing < kDensestPatternPixels * pixel) return false;
  for (const double dash : line.dashes) {
    const real80 d = dash * length;
    if (!std::isfinite(d)) return false;
    f.dashes.push_back(d);
    f.period += std::fabs(d);
  }
  if (!f.dashes.isEmpty() && !(f.period > 0)) return false;  // dots on one spot
  return true;
}

// The crossings of every line of the family with the rings' edges; false
// when there would be more than `most`.
bool CrossingsOf(const Family& f, const TRings& rings, qsizetype most,
                 std::vector<Crossing>& out) {
  for (const TRings::Ring ring : rings) {
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
      const TAcadPoint& a = ring[i];
      const TAcadPoint& b = ring[(i + 1) % n];
      const real80 sa = (a.x - f.base.x) * f.nx + (a.y - f.base.y) * f.ny;
      const real80 sb = (b.x - f.base.x) * f.nx + (b.y - f.base.y) * f.ny;
      if (!std::isfinite(sa) || !std::isfinite(sb) || sa == sb) continue;
      // Line k lies at k · spacing across; an edge takes the lines from its
      // lower end up to, not including, its upper end, so that a line through
      // a vertex crosses once or not at all.
      const real80 low = std::min(sa, sb);
      const real80 high = std::max(sa, sb);
      const real80 first = std::ceil(low / f.spacing);
      const real80 last = std::ceil(high / f.spacing) - 1;
      if (!(last >= first)) continue;
      if (std::fabs(first) > 1e15L || std::fabs(last) > 1e15L) return false;  // beyond whole line numbers
      if (last - first + 1 > static_cast<real80>(most - static_cast<qsizetype>(out.size()))) return false;
      for (auto k = static_cast<qint64>(first); k <= static_cast<qint64>(last); ++k) {
        const real80 s = k * f.spacing;
        const real80 r = (s - sa) / (sb - sa);
        const real80 x = a.x + (b.x - a.x) * r;
        const real80 y = a.y + (b.y - a.y) * r;
        const real80 ox = f.base.x + f.nx * s + f.ux * (k * f.shift);
        const real80 oy = f.base.y + f.ny * s + f.uy * (k * f.shift);
        out.push_back({k, (x - ox) * f.ux + (y - oy) * f.uy});
      }
    }
  }
  return true;
}

TAcadPoint PointOn(const Family& f, qint64 k, real80 along, real80 z) {
  const real80 s = k * f.spacing;
  const real80 t = k * f.shift + along;
  return {f.base.x + f.nx * s + f.ux * t, f.base.y + f.ny * s + f.uy * t, z};
}

// The dashes of line k from `from` to `to` along it; false when that takes
// more than `left` steps (each dash, gap and dot is one).
bool DashLine(const Family& f, qint64 k, real80 from, real80 to, real80 z, qsizetype& left, PatternPieces& out) {
  if (f.dashes.isEmpty()) {
    if (--left < 0) return false;
    out.dashes.push_back({PointOn(f, k, from, z), PointOn(f, k, to, z)});
    return true;
  }
  // The pattern starts afresh at the line's origin and every period after.
  const real80 periods = std::floor(from / f.period);
  if ((to - from) / f.period > static_cast<real80>(left)) return false;
  real80 at = periods * f.period;
  while (at < to) {
    for (const real80 dash : f.dashes) {
      if (--left < 0) return false;
      const real80 end = at + std::fabs(dash);
      if (dash > 0 && end > from && at < to) {
        out.dashes.push_back({PointOn(f, k, std::max(at, from), z), PointOn(f, k, std::min(end, to), z)});
      } else if (dash == 0 && at >= from && at <= to) {
        out.dots.push_back(PointOn(f, k, at, z));
      }
      at = end;
      if (at >= to) break;
    }
  }
  return true;
}

}  // namespace

bool PatternPiecesOf(const QList<THatchPatternLine>& pattern, const TRings& rings, real80 pixel,
                     qsizetype& budget, PatternPieces& out) {
  if (pattern.isEmpty() || rings.isEmpty()) return false;
  QList<Family> families;
  for (const THatchPatternLine& line : pattern) {
    Family f;
    if (!MakeFamily(line, pixel, f)) return false;
    families.push_back(std::move(f));
  }
  const real80 z = rings.first().isEmpty() ? 0 : real80(rings.first().first().z);
  qsizetype left = std::min(budget, kMostPatternPiecesPerHatch);
  // Every family walks every edge of the rings, crossings or not: that walk
  // is paid from the same budget (kEdgesPerPiece edges a piece), before it
  // is taken, so that thousands of families over thousands of edges cannot
  // hold the break-down for seconds.
  qsizetype edges = 0;
  edges += rings.pointCount();
  const qsizetype walk = static_cast<qsizetype>(
      std::min<real80>(static_cast<real80>(families.size()) * static_cast<real80>(edges) / kEdgesPerPiece,
                       static_cast<real80>(kMostPatternPiecesPerHatch) + 1));
  if (walk > left) return false;
  left -= walk;
  PatternPieces pieces;
  std::vector<Crossing> crossings;
  for (const Family& f : families) {
    crossings.clear();
    if (!CrossingsOf(f, rings, left, crossings)) return false;
    left -= static_cast<qsizetype>(crossings.size());
    std::sort(crossings.begin(), crossings.end());
    // Odd-even: inside from each crossing of a line to its next, every other pair.
    for (std::size_t i = 0; i + 1 < crossings.size();) {
      if (crossings[i].line != crossings[i + 1].line) {
        ++i;
        continue;
      }
      const real80 from = crossings[i].along;
      const real80 to = crossings[i + 1].along;
      if (to > from && !DashLine(f, crossings[i].line, from, to, z, left, pieces)) return false;
      i += 2;
    }
  }
  budget -= std::min(budget, kMostPatternPiecesPerHatch) - left;
  out.dashes.append(pieces.dashes);
  out.dots.append(pieces.dots);
  return true;
}

qsizetype PatternBudgetFor(const DrawingModel& m) {
  constexpr qsizetype kLeast = 1'000'000;
  constexpr qsizetype kPerLine = 8;
  return std::min(ExpansionBudget::DefaultRecords(), kLeast + kPerLine * m.EntLineAry.size());
}

namespace {

class BoxOf {
public:
  void take(real80 x, real80 y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (!found_) {
      lowX_ = highX_ = x;
      lowY_ = highY_ = y;
      found_ = true;
      return;
    }
    lowX_ = std::min(lowX_, x);
    highX_ = std::max(highX_, x);
    lowY_ = std::min(lowY_, y);
    highY_ = std::max(highY_, y);
  }
  void take(const TAcadPoint& p) { take(p.x, p.y); }
  void take(const TAcadPoint& centre, real80 radius) {
    take(centre.x - radius, centre.y - radius);
    take(centre.x + radius, centre.y + radius);
  }
  real80 diagonal() const { return found_ ? std::hypot(highX_ - lowX_, highY_ - lowY_) : 0; }

private:
  bool found_ = false;
  real80 lowX_ = 0, highX_ = 0, lowY_ = 0, highY_ = 0;
};

template <class Record>
bool Shown(const Record& r) {
  return r.code60 == 0 && r.code67 == 0;
}

}  // namespace

real80 FiguresDiagonal(const DrawingModel& m) {
  BoxOf box;
  for (const TAcadLineBlk& line : m.EntLineAry) {
    if (!Shown(line)) continue;
    box.take(line.st);
    box.take(line.ed);
  }
  for (const TCircleBlk& circle : m.EntCircleAry) {
    if (Shown(circle)) box.take(circle.center, circle.hankei);
  }
  for (const TArcBlk& arc : m.EntArcAry) {
    if (Shown(arc)) box.take(arc.center, arc.hankei);
  }
  for (const TFillBlk& fill : m.EntFillAry) {
    if (!Shown(fill)) continue;
    for (const TRings::Ring ring : fill.rings) {
      for (const TAcadPoint& p : ring) box.take(p);
    }
  }
  for (const THatchBlk& hatch : m.EntHatchAry) {
    if (!Shown(hatch)) continue;
    for (const QList<TLwpVer>& loop : hatch.loops) {
      for (const TLwpVer& v : loop) box.take(v.code10);
    }
  }
  for (const TSplineBlk& spline : m.EntSplineAry) {
    if (spline.code60 != 0) continue;
    for (const TAcadPoint& p : spline.code10Ary) box.take(p);
    for (const TAcadPoint& p : spline.code11Ary) box.take(p);
  }
  for (const TTextBlk& text : m.EntTextAry) {
    if (Shown(text)) box.take(text.pt10);
  }
  return box.diagonal();
}

real80 FullViewPixel(real80 drawingDiagonal) {
  // A drawing seen whole spans about the diagonal of a desktop screen.
  constexpr real80 kScreenDiagonalPixels = 2000;
  return drawingDiagonal > 0 && std::isfinite(drawingDiagonal) ? drawingDiagonal / kScreenDiagonalPixels : 0;
}
