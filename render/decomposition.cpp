#include "render/decomposition.h"

#include "model/array_growth.h"
#include "model/block_expansion.h"
#include "model/extended_math.h"
#include "model/spline_curve.h"
#include "model/proxy_graphics.h"
#include "platform/at_once.h"
#include "render/colours.h"
#include "render/extruded_curves.h"
#include "render/decompose_kinds.h"
#include "render/decompose_more.h"
#include "render/linetype_dashes.h"
#include "render/geometry.h"
#include "render/hatch_pattern.h"
#include "render/view.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

namespace {

constexpr real80 kChordStep = 10 * kPi / 180;  // 10 degrees
constexpr real80 kTwoPi = 2 * kPi;
// More chords than this for one curve means its angles are garbage.
constexpr real80 kMaxChords = 36000;

struct Style {
  SharedName bname;
  SharedName layer;
  SharedName ltype;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  TAcadPoint code210 = kExtrusionUp;
  std::int32_t trueColor = -1;
  double ltScale = 1;
};

// The style with the source's true colour and linetype scale.
template <class Source>
Style StyleOf(const Source& source, Style style) {
  if constexpr (requires { source.trueColor; }) style.trueColor = source.trueColor;
  if constexpr (requires { source.ltScale; }) style.ltScale = source.ltScale;
  return style;
}

// A record made by the break-down takes its source's name, layer, linetype,
// colour, space and (where it has one) extrusion.
template <class Record>
Record& AppendStyled(DynArray<Record>& records, const Style& style) {
  Record& r = AppendRecord(records);
  r.bname = style.bname;
  r.layer = style.layer;
  r.ltype = style.ltype;
  r.color = style.color;
  r.code67 = style.code67;
  if constexpr (requires { r.code210; }) r.code210 = style.code210;
  if constexpr (requires { r.trueColor; }) r.trueColor = style.trueColor;
  if constexpr (requires { r.ltScale; }) r.ltScale = static_cast<decltype(r.ltScale)>(style.ltScale);
  return r;
}

void AddLine(DynArray<TAcadLineBlk>& lines, const Style& style, const TAcadPoint& from, const TAcadPoint& to) {
  TAcadLineBlk& line = AppendStyled(lines, style);
  line.st = from;
  line.ed = to;
}

// Where each polyline's vertices run: ihand -> [begin, end) runs in array order.
class VertexRuns {
public:
  explicit VertexRuns(const DynArray<TLwpVer>& vertices) {
    qsizetype begin = 0;
    while (begin < vertices.size()) {
      qsizetype end = begin + 1;
      while (end < vertices.size() && vertices[end].ihand == vertices[begin].ihand) ++end;
      runs_[vertices[begin].ihand].push_back({begin, end});
      begin = end;
    }
  }
  // The first run of `handle` at or after `from`, which then moves past it:
  // the same vertices a forward scan from the previous polyline's end finds.
  bool next(std::int32_t handle, qsizetype& from, qsizetype& begin, qsizetype& end) const {
    const auto found = runs_.find(handle);
    if (found == runs_.end()) return false;
    const QList<std::pair<qsizetype, qsizetype>>& runs = found.value();
    const auto run = std::lower_bound(runs.begin(), runs.end(), from,
                                      [](const auto& r, qsizetype position) { return r.first < position; });
    if (run == runs.end()) return false;
    begin = run->first;
    end = run->second;
    from = end;
    return true;
  }

private:
  QHash<std::int32_t, QList<std::pair<qsizetype, qsizetype>>> runs_;
};

enum class PolylineContext { Entities, Block };

void ExplodeOnePolyline(const TLwpBlk& p, QList<TLwpVer> v, const Style& style, PolylineContext context,
                        DynArray<TAcadLineBlk>& lines, DynArray<TArcBlk>& arcs) {
  if ((p.code70 & 1) && !v.isEmpty()) v.push_back(v.first());
  // With bit 128 the linetype's pattern runs on across the vertices: each
  // piece starts where the one before left it.
  PatternRun run(p.code70 & 128);
  for (qsizetype i = 0; i + 1 < v.size(); ++i) {
    const double bulge = v[i].code42;
    if (bulge == 0) {
      AddLine(lines, style, v[i].code10, v[i + 1].code10);
      run.along(lines.back());
      continue;
    }
    const BulgeArc arc = BulgeToArc(v[i].code10, v[i + 1].code10, bulge);
    const double startDeg = static_cast<double>(arc.start * 180 / kPi);
    const double endDeg = static_cast<double>(arc.end * 180 / kPi);
    const double sweep = endDeg + (startDeg > endDeg ? 360 : 0) - startDeg;
    if (context == PolylineContext::Entities && sweep <= 1) {
      AddLine(lines, style, PolarPoint(arc.centre, arc.start, arc.radius), PolarPoint(arc.centre, arc.end, arc.radius));
      run.along(lines.back());
      continue;
    }
    TArcBlk& out = AppendStyled(arcs, style);
    out.center = arc.centre;
    out.hankei = static_cast<double>(arc.radius);
    out.st = startDeg;
    out.ed = endDeg;
    // A bulge below zero turns clockwise: the polyline meets the arc at its end angle.
    out.ltReverse = bulge < 0;
    run.along(out);
  }
}

// The points of the segment from p1 to p2 bent by `bulge`, after p1 up to and
// including p2, at most 10 degrees apart. `centre`, when given, receives the
// arc's centre and whether the points lie on an arc.
void AppendSegmentPoints(QList<TAcadPoint>& out, const TAcadPoint& p1, const TAcadPoint& p2, double bulge,
                         std::optional<TAcadPoint>* centreOut = nullptr) {
  if (centreOut) centreOut->reset();
  const real80 dx = p2.x - p1.x;
  const real80 dy = p2.y - p1.y;
  const real80 d = std::sqrt(dx * dx + dy * dy);
  if (bulge == 0 || !(d > 0) || !std::isfinite(bulge)) {
    out.push_back(p2);
    return;
  }
  const real80 sagitta = bulge * d / 2;
  const real80 offset = (d * d / 4 - sagitta * sagitta) / (2 * sagitta);  // centre left of the chord
  const TAcadPoint centre{(p1.x + p2.x) / 2 - dy / d * offset, (p1.y + p2.y) / 2 + dx / d * offset, p1.z};
  const real80 radius = std::hypot(p1.x - centre.x, p1.y - centre.y);
  const real80 start = std::atan2(p1.y - centre.y, p1.x - centre.x);
  const real80 sweep = 4 * std::atan(static_cast<real80>(bulge));
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / kChordStep)), 1, 36);
  if (centreOut && radius > 0 && std::isfinite(radius)) *centreOut = centre;
  for (int k = 1; k < n; ++k) out.push_back(PolarPoint(centre, start + sweep * k / n, radius));
  out.push_back(p2);
}

