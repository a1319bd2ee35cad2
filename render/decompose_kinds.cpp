#include "render/decompose_kinds.h"

#include "model/array_growth.h"
#include "model/block_expansion.h"
#include "model/layer_colour.h"
#include "render/geometry.h"
#include "render/piece_look.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// The elements an MLINE style may have (CAD programs allow 16).
constexpr qsizetype kMostMlineElements = 16;

template <class Record, class Source>
Record& AppendPiece(DynArray<Record>& records, const Source& source) {
  Record& r = AppendRecord(records);
  r.bname = source.bname;
  r.layer = source.layer;
  if constexpr (requires { r.ltype; }) r.ltype = source.ltype;
  r.color = source.color;
  r.code67 = source.code67;
  return r;
}

TAcadLineBlk& AddLine(DynArray<TAcadLineBlk>& lines, const TAcadLineBlk& pen, const TAcadPoint& from,
                      const TAcadPoint& to) {
  TAcadLineBlk& line = AppendRecord(lines);
  line = pen;
  line.st = from;
  line.ed = to;
  return line;
}

template <class Source>
TAcadLineBlk PenOf(const Source& source) {
  TAcadLineBlk pen;
  TakeLookOf(source, pen);
  return pen;
}

// A piece's own colour as the reader would have settled it: BYBLOCK follows
// its source, BYLAYER takes the layer's colour, except inside a block on
// layer "0", where the reference settles it.
template <class Source>
std::int16_t PieceColour(DrawingModel& m, const Source& source, std::int16_t colour) {
  if (colour == kColorByBlock) return source.color;
  if (colour != kColorByLayer) return colour;
  if (!source.bname.isEmpty() && source.layer == kLayerZero) return kColorByLayer;
  return LayerColorOf(m, source.layer);
}

TAcadPoint Along(const TAcadPoint& p, const TAcadPoint& v, real80 t) {
  return {p.x + v.x * t, p.y + v.y * t, p.z + v.z * t};
}

// ---- MLINE

// The drawing's MLINE styles, looked up by handle and by name (the first of
// each, case aside), with the lowest and highest offset of each style's
// elements: a drawing of many MLINEs and many styles, or of a style of a
// million elements, is looked through once, not once an MLINE or a point.
class MlineStyles {
public:
  explicit MlineStyles(const DrawingModel& m) : styles_(m.MlineStyleAry) {
    for (qsizetype i = 0; i < styles_.size(); ++i) {
      const TMlineStyle& style = styles_[i];
      const QString handle = style.handle.toCaseFolded();
      const QString name = style.name.toCaseFolded();
      if (!byHandle_.contains(handle)) byHandle_.insert(handle, i);
      if (!byName_.contains(name)) byName_.insert(name, i);
      real80 low = 0;
      real80 high = 0;
      for (const TMlineElement& element : style.elements) {
        low = std::min<real80>(low, element.offset);
        high = std::max<real80>(high, element.offset);
      }
      extents_.push_back({low, high});
    }
  }

  // The style of the MLINE: by its handle when it names one, else by its name.
  qsizetype of(const TMlineBlk& mline) const {
    if (!mline.styleHandle.isEmpty()) {
      const qsizetype i = byHandle_.value(mline.styleHandle.toCaseFolded(), -1);
      if (i >= 0) return i;
    }
    return byName_.value(mline.styleName.toCaseFolded(), -1);
  }
  const TMlineStyle* at(qsizetype i) const { return i >= 0 ? &styles_[i] : nullptr; }
  // The lowest and highest offset of the style's elements (0 and 0 without one).
  std::pair<real80, real80> extent(qsizetype i) const {
    return i >= 0 ? extents_[i] : std::pair<real80, real80>{0, 0};
  }

private:
  const DynArray<TMlineStyle>& styles_;
  QHash<QString, qsizetype> byHandle_;
  QHash<QString, qsizetype> byName_;
  QList<std::pair<real80, real80>> extents_;
};