// The outline of vertices with bulges, closed back to the first vertex.
QList<TAcadPoint> LoopPoints(const QList<TLwpVer>& v, const TAcadPoint& extrusion) {
  QList<TAcadPoint> points;
  if (v.isEmpty()) return points;
  points.push_back(v.first().code10);
  for (qsizetype i = 0; i < v.size(); ++i) {
    AppendSegmentPoints(points, v[i].code10, v[(i + 1) % v.size()].code10, v[i].code42);
  }
  if (IsExtruded(extrusion)) {
    for (TAcadPoint& p : points) p = OcsToWcs(p, extrusion);
  }
  return points;
}

TFillBlk& AddFill(DynArray<TFillBlk>& fills, const Style& style) { return AppendStyled(fills, style); }

// The start and end widths of the segment from vertex i: its own, or the
// polyline's defaults; what is not a width at all counts as none.
std::array<real80, 2> SegmentWidths(const TLwpBlk& p, qsizetype i) {
  const std::array<double, 2> w = i < p.vertexWidths.size() ? p.vertexWidths[i] : std::array{p.width, p.endWidth};
  const auto sane = [](double width) { return std::isfinite(width) && width > 0 ? static_cast<real80>(width) : 0.0L; };
  return {sane(w[0]), sane(w[1])};
}

// A polyline with widths as a band: one four-cornered piece for each straight
// stretch, its width running from the segment's start width to its end
// width (tapers, arrowheads), all turning the same way so that their
// overlaps fill.
void AddBand(DynArray<TFillBlk>& fills, const TLwpBlk& p, QList<TLwpVer> v, const Style& style) {
  if (v.size() < 2) return;
  const qsizetype segments = (p.code70 & 1) ? v.size() : v.size() - 1;
  real80 widest = 0;
  for (qsizetype i = 0; i < segments; ++i) {
    const std::array<real80, 2> w = SegmentWidths(p, i);
    widest = std::max({widest, w[0], w[1]});
  }
  if (!(widest > 0)) return;
  if (p.code70 & 1) v.push_back(v.first());
  TFillBlk& band = AddFill(fills, style);
  band.winding = true;
  band.minimumWidth = static_cast<double>(widest);
  QList<TAcadPoint> path;
  for (qsizetype s = 0; s < segments; ++s) {
    const std::array<real80, 2> w = SegmentWidths(p, s);
    if (!(w[0] > 0) && !(w[1] > 0)) continue;  // a thin stretch: its centre line shows it
    path = {v[s].code10};
    std::optional<TAcadPoint> centre;
    AppendSegmentPoints(path, v[s].code10, v[s + 1].code10, v[s].code42, &centre);
    // Left of the way along: across a straight stretch, along the radius on
    // an arc (towards its centre when it turns left), so that the pieces of
    // an arc meet edge to edge.
    const auto left = [&centre, turnsLeft = v[s].code42 > 0](const TAcadPoint& q, real80 nx, real80 ny) {
      if (!centre) return std::pair{nx, ny};
      const real80 rx = centre->x - q.x;
      const real80 ry = centre->y - q.y;
      const real80 r = std::hypot(rx, ry);
      if (!(r > 0)) return std::pair{nx, ny};
      return turnsLeft ? std::pair{rx / r, ry / r} : std::pair{-rx / r, -ry / r};
    };
    // The points of a bent segment lie at equal angles: the width changes
    // evenly along the arc.
    const auto pieces = static_cast<real80>(path.size() - 1);
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
      const TAcadPoint& a = path[i];
      const TAcadPoint& b = path[i + 1];
      const real80 length = std::hypot(b.x - a.x, b.y - a.y);
      if (!(length > 0)) continue;
      const real80 halfA = (w[0] + (w[1] - w[0]) * static_cast<real80>(i) / pieces) / 2;
      const real80 halfB = (w[0] + (w[1] - w[0]) * static_cast<real80>(i + 1) / pieces) / 2;
      const auto [ax, ay] = left(a, -(b.y - a.y) / length, (b.x - a.x) / length);
      const auto [bx, by] = left(b, -(b.y - a.y) / length, (b.x - a.x) / length);
      TAcadPoint ring[] = {{a.x - ax * halfA, a.y - ay * halfA, a.z}, {b.x - bx * halfB, b.y - by * halfB, b.z},
                           {b.x + bx * halfB, b.y + by * halfB, b.z}, {a.x + ax * halfA, a.y + ay * halfA, a.z}};
      if (IsExtruded(style.code210)) {
        for (TAcadPoint& q : ring) q = OcsToWcs(q, style.code210);
      }
      band.rings.push_back({ring[0], ring[1], ring[2], ring[3]});
    }
  }
  if (band.rings.isEmpty()) {
    fills.pop_back();
  } else {
    band.rings.squeeze();
  }
}

// Which pieces of the polylines a pass makes: the bands of those with a
// width (fills), the lines and arcs along them, or both.
enum PolylinePieces { Bands = 1, Outlines = 2, BandsAndOutlines = Bands | Outlines };

// Polylines with this many vertices or more are broken down by two threads
// at once: the arrays the two passes fill are apart, and each comes out in
// the order one pass would make.
constexpr qsizetype kTwoThreadsFromVertices = 20000;

void ExplodePolylinePieces(const DynArray<TLwpBlk>& polylines, const DynArray<TLwpVer>& vertices,
                           const VertexRuns& runs, PolylineContext context, PolylinePieces pieces,
                           DynArray<TAcadLineBlk>& lines, DynArray<TArcBlk>& arcs, DynArray<TFillBlk>& fills) {
  qsizetype from = 0;
  QList<TLwpVer> run;
  for (const TLwpBlk& p : polylines) {
    if (p.code60 != 0) continue;
    qsizetype begin = 0;
    qsizetype end = 0;
    run.clear();
    if (runs.next(p.ihand, from, begin, end)) run = vertices.mid(begin, end - begin);
    if (p.code70 & (16 | 64)) {  // a polygon mesh or a polyface: its edges
      if (pieces & Outlines) AddMeshEdges(p, run, lines);
      continue;
    }
    const Style style = StyleOf(p, {p.bname, p.layer, p.ltype, p.color, p.code67,
                                    context == PolylineContext::Entities ? p.code210 : kExtrusionUp});
    if (pieces & Bands) AddBand(fills, p, run, style);
    if (!(pieces & Outlines)) continue;
    ExplodeOnePolyline(p, run, style, context, lines, arcs);
  }
}

void ExplodePolylineArrays(DynArray<TLwpBlk>& polylines, DynArray<TLwpVer>& vertices, PolylineContext context,
                           DynArray<TAcadLineBlk>& lines, DynArray<TArcBlk>& arcs, DynArray<TFillBlk>& fills,
                           PolylineThreads threads) {
  {
    // Both passes read the polylines through const views: a non-const access
    // could copy an array shared elsewhere under the other pass's feet.
    const DynArray<TLwpBlk>& headers = polylines;
    const DynArray<TLwpVer>& points = vertices;
    const VertexRuns runs(points);
    if (threads == PolylineThreads::One || points.size() < kTwoThreadsFromVertices) {
      ExplodePolylinePieces(headers, points, runs, context, BandsAndOutlines, lines, arcs, fills);
    } else {
      // The bands allocate a ring at a time: on this thread they reuse the
      // memory reading freed, where a second thread's fresh arena would fault
      // in every page. The lines and arcs go to reserved arrays.
      RunAtOnce([&] { ExplodePolylinePieces(headers, points, runs, context, Outlines, lines, arcs, fills); },
                [&] { ExplodePolylinePieces(headers, points, runs, context, Bands, lines, arcs, fills); });
    }
  }
  ReleaseRecords(polylines);
  ReleaseRecords(vertices);
}