// Where element e crosses the miter at vertex i: the file's own distance
// along the miter, or the style's offset when the file gives none.
// (`extent`: the lowest and highest offset of the style's elements.)
TAcadPoint ElementPoint(const TMlineBlk& mline, const TMlineStyle* style, const std::pair<real80, real80>& extent,
                        qsizetype i, qsizetype e) {
  const TMlineVertex& v = mline.vertices[i];
  if (e < v.params.size() && !v.params[e].isEmpty()) return Along(v.point, v.miter, v.params[e].first());
  if (!style || e >= style->elements.size()) return v.point;
  const auto [low, high] = extent;
  const real80 shift = mline.justification == 0 ? high : mline.justification == 2 ? low : 0;
  // Along a miter that meets the segment at a slant the lines lie further out.
  const real80 across = std::fabs(v.direction.x * v.miter.y - v.direction.y * v.miter.x);
  const real80 slant = across > 0.1L ? 1 / across : 1;
  return Along(v.point, v.miter, (style->elements[e].offset - shift) * mline.scale * slant);
}

// A half circle from a to b bulging away along `away`: a round cap.
void AddRoundCap(DynArray<TArcBlk>& arcs, const TAcadLineBlk& pen, const TAcadPoint& a, const TAcadPoint& b,
                 const TAcadPoint& away) {
  const TAcadPoint centre{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  const real80 radius = std::hypot(a.x - centre.x, a.y - centre.y);
  if (!(radius > 0)) return;
  real80 start = std::atan2(a.y - centre.y, a.x - centre.x);
  // Counter-clockwise from a passes (centre + a turned left): away or not.
  const real80 leftX = -(a.y - centre.y);
  const real80 leftY = a.x - centre.x;
  if (leftX * away.x + leftY * away.y < 0) start += kPi;
  TArcBlk arc;
  TakeLookOf(pen, arc);
  arc.center = centre;
  arc.hankei = static_cast<double>(radius);
  arc.st = static_cast<double>(start / kDegreesToRadians);
  arc.ed = arc.st + 180;
  arcs.push_back(arc);
}

// Breaks one MLINE into lines and arcs, unless they would pass `budget`
// (what the drawing's MLINEs may still make, less what this one makes).
void ExplodeMline(DrawingModel& m, const MlineStyles& styles, const TMlineBlk& mline, qsizetype& budget) {
  const qsizetype styleIndex = styles.of(mline);
  const TMlineStyle* style = styles.at(styleIndex);
  const std::pair<real80, real80> extent = styles.extent(styleIndex);
  const qsizetype count = mline.vertices.size();
  if (count < 2) return;
  qsizetype elements = style ? style->elements.size() : 0;
  for (const TMlineVertex& v : mline.vertices) elements = std::max(elements, v.params.size());
  elements = std::min(elements, kMostMlineElements);
  if (elements == 0) return;
  const bool inBlock = !mline.bname.isEmpty();
  DynArray<TAcadLineBlk>& lines = inBlock ? m.BlkLineAry : m.EntLineAry;
  DynArray<TArcBlk>& arcs = inBlock ? m.BlkArcAry : m.EntArcAry;
  const bool closed = mline.code71 & 2;
  QList<TAcadLineBlk> pens;
  qsizetype lowest = 0;
  qsizetype highest = 0;
  for (qsizetype e = 0; e < elements; ++e) {
    TAcadLineBlk pen = PenOf(mline);
    if (style && e < style->elements.size()) {
      const TMlineElement& element = style->elements[e];
      pen.color = PieceColour(m, mline, element.color);
      if (element.ltype != QStringLiteral("BYBLOCK")) pen.ltype = element.ltype;
      if (element.offset < style->elements[lowest].offset) lowest = e;
      if (element.offset > style->elements[highest].offset) highest = e;
    }
    pens.push_back(pen);
  }
  const qsizetype segments = closed ? count : count - 1;
  // Each element's segments, a line across at each vertex and two caps at most.
  const qsizetype most = (elements + 1) * (count + 2);
  if (most > budget) return;
  budget -= most;
  for (qsizetype e = 0; e < elements; ++e) {
    for (qsizetype i = 0; i < segments; ++i) {
      AddLine(lines, pens[e], ElementPoint(mline, style, extent, i, e),
              ElementPoint(mline, style, extent, (i + 1) % count, e));
    }
  }
  if (!style || elements < 2) return;
  const std::int16_t flags = style->code70;
  const auto across = [&](qsizetype i) {
    AddLine(lines, pens[highest], ElementPoint(mline, style, extent, i, highest),
            ElementPoint(mline, style, extent, i, lowest));
  };
  if (flags & 1) {  // miters at the inner vertices
    for (qsizetype i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) across(i);
  }
  if (closed) return;
  const TMlineVertex& first = mline.vertices.first();
  const TMlineVertex& last = mline.vertices.last();
  if (!(mline.code71 & 4)) {
    if (flags & 16) across(0);
    if (flags & 64) {
      AddRoundCap(arcs, pens[highest], ElementPoint(mline, style, extent, 0, highest),
                  ElementPoint(mline, style, extent, 0, lowest),
                  {-first.direction.x, -first.direction.y, 0});
    }
  }
  if (!(mline.code71 & 8)) {
    if (flags & 256) across(count - 1);
    if (flags & 1024) {
      // The last vertex's direction is the last segment's.
      const TMlineVertex& before = mline.vertices[count - 2];
      AddRoundCap(arcs, pens[highest], ElementPoint(mline, style, extent, count - 1, highest),
                  ElementPoint(mline, style, extent, count - 1, lowest),
                  {last.point.x - before.point.x, last.point.y - before.point.y, 0});
    }
  }
}

// ---- MULTILEADER

void AddArrowhead(DynArray<TFillBlk>& fills, const TMleaderBlk& leader, std::int16_t colour,
                  const QList<TAcadPoint>& line) {
  const real80 size = leader.arrowSize;
  if (!(size > 0) || !std::isfinite(size) || line.size() < 2) return;
  const TAcadPoint& tip = line.first();
  // Towards the first vertex apart from the tip.
  for (qsizetype i = 1; i < line.size(); ++i) {
    const real80 dx = line[i].x - tip.x;
    const real80 dy = line[i].y - tip.y;
    const real80 length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) continue;
    const real80 ux = dx / length;
    const real80 uy = dy / length;
    const real80 half = size / 6;  // a closed filled arrow: a third as wide as long
    const TAcadPoint base = Along(tip, {ux, uy, 0}, size);
    TFillBlk& fill = AppendPiece(fills, leader);
    fill.color = colour;
    fill.rings.push_back({tip, {base.x - uy * half, base.y + ux * half, tip.z}, {base.x + uy * half, base.y - ux * half, tip.z}});
    return;
  }
}