// `n` equal chords of the curve from angle s0 to s1 (none for n = 0).
void AddCurveChords(DynArray<TAcadLineBlk>& lines, const Style& style, const TAcadPoint& centre, real80 radius,
                    real80 s0, real80 s1, int n) {
  TAcadPoint from = PolarPoint(centre, s0, radius);
  PatternRun run(true);  // one curve: the pattern runs on from chord to chord
  for (int k = 1; k <= n; ++k) {
    const TAcadPoint to = PolarPoint(centre, k == n ? s1 : s0 + (s1 - s0) * k / n, radius);
    AddLine(lines, style, from, to);
    run.along(lines.back());
    from = to;
  }
}

TAcadPoint EllipsePoint(const TEllipseBlk& e, real80 a, real80 b, const TAcadPoint& u, const TAcadPoint& v, real80 t) {
  real80 sine = 0;
  real80 cosine = 0;
  SinCos80(t, sine, cosine);
  const TAcadPoint local{a * cosine, b * sine, 0};
  return FrameToWorld(local, e.center, u, e.code210, v);
}

// The pattern is laid in the hatch's plane, where its loops and lines are given.
bool AddPatternPieces(DrawingModel& m, const THatchBlk& hatch, const Style& style, real80 pixel,
                      qsizetype& budget) {
  TRings rings;
  for (const QList<TLwpVer>& loop : hatch.loops) {
    const QList<TAcadPoint> points = LoopPoints(loop, kExtrusionUp);
    if (points.size() >= 3) rings.push_back(points);
  }
  PatternPieces pieces;
  if (!PatternPiecesOf(hatch.pattern, rings, pixel, budget, pieces)) return false;
  const bool extruded = IsExtruded(hatch.code210);
  const auto world = [&](const TAcadPoint& p) { return extruded ? OcsToWcs(p, hatch.code210) : p; };
  for (const std::array<TAcadPoint, 2>& dash : pieces.dashes) AddLine(m.EntLineAry, style, world(dash[0]), world(dash[1]));
  for (const TAcadPoint& dot : pieces.dots) AppendStyled(m.EntCircleAry, style).center = world(dot);
  return true;
}

}  // namespace

void ExplodeBlockPolylines(DrawingModel& m, PolylineThreads threads) {
  ExplodePolylineArrays(m.BlkLwpAry, m.BlkLwpVerAry, PolylineContext::Block, m.BlkLineAry, m.BlkArcAry,
                        m.BlkFillAry, threads);
}

void ExplodePolylines(DrawingModel& m, PolylineThreads threads) {
  ExplodePolylineArrays(m.EntLwpAry, m.EntLwpVerAry, PolylineContext::Entities, m.EntLineAry, m.EntArcAry,
                        m.EntFillAry, threads);
}

void ExplodeEllipses(DrawingModel& m) {
  for (const TEllipseBlk& e : m.EntEllipseAry) {
    if (e.code60 != 0) continue;
    const TAcadPoint& major = e.endpoint;
    const real80 a = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
    if (!(a > 0) || !std::isfinite(a)) continue;
    const TAcadPoint u{major.x / a, major.y / a, major.z / a};
    const TAcadPoint v = CrossProduct(e.code210, u);
    const real80 b = e.henpei * a;
    real80 t = e.kaisi;
    real80 end = e.owari;
    if (end < t) end += kTwoPi;
    if (!std::isfinite(t) || !std::isfinite(end) || !((end - t) / kChordStep <= kMaxChords)) continue;
    if (!(end >= t)) continue;  // a start near the largest numbers: adding a turn is lost
    const Style style = StyleOf(e, {SharedName(), e.layer, e.ltype, e.color, 0, kExtrusionUp});
    // Counted steps: near 2^62 adding a 10-degree step no longer changes t.
    const auto n = static_cast<int>(std::ceil((end - t) / kChordStep));
    const real80 start = t;
    TAcadPoint previous = EllipsePoint(e, a, b, u, v, start);
    PatternRun run(true);  // one curve: the pattern runs on from chord to chord
    for (int k = 1; k <= n; ++k) {
      t = k == n ? end : std::min(start + k * kChordStep, end);
      const TAcadPoint next = EllipsePoint(e, a, b, u, v, t);
      if (!PointsEqual(previous, next, kCoordinateTolerance)) {
        AddLine(m.EntLineAry, style, previous, next);
        run.along(m.EntLineAry.back());
      }
      previous = next;
    }
  }
  ReleaseRecords(m.EntEllipseAry);
}

// Arcs and circles facing straight down stay true curves, turned over; those
// on a tilted plane become chords (see ChordSteps).
void ExplodeArcs(DrawingModel& m) {
  DynArray<TAcadLineBlk> chords;
  std::optional<ChordSteps> steps;
  for (TArcBlk& arc : m.EntArcAry) {
    if (arc.code60 != 0 || !IsExtruded(arc.code210)) continue;
    if (FacesStraightDown(arc.code210)) {
      TurnOver(arc);
      continue;
    }
    arc.code67 = -1;  // replaced by its chords
    const real80 s0 = static_cast<double>(arc.st * kDegreesToRadians);
    real80 s1 = static_cast<double>(arc.ed * kDegreesToRadians);
    if (s1 < s0) s1 += kTwoPi;
    const Style style = StyleOf(arc, {SharedName(), arc.layer, arc.ltype, arc.color, 0, arc.code210});
    if (!steps) steps.emplace(m);
    AddCurveChords(chords, style, arc.center, arc.hankei, s0, s1, steps->chords(s1 - s0, arc.hankei));
  }
  m.EntLineAry.append(std::move(chords));
}

void ExplodeCircles(DrawingModel& m) {
  DynArray<TAcadLineBlk> chords;
  std::optional<ChordSteps> steps;
  for (TCircleBlk& circle : m.EntCircleAry) {
    if (circle.code60 != 0 || !IsExtruded(circle.code210)) continue;
    if (FacesStraightDown(circle.code210)) {
      TurnOver(circle);
      continue;
    }
    circle.code67 = -1;  // replaced by its chords
    const Style style = StyleOf(circle, {SharedName(), circle.layer, circle.ltype, circle.color, 0, circle.code210});
    if (!steps) steps.emplace(m);
    AddCurveChords(chords, style, circle.center, circle.hankei, 0, kTwoPi, steps->chords(kTwoPi, circle.hankei));
  }
  m.EntLineAry.append(std::move(chords));
}

void ApplyLineExtrusion(DrawingModel& m) { ApplyLineExtrusion(m, 0); }

void ApplyLineExtrusion(DrawingModel& m, qsizetype first) {
  for (qsizetype i = first; i < m.EntLineAry.size(); ++i) {
    TAcadLineBlk& line = m.EntLineAry[i];
    if (!IsExtruded(line.code210)) continue;
    line.st = OcsToWcs(line.st, line.code210);
    line.ed = OcsToWcs(line.ed, line.code210);
  }
}

void ApplyTextExtrusion(DrawingModel& m) {
  for (TTextBlk& text : m.EntTextAry) {
    if (!IsExtruded(text.code210)) continue;
    // A plane seen from behind shows its texts mirrored.
    if (text.code210.z < 0) text.mirror ^= kTextUpsideDown;
    // An MTEXT's insertion point and direction are world values already.
    if (text.mtflag) continue;
    text.pt10 = OcsToWcs(text.pt10, text.code210);
    text.pt11 = OcsToWcs(text.pt11, text.code210);
    // The rotation is measured in the text's own plane: its direction, turned
    // into the world, gives the angle seen from above (180° − r under (0, 0, −1),
    // where the plane is seen from behind).
    const TAcadPoint direction = PolarPoint({0, 0, 0}, text.code50 * kDegreesToRadians, 100);
    const real80 angle = SegmentAngle(OcsToWcs({0, 0, 0}, text.code210), OcsToWcs(direction, text.code210));
    text.code50 = static_cast<double>(angle * kRadiansToDegrees);
  }
}

void ExplodeFaces(DrawingModel& m) {
  for (const TFaceBlk& face : m.FaceAry) {
    if (face.code60 != 0 || face.count <= 0) continue;
    const Style style = StyleOf(face, {SharedName(), face.layer, face.ltype, face.color, face.code67, kExtrusionUp});
    const int count = std::min<int>(face.count, 4);
    // Group 70 hides edges: bit 1 the first, 2 the second, 4 the third, 8 the
    // fourth, the one back to the first corner (a triangle's third side, its
    // fourth corner being its third).
    const auto visible = [&face](int bit) { return (face.code70 & bit) == 0; };
    for (int j = 0; j + 1 < count; ++j) {
      if (visible(1 << j)) AddLine(m.EntLineAry, style, face.pt[j], face.pt[j + 1]);
    }
    if (visible(8)) AddLine(m.EntLineAry, style, face.pt[count - 1], face.pt[0]);
  }
  ReleaseRecords(m.FaceAry);
}