void ExplodeMleader(DrawingModel& m, const TMleaderBlk& leader, const QHash<QString, qsizetype>& blocksByHandle,
                    const QHash<QString, qsizetype>& blocksByName) {
  const bool inBlock = !leader.bname.isEmpty();
  if (leader.lineType != 0) {
    TAcadLineBlk pen = PenOf(leader);
    pen.color = PieceColour(m, leader, leader.lineColor);
    DynArray<TAcadLineBlk>& lines = inBlock ? m.BlkLineAry : m.EntLineAry;
    for (const QList<TAcadPoint>& line : leader.lines) {
      for (qsizetype i = 0; i + 1 < line.size(); ++i) AddLine(lines, pen, line[i], line[i + 1]);
      AddArrowhead(inBlock ? m.BlkFillAry : m.EntFillAry, leader, pen.color, line);
    }
    if (leader.hasDogleg && leader.lineType == 1) {
      for (const auto& [from, to] : leader.doglegs) AddLine(lines, pen, from, to);
    }
  }
  if (leader.hasText && !leader.text.isEmpty() && leader.textHeight > 0) {
    TTextBlk& text = AppendPiece(inBlock ? m.BlkTextAry : m.EntTextAry, leader);
    text.mtflag = true;
    text.str = leader.text;
    text.pt10 = leader.textPoint;
    text.pt11 = leader.textDirection;
    text.code40 = leader.textHeight;
    text.code71 = std::clamp<std::int16_t>(leader.textAttachment, 1, 9);
    if (leader.textWidth > 0) {
      text.code41 = leader.textWidth;
      text.wraps = true;
    }
  } else if (leader.hasBlock) {
    const qsizetype b = blocksByHandle.value(leader.blockHandle.toUpper(), -1);
    if (b < 0) return;
    const qsizetype owner = inBlock ? blocksByName.value(leader.bname, -1) : -1;
    if (inBlock && owner < 0) return;
    TInsertBlk& reference = AppendRecord(inBlock ? m.BlockAry[owner].InsertAry : m.EntInsertAry);
    reference.name = m.BlockAry[b].name;
    reference.layer = leader.layer;
    reference.ltype = leader.ltype;
    reference.color = leader.color;
    reference.code67 = leader.code67;
    reference.base = leader.blockPoint;
    reference.scale = leader.blockScale;
    reference.rotate = static_cast<double>(leader.blockRotation / kDegreesToRadians);
    reference.dimBlkName = leader.bname;
  }
}

}  // namespace