void ExplodeLeaders(DrawingModel& m) {
  for (const TLeaderBlk& leader : m.LeaderAry) {
    if (leader.code60 != 0 || leader.code76 <= 1) continue;
    const Style style = StyleOf(leader, {leader.bname, leader.layer, leader.ltype, leader.color, 0, kExtrusionUp});
    AddLine(m.EntLineAry, style, leader.p1, leader.p2);
    TAcadPoint last = leader.p2;
    if (leader.code76 > 2) {
      AddLine(m.EntLineAry, style, leader.p2, leader.p3);
      last = leader.p3;
    }
    if (leader.code41 != 0) AddLine(m.EntLineAry, style, last, PolarPoint(last, 0, leader.code41));
  }
  ReleaseRecords(m.LeaderAry);
}

// SOLID and TRACE are filled; their corners go 1-2-4-3 (a triangle when the
// last two coincide).
void ExplodeSolids(DrawingModel& m) {
  for (const TSolidBlk& solid : m.EntSolidAry) {
    if (solid.code60 != 0) continue;
    const Style style = StyleOf(solid, {solid.bname, solid.layer, solid.ltype, solid.color, solid.code67, kExtrusionUp});
    QList<TAcadPoint> ring{solid.p1, solid.p2, solid.p4, solid.p3};
    if (PointsEqual(solid.p3, solid.p4, kCoordinateTolerance)) ring.removeAt(2);
    AddFill(m.EntFillAry, style).rings.push_back(std::move(ring));
  }
  ReleaseRecords(m.EntSolidAry);
}

// Filled hatches become fills (their loops cut holes); pattern hatches are
// drawn as their pattern's lines inside the loops, or as their boundary when
// the pattern cannot be drawn (see PatternPiecesOf).
void ExplodeHatches(DrawingModel& m) { ExplodeHatches(m, FiguresDiagonal(m)); }

void ExplodeHatches(DrawingModel& m, real80 drawingSize) {
  const real80 pixel = FullViewPixel(drawingSize);
  qsizetype patternBudget = PatternBudgetFor(m);
  for (const THatchBlk& hatch : m.EntHatchAry) {
    if (hatch.code60 != 0) continue;
    const Style style = StyleOf(hatch, {hatch.bname, hatch.layer, hatch.ltype, hatch.color, hatch.code67, kExtrusionUp});
    TRings rings;
    for (const QList<TLwpVer>& loop : hatch.loops) {
      const QList<TAcadPoint> points = LoopPoints(loop, hatch.code210);
      if (points.size() >= 2) rings.push_back(points);
    }
    if (rings.isEmpty()) continue;
    if (hatch.solid) {
      AddFill(m.EntFillAry, style).rings = std::move(rings);
      continue;
    }
    if (!hatch.pattern.isEmpty() && AddPatternPieces(m, hatch, style, pixel, patternBudget)) continue;
    for (const TRings::Ring ring : rings) {
      for (qsizetype i = 0; i + 1 < ring.size(); ++i) AddLine(m.EntLineAry, style, ring[i], ring[i + 1]);
    }
  }
  ReleaseRecords(m.EntHatchAry);
}

// A point shows as one pixel: a circle without radius.
void ExplodePoints(DrawingModel& m) {
  for (const TPointBlk& point : m.EntPointAry) {
    const Style style = StyleOf(point, {point.bname, point.layer, point.ltype, point.color, point.code67, kExtrusionUp});
    TCircleBlk& dot = AppendStyled(m.EntCircleAry, style);
    dot.code60 = point.code60;
    dot.center = point.pt;
  }
  ReleaseRecords(m.EntPointAry);
}

// A point of the centripetal Catmull-Rom span from p1 to p2 (neighbours p0
// and p3) at t in [0, 1]: a curve through every fit point that neither loops
// nor overshoots where the points bunch up.
TAcadPoint CatmullRom(const TAcadPoint& p0, const TAcadPoint& p1, const TAcadPoint& p2, const TAcadPoint& p3,
                      long double t) {
  const auto knot = [](const TAcadPoint& a, const TAcadPoint& b) {
    const long double d = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    return std::max(std::sqrt(d), 1e-12L);
  };
  const long double t1 = knot(p0, p1);
  const long double t2 = t1 + knot(p1, p2);
  const long double t3 = t2 + knot(p2, p3);
  const long double u = t1 + (t2 - t1) * t;
  const auto lerp = [](const TAcadPoint& a, const TAcadPoint& b, long double ta, long double tb, long double x) {
    const long double wa = (tb - x) / (tb - ta);
    const long double wb = (x - ta) / (tb - ta);
    TAcadPoint p;
    p.x = wa * a.x + wb * b.x;
    p.y = wa * a.y + wb * b.y;
    p.z = wa * a.z + wb * b.z;
    return p;
  };
  const TAcadPoint a1 = lerp(p0, p1, 0, t1, u);
  const TAcadPoint a2 = lerp(p1, p2, t1, t2, u);
  const TAcadPoint a3 = lerp(p2, p3, t2, t3, u);
  const TAcadPoint b1 = lerp(a1, a2, 0, t2, u);
  const TAcadPoint b2 = lerp(a2, a3, t1, t3, u);
  return lerp(b1, b2, t1, t2, u);
}

// A spline given by its fit points only (no control points), as newer CAD
// programs and LibreDWG write them: a curve through the fit points, each span
// in kFitSpanLines lines at least and twice as many while the middle of some
// line strays more than `tolerance` from the curve, up to kMostFitSpanLines
// and, past kFitSpanLines a span, kMostFitCurveLines for the whole curve.
constexpr int kFitSpanLines = 8;
constexpr int kMostFitSpanLines = 256;
constexpr qsizetype kMostFitCurveLines = 8192;

bool SpanStrays(const std::array<TAcadPoint, 4>& p, int steps, real80 tolerance) {
  const auto at = [&p](long double t) { return CatmullRom(p[0], p[1], p[2], p[3], t); };
  TAcadPoint from = p[1];
  for (int step = 1; step <= steps; ++step) {
    const TAcadPoint to = step == steps ? p[2] : at(static_cast<long double>(step) / steps);
    const TAcadPoint middle = at((static_cast<long double>(step) - 0.5L) / steps);
    const long double stray = std::hypot(middle.x - (from.x + to.x) / 2, middle.y - (from.y + to.y) / 2);
    if (!std::isfinite(stray)) return false;  // no finer cut makes such a span a curve
    if (stray > tolerance) return true;
    from = to;
  }
  return false;
}

void AddFitCurve(DynArray<TAcadLineBlk>& lines, const Style& style, const DynArray<TAcadPoint>& fit, real80 tolerance) {
  const qsizetype n = fit.size();
  const auto mirrored = [](const TAcadPoint& about, const TAcadPoint& p) {
    TAcadPoint q = about;
    q.x = 2 * about.x - p.x;
    q.y = 2 * about.y - p.y;
    q.z = 2 * about.z - p.z;
    return q;
  };
  qsizetype extra = kMostFitCurveLines;  // lines past kFitSpanLines a span still allowed
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const TAcadPoint& p1 = fit[i];
    const TAcadPoint& p2 = fit[i + 1];
    if (p1.x == p2.x && p1.y == p2.y && p1.z == p2.z) continue;
    const TAcadPoint p0 = i > 0 ? fit[i - 1] : mirrored(p1, p2);
    const TAcadPoint p3 = i + 2 < n ? fit[i + 2] : mirrored(p2, p1);
    int steps = kFitSpanLines;
    while (steps < kMostFitSpanLines && 2 * steps - kFitSpanLines <= extra && tolerance > 0 &&
           SpanStrays({p0, p1, p2, p3}, steps, tolerance)) {
      steps *= 2;
    }
    extra -= steps - kFitSpanLines;
    TAcadPoint from = p1;
    for (int step = 1; step <= steps; ++step) {
      const TAcadPoint to = step == steps ? p2 : CatmullRom(p0, p1, p2, p3, static_cast<long double>(step) / steps);
      AddLine(lines, style, from, to);
      from = to;
    }
  }
}

void ExplodeSplines(DrawingModel& m) { ExplodeSplines(m, FiguresDiagonal(m)); }

// A spline with control points is its curve (see SplineTolerance for how
// finely it is cut); one whose definition is no curve keeps its control polygon.
// The planar flag (group 70 bit 8) does not matter: a curve off the plane is
// seen from above, as CAD shows it.
void ExplodeSplines(DrawingModel& m, real80 drawingSize) {
  SplineChordBudget budget;
  for (const TSplineBlk& spline : m.EntSplineAry) budget.allow(spline.code10Ary.size());
  for (const TSplineBlk& spline : m.EntSplineAry) {
    if (spline.code60 != 0) continue;
    const Style style = StyleOf(spline, {spline.bname, spline.layer, spline.ltype, spline.color, 0, kExtrusionUp});
    if (spline.code10Ary.size() < 2) {
      if (spline.code11Ary.size() >= 2) {
        AddFitCurve(m.EntLineAry, style, spline.code11Ary,
                    SplineTolerance(PointsDiagonal(spline.code11Ary), drawingSize));
      }
      continue;
    }
    const real80 tolerance = SplineTolerance(PointsDiagonal(spline.code10Ary), drawingSize);
    QList<TAcadPoint> curve = FlattenSpline(spline.code71, spline.code10Ary, spline.code40Ary, spline.code41Ary,
                                            tolerance, budget.most(spline.code10Ary.size()));
    budget.spend(curve.size());
    if (curve.size() < 2) curve = spline.code10Ary;
    for (qsizetype i = 0; i + 1 < curve.size(); ++i) AddLine(m.EntLineAry, style, curve[i], curve[i + 1]);
  }
  ReleaseRecords(m.EntSplineAry);
}