void AddMeshEdges(const TLwpBlk& p, const QList<TLwpVer>& v, DynArray<TAcadLineBlk>& lines) {
  const TAcadLineBlk pen = PenOf(p);
  const qsizetype count = v.size();
  if (p.code70 & 16) {
    const qsizetype m = p.code71;
    const qsizetype n = p.code72;
    if (m <= 0 || n <= 0) return;
    const auto at = [&](qsizetype i, qsizetype j) { return i * n + j; };
    for (qsizetype i = 0; i < m && at(i, 0) < count; ++i) {
      for (qsizetype j = 0; j < n; ++j) {
        const qsizetype here = at(i, j);
        if (here >= count) break;
        // Along M (to the next row) and along N (to the next column).
        const bool lastRow = i + 1 == m;
        const bool lastColumn = j + 1 == n;
        if (!lastRow && at(i + 1, j) < count) AddLine(lines, pen, v[here].code10, v[at(i + 1, j)].code10);
        if (lastRow && (p.code70 & 1) && m > 1) AddLine(lines, pen, v[here].code10, v[at(0, j)].code10);
        if (!lastColumn && here + 1 < count) AddLine(lines, pen, v[here].code10, v[here + 1].code10);
        if (lastColumn && (p.code70 & 32) && n > 1) AddLine(lines, pen, v[here].code10, v[at(i, 0)].code10);
      }
    }
    return;
  }
  // Polyface: the vertices that are no face records, numbered from 1.
  QList<qsizetype> points;
  for (qsizetype i = 0; i < count; ++i) {
    if (!(v[i].code70 & 128) || (v[i].code70 & 64)) points.push_back(i);
  }
  QSet<quint64> drawn;
  const QList<std::int32_t>& faces = p.faces;
  for (qsizetype f = 0; f < faces.size();) {
    const qsizetype corners = std::min<qsizetype>(std::max(faces[f], 0), faces.size() - f - 1);
    const qsizetype first = f + 1;
    f = first + corners;
    for (qsizetype c = 0; c < corners; ++c) {
      const std::int32_t from = faces[first + c];
      const std::int32_t to = faces[first + (c + 1) % corners];
      if (from <= 0) continue;  // hidden
      const qsizetype a = from - 1;
      const qsizetype b = std::abs(static_cast<qsizetype>(to)) - 1;
      if (a >= points.size() || b < 0 || b >= points.size() || a == b) continue;
      const quint64 key = (static_cast<quint64>(std::min(a, b)) << 32) | static_cast<quint64>(std::max(a, b));
      if (drawn.contains(key)) continue;
      drawn.insert(key);
      AddLine(lines, pen, v[points[a]].code10, v[points[b]].code10);
    }
  }
}

void ExplodeMlinesAndLeaders(DrawingModel& m) {
  if (!m.MlineAry.isEmpty()) {
    const MlineStyles styles(m);
    // As many pieces as a drawing's block references may expand to.
    qsizetype budget = ExpansionBudget::DefaultRecords();
    for (const TMlineBlk& mline : m.MlineAry) {
      if (mline.code60 == 0) ExplodeMline(m, styles, mline, budget);
    }
  }
  m.MlineAry.clear();
  if (m.MleaderAry.isEmpty()) return;
  QHash<QString, qsizetype> blocksByHandle;
  QHash<QString, qsizetype> blocksByName;
  for (qsizetype b = 0; b < m.BlockAry.size(); ++b) {
    const TBlockBlk& block = m.BlockAry[b];
    if (!block.recordHandle.isEmpty()) blocksByHandle.insert(block.recordHandle.toUpper(), b);
    if (!blocksByName.contains(block.name)) blocksByName.insert(block.name, b);
  }
  for (const TMleaderBlk& leader : m.MleaderAry) {
    if (leader.code60 == 0) ExplodeMleader(m, leader, blocksByHandle, blocksByName);
  }
  m.MleaderAry.clear();
}