QString ExpansionStoppedMessage() {
  return QStringLiteral("ブロック参照の展開が上限に達したため，図面の一部だけを表示します．");
}

WorldBox PrepareModel(DrawingModel& m, const PrepareHooks& hooks) {
  StampNewFigures(m);  // the figures change; the next culled pass indexes them anew
  // Proxies become polylines, lines, arcs and texts that the steps below take on.
  if (!m.BlkProxyAry.isEmpty() || !m.EntProxyAry.isEmpty()) ExplodeProxies(m);
  // The reader never gives a LINE an extrusion (it does not read groups
  // 210-230 for lines), so only the lines made below can need one.
  const qsizetype linesAsRead = m.EntLineAry.size();
  if (!m.MlineAry.isEmpty() || !m.MleaderAry.isEmpty()) ExplodeMlinesAndLeaders(m);
  if (!m.BlkLwpAry.isEmpty()) ExplodeBlockPolylines(m);
  if (!m.EntLwpAry.isEmpty()) ExplodePolylines(m);
  if (!m.EntEllipseAry.isEmpty()) ExplodeEllipses(m);
  if (!m.EntArcAry.isEmpty()) ExplodeArcs(m);
  if (!m.EntCircleAry.isEmpty()) ExplodeCircles(m);
  ApplyLineExtrusion(m, linesAsRead);
  ApplyTextExtrusion(m);
  ExpansionBudget budget(hooks.expansionBudget > 0 ? hooks.expansionBudget : ExpansionBudget::ForDrawing(m));
  if (!m.EntInsertAry.isEmpty()) ExpandEntityInserts(m, budget);
  if (!m.BlockAry.isEmpty() && !budget.isSpent()) {
    // A fault inside the second level must not lose the drawing: what was
    // expanded before it stays.
    try {
      ExpandInserts(m, budget);
    } catch (const std::exception&) {
    }
  }
  if (budget.isSpent() && hooks.expansionStopped) hooks.expansionStopped();
  ReleaseRecords(m.EntInsertAry);
  ReleaseRecords(m.BlkInsertAry);
  ReleaseRecords(m.BlockAry);
  // Blocks' ellipses arrive placed with the expansion.
  if (!m.EntEllipseAry.isEmpty()) ExplodeEllipses(m);
  // How finely splines are cut and how dense a pattern may be follow the drawing's size.
  const real80 figures = m.EntHatchAry.isEmpty() && m.EntSplineAry.isEmpty() ? 0 : FiguresDiagonal(m);
  if (!m.EntHatchAry.isEmpty()) ExplodeHatches(m, figures);
  if (!m.EntPointAry.isEmpty()) ExplodePoints(m);
  if (!m.FaceAry.isEmpty()) ExplodeFaces(m);
  if (!m.LeaderAry.isEmpty()) ExplodeLeaders(m);
  if (!m.EntSolidAry.isEmpty()) ExplodeSolids(m);
  if (!m.EntSplineAry.isEmpty()) ExplodeSplines(m, figures);
  if (hooks.beforeExtents) hooks.beforeExtents(m);
  // Extents and pens in one pass over the records: the same results as
  // ComputeExtents followed by ResolvePens, reading the big arrays once.
  LayerLookup layers(m);
  ExtentsBuilder extents(layers);
  for (TAcadLineBlk& line : m.EntLineAry) {
    extents.add(line);
    ResolveRecordPens(line, layers);
  }
  for (TCircleBlk& circle : m.EntCircleAry) {
    extents.add(circle);
    ResolveRecordPens(circle, layers);
  }
  for (TArcBlk& arc : m.EntArcAry) {
    extents.add(arc);
    ResolveRecordPens(arc, layers);
  }
  for (TFillBlk& fill : m.EntFillAry) {
    extents.add(fill);
    ResolveRecordPens(fill, layers);
  }
  for (TTextBlk& text : m.EntTextAry) {
    extents.add(text);
    ResolveTextPens(text, layers);
  }
  const WorldBox box = extents.result();
  if (!m.EntXlineAry.isEmpty()) AddConstructionLines(m, box, layers);
  return box;
}
