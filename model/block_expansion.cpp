#include "model/block_expansion.h"

#include "model/array_growth.h"
#include "model/dxf_mtext_frame.h"
#include "model/extended_math.h"
#include "model/layer_colour.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

constexpr real80 kDegreesToRadians = 0.017453292519943295769L;

// Where each block's entities sit in the block arrays, found once by name
// instead of scanning every array for every reference. Same records, same
// order as a scan would give.
struct BlockContents {
  QList<qsizetype> lines;
  QList<qsizetype> circles;
  QList<qsizetype> arcs;
  QList<qsizetype> texts;
  QList<qsizetype> solids;
  QList<qsizetype> ellipses;
  QList<qsizetype> splines;
  QList<qsizetype> faces;
  QList<qsizetype> leaders;
  QList<qsizetype> hatches;
  QList<qsizetype> points;
  QList<qsizetype> fills;
  // Budget units of one placed copy of everything, and of a dimension picture.
  qsizetype units = 0;
  qsizetype pictureUnits = 0;
};

// What a copy costs, in units of about one drawn line (see ExpansionBudget).
// A text is painted glyph by glyph; the broken-down kinds count the lines
// and fill points preparation makes of them.
constexpr qsizetype kTextUnits = 8;
constexpr qsizetype kCharactersPerUnit = 32;
constexpr real80 kChordRadians = 10 * 0.017453292519943295769L;
constexpr qsizetype kMostChords = 36000;
constexpr qsizetype kBulgeChords = 36;

qsizetype Units(const TTextBlk& t) { return kTextUnits + t.str.size() / kCharactersPerUnit; }

qsizetype Units(const TEllipseBlk& e) {
  real80 range = static_cast<real80>(e.owari) - e.kaisi;
  if (!std::isfinite(range)) return 1;
  if (range < 0) range += 2 * 3.14159265358979323846L;
  return std::clamp<qsizetype>(static_cast<qsizetype>(std::min<real80>(std::ceil(range / kChordRadians), kMostChords)),
                               1, kMostChords);
}

qsizetype Units(const TSplineBlk& spline) {
  return std::max<qsizetype>(1, spline.code10Ary.size() + spline.code11Ary.size());
}

qsizetype Units(const THatchBlk& hatch) {
  qsizetype units = 1;
  for (const QList<TLwpVer>& loop : hatch.loops) {
    for (const TLwpVer& v : loop) units += v.code42 != 0 ? kBulgeChords : 1;
  }
  return units;
}

qsizetype Units(const TFillBlk& fill) {
  qsizetype units = 1;
  units += fill.rings.pointCount();
  return units;
}

class BlockIndex {
public:
  explicit BlockIndex(const DrawingModel& m) {
    for (qsizetype i = 0; i < m.BlockAry.size(); ++i) {
      if (!blocks_.contains(m.BlockAry[i].name)) blocks_.insert(m.BlockAry[i].name, i);
    }
    collect(m.BlkLineAry, &BlockContents::lines);
    collect(m.BlkCircleAry, &BlockContents::circles);
    collect(m.BlkArcAry, &BlockContents::arcs);
    collect(m.BlkTextAry, &BlockContents::texts);
    collect(m.BlkSolidAry, &BlockContents::solids);
    collect(m.BlkEllipseAry, &BlockContents::ellipses);
    collect(m.BlkSplineAry, &BlockContents::splines);
    collect(m.BlkFaceAry, &BlockContents::faces);
    collect(m.BlkLeaderAry, &BlockContents::leaders);
    collect(m.BlkHatchAry, &BlockContents::hatches);
    collect(m.BlkPointAry, &BlockContents::points);
    collect(m.BlkFillAry, &BlockContents::fills);
    for (BlockContents& contents : contents_) {
      const auto sum = [](const QList<qsizetype>& indexes, const auto& records) {
        qsizetype units = 0;
        for (const qsizetype i : indexes) units += Units(records[i]);
        return units;
      };
      const qsizetype textUnits = sum(contents.texts, m.BlkTextAry);
      contents.units = contents.lines.size() + contents.circles.size() + contents.arcs.size() + textUnits +
                       4 * (contents.solids.size() + contents.faces.size()) + 3 * contents.leaders.size() +
                       contents.points.size() + sum(contents.ellipses, m.BlkEllipseAry) +
                       sum(contents.splines, m.BlkSplineAry) + sum(contents.hatches, m.BlkHatchAry) +
                       sum(contents.fills, m.BlkFillAry);
      contents.pictureUnits = contents.lines.size() + contents.arcs.size() + 3 * contents.solids.size() + textUnits;
    }
  }

  // The first block of that name, or -1.
  qsizetype blockOf(const QString& name) const { return blocks_.value(name, -1); }
  const BlockContents& contentsOf(const QString& name) const {
    static const BlockContents kNone;
    const auto found = contents_.find(name);
    return found == contents_.end() ? kNone : found.value();
  }

private:
  template <class Record>
  void collect(const DynArray<Record>& records, QList<qsizetype> BlockContents::*list) {
    for (qsizetype i = 0; i < records.size(); ++i) (contents_[records[i].bname].*list).push_back(i);
  }

  QHash<QString, qsizetype> blocks_;
  QHash<QString, BlockContents> contents_;
};

constexpr real80 kRadiansToDegrees = 57.295779513082320876798L;
// Deeper chains than this are not drawn (real drawings nest a few levels).
constexpr int kMostLevels = 64;

// Where a reference puts its block: the full plane transform (mirrors and
// unequal scales included), z scaled apart.
struct Affine {
  real80 a = 1, b = 0, c = 0, d = 1;  // x' = a·x + b·y + tx, y' = c·x + d·y + ty
  real80 tx = 0, ty = 0;
  real80 sz = 1, tz = 0;

  TAcadPoint point(const TAcadPoint& p) const {
    return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, sz * p.z + tz};
  }
  TAcadPoint vector(const TAcadPoint& v) const { return {a * v.x + b * v.y, c * v.x + d * v.y, sz * v.z}; }
  bool mirrored() const { return a * d - b * c < 0; }
  // How much the block's x axis is stretched: the scale of radii and heights.
  real80 xScale() const { return std::hypot(a, c); }
  // This placement followed by `outer`.
  Affine then(const Affine& outer) const {
    Affine r;
    r.a = outer.a * a + outer.b * c;
    r.b = outer.a * b + outer.b * d;
    r.c = outer.c * a + outer.d * c;
    r.d = outer.c * b + outer.d * d;
    r.tx = outer.a * tx + outer.b * ty + outer.tx;
    r.ty = outer.c * tx + outer.d * ty + outer.ty;
    r.sz = outer.sz * sz;
    r.tz = outer.sz * tz + outer.tz;
    return r;
  }
};

// A reference as its block's contents see it: where they go and what layer
// "0" stands for there.
struct Reference {
  Affine place;
  // The sum of the references' rotations, a rotation inside a mirror turning
  // the other way.
  real80 turn = 0;
  // Every level had positive scales: arcs and texts turn by `turn` exactly.
  bool plainTurn = true;
  SharedName layer;
  SharedName ltype;
  std::int16_t code67 = 0;
  TAcadPoint code210 = kExtrusionUp;
};

Affine PlacementOf(const TBlockBlk& block, const TInsertBlk& r) {
  real80 sine = 0;
  real80 cosine = 1;
  SinCos80(static_cast<real80>(r.rotate) * kDegreesToRadians, sine, cosine);
  Affine t;
  t.a = cosine * r.scale.x;
  t.b = -sine * r.scale.y;
  t.c = sine * r.scale.x;
  t.d = cosine * r.scale.y;
  t.tx = r.base.x - (t.a * block.base.x + t.b * block.base.y);
  t.ty = r.base.y - (t.c * block.base.x + t.d * block.base.y);
  t.sz = r.scale.z;
  t.tz = r.base.z - r.scale.z * block.base.z;
  return t;
}

// A reference from ENTITIES (or held in BlkInsertAry) to its block.
Reference TopReference(const TBlockBlk& block, const TInsertBlk& r) {
  Reference ref;
  ref.place = PlacementOf(block, r);
  ref.turn = r.rotate;
  ref.plainTurn = r.scale.x > 0 && r.scale.y > 0;
  ref.layer = r.layer;
  ref.ltype = r.ltype;
  ref.code67 = r.code67;
  ref.code210 = r.code210;
  return ref;
}

// Reference `nested`, found in a block placed by `parent`, as seen from the top.
Reference NestedReference(const Reference& parent, const TBlockBlk& nestedBlock, const TInsertBlk& nested) {
  Reference ref;
  ref.place = PlacementOf(nestedBlock, nested).then(parent.place);
  ref.turn = parent.turn + (parent.place.mirrored() ? -nested.rotate : nested.rotate);
  ref.plainTurn = parent.plainTurn && nested.scale.x > 0 && nested.scale.y > 0;
  const bool floating = nested.layer == kLayerZero || nested.color == kColorByBlock;
  ref.layer = floating ? parent.layer : nested.layer;
  ref.ltype = floating ? parent.ltype : nested.ltype;
  ref.code67 = parent.code67;
  ref.code210 = parent.code210;
  return ref;
}

// The layer rule: what sits on layer "0" takes the reference's layer (and
// linetype); its colour follows that layer unless it has one of its own.
const SharedName kByBlockLinetype(QStringLiteral("BYBLOCK"));

// A record that takes its layer's colour takes its true colour too, unless
// it has one of its own.
template <class Record>
void TakeLayerTrueColour(const DrawingModel& m, Record& copy, const QString& layer) {
  if constexpr (requires { copy.trueColor; }) {
    if (copy.trueColor >= 0) return;
    const int index = FindLayerIndex(m, layer);
    if (index >= 0) copy.trueColor = m.LayerAry[index].trueColor;
  }
}

template <class Record>
void TakeReferenceLayer(DrawingModel& m, Record& copy, const Reference& r) {
  if (copy.layer != kLayerZero && copy.color != kColorByBlock) return;
  copy.layer = r.layer;
  if constexpr (requires { copy.ltype; }) copy.ltype = r.ltype;
  if (copy.color == kColorByLayer || copy.color == kColorByBlock) {
    copy.color = LayerColorOf(m, r.layer);
    TakeLayerTrueColour(m, copy, r.layer);
  }
}

// Linetype patterns grow and shrink with the reference's scale; BYBLOCK
// takes the reference's linetype.
template <class Record>
void PlaceLinetype(Record& copy, const Reference& r) {
  if constexpr (requires { copy.ltScale; }) {
    const auto k = static_cast<double>(r.place.xScale());
    if (std::isfinite(k) && k > 0) {
      copy.ltScale = static_cast<decltype(copy.ltScale)>(copy.ltScale * k);
      if constexpr (requires { copy.ltPhase; }) copy.ltPhase *= k;
    }
  }
  if constexpr (requires { copy.ltype; }) {
    if (copy.ltype == kByBlockLinetype) copy.ltype = r.ltype;
  }
}

template <class Record>
void FinishCopy(DrawingModel& m, Record& copy, const Reference& r) {
  if constexpr (requires { copy.code67; }) copy.code67 = r.code67;
  if constexpr (requires { copy.code210; }) copy.code210 = r.code210;
  TakeReferenceLayer(m, copy, r);
  PlaceLinetype(copy, r);
}

// Block records read on layer "0" keep BYLAYER for their reference to settle;
// copied without a reference they take their own layer's colour.
template <class Record>
void SettleOwnColour(DrawingModel& m, Record& copy) {
  if (copy.color == kColorByLayer || copy.color == kColorByBlock) {
    copy.color = LayerColorOf(m, copy.layer);
    TakeLayerTrueColour(m, copy, copy.layer);
  }
}

// An angle (degrees) of the block as the placement turns it.
real80 PlacedAngle(const Affine& place, real80 degrees) {
  real80 sine = 0;
  real80 cosine = 1;
  SinCos80(degrees * kDegreesToRadians, sine, cosine);
  const TAcadPoint v = place.vector({cosine, sine, 0});
  return std::atan2(v.y, v.x) * kRadiansToDegrees;
}

class Expander {
public:
  Expander(DrawingModel& m, ExpansionBudget& budget) : m_(m), index_(m), budget_(budget) {}

  const BlockIndex& index() const { return index_; }

  // Copies the block's contents for the reference; false when the budget
  // cannot pay for them (nothing is copied then).
  bool copyContents(const TBlockBlk& block, const Reference& r) {
    const BlockContents& contents = index_.contentsOf(block.name);
    if (!budget_.take(contents.units)) return false;
    const Affine& place = r.place;
    const real80 scale = place.xScale();
    for (const qsizetype i : contents.lines) {
      TAcadLineBlk& copy = AppendRecord(m_.EntLineAry) = m_.BlkLineAry[i];
      copy.st = place.point(copy.st);
      copy.ed = place.point(copy.ed);
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.circles) {
      TCircleBlk& copy = AppendRecord(m_.EntCircleAry) = m_.BlkCircleAry[i];
      copy.center = place.point(copy.center);
      copy.hankei = static_cast<double>(copy.hankei * scale);
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.arcs) {
      TArcBlk& copy = AppendRecord(m_.EntArcAry) = m_.BlkArcAry[i];
      copy.center = place.point(copy.center);
      copy.hankei = static_cast<double>(copy.hankei * scale);
      if (r.plainTurn) {
        copy.st += r.turn;
        copy.ed += r.turn;
      } else {
        const real80 start = PlacedAngle(place, copy.st);
        const real80 end = PlacedAngle(place, copy.ed);
        // A mirror reverses the arc's direction: it runs from the placed end.
        copy.st = static_cast<double>(place.mirrored() ? end : start);
        copy.ed = static_cast<double>(place.mirrored() ? start : end);
        if (place.mirrored()) copy.ltReverse = !copy.ltReverse;  // its pattern's start changed ends
      }
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.texts) {
      TTextBlk& copy = AppendRecord(m_.EntTextAry) = m_.BlkTextAry[i];
      copy.pt10 = place.point(copy.pt10);
      // An MTEXT's pt11 is a direction: it turns, it does not move.
      if (!copy.mtflag) {
        copy.pt11 = place.point(copy.pt11);
      } else if (copy.pt11.x != 0 || copy.pt11.y != 0) {
        copy.pt11 = place.vector(copy.pt11);
      }
      copy.code40 = static_cast<double>(copy.code40 * scale);
      if (copy.mtflag) ScaleMtextFrame(copy, scale);
      if (r.plainTurn) {
        copy.code50 += static_cast<double>(r.turn);
      } else {
        // A mirror shows the text mirrored, as it shows everything else: it
        // runs where its direction is placed, its glyphs reflected.
        copy.code50 = static_cast<double>(PlacedAngle(place, copy.code50));
        if (place.mirrored()) copy.mirror ^= 4;  // upside down, about the placed direction
      }
      FinishCopy(m_, copy, r);
    }
    copyPlacedOthers(contents, r);
    return true;
  }

  // A dimension's picture is drawn where it was drawn: no placement, no layer rule.
  bool copyDimensionPicture(const TBlockBlk& block) {
    const BlockContents& contents = index_.contentsOf(block.name);
    if (!budget_.take(contents.pictureUnits)) return false;
    for (const qsizetype i : contents.lines) SettleOwnColour(m_, m_.EntLineAry.emplace_back(m_.BlkLineAry[i]));
    for (const qsizetype i : contents.arcs) SettleOwnColour(m_, m_.EntArcAry.emplace_back(m_.BlkArcAry[i]));
    for (const qsizetype i : contents.solids) {
      const TSolidBlk solid = m_.BlkSolidAry[i];
      for (const auto& [from, to] : {std::pair{solid.p1, solid.p2}, {solid.p2, solid.p3}, {solid.p3, solid.p1}}) {
        TAcadLineBlk line;
        line.bname = solid.bname;
        line.layer = solid.layer;
        line.color = solid.color;
        line.ltype = solid.ltype;
        line.st = from;
        line.ed = to;
        SettleOwnColour(m_, line);
        m_.EntLineAry.push_back(std::move(line));
      }
    }
    for (const qsizetype i : contents.texts) SettleOwnColour(m_, m_.EntTextAry.emplace_back(m_.BlkTextAry[i]));
    return true;
  }

  // The references inside `block`, placed by `parent`, to any depth; a block
  // already on the way down is not entered again.
  bool expandNested(const TBlockBlk& block, const Reference& parent, QList<qsizetype>& chain) {
    if (chain.size() >= kMostLevels) return true;
    for (const TInsertBlk& nested : block.InsertAry) {
      if (nested.code60 != 0) continue;
      const qsizetype b = index_.blockOf(nested.name);
      if (b < 0 || chain.contains(b)) continue;
      if (!budget_.take(1)) return false;
      const TBlockBlk& inner = m_.BlockAry[b];
      const Reference ref = NestedReference(parent, inner, nested);
      if (!copyContents(inner, ref)) return false;
      if (inner.InsertAry.isEmpty()) continue;
      chain.push_back(b);
      const bool going = expandNested(inner, ref, chain);
      chain.pop_back();
      if (!going) return false;
    }
    return true;
  }

private:
  // Ellipses, splines, faces, leaders, solids, hatches, points and fills of
  // the block, placed; preparation breaks them down afterwards.
  void copyPlacedOthers(const BlockContents& contents, const Reference& r) {
    const Affine& place = r.place;
    for (const qsizetype i : contents.ellipses) {
      TEllipseBlk& copy = AppendRecord(m_.EntEllipseAry) = m_.BlkEllipseAry[i];
      copy.center = place.point(copy.center);
      copy.endpoint = place.vector(copy.endpoint);
      if (place.mirrored()) {  // the parameter runs the other way round
        const double start = copy.kaisi;
        copy.kaisi = -copy.owari;
        copy.owari = -start;
      }
      const TAcadPoint plane = copy.code210;  // the ellipse's own plane stays
      FinishCopy(m_, copy, r);
      copy.code210 = plane;
    }
    for (const qsizetype i : contents.splines) {
      TSplineBlk& copy = AppendRecord(m_.EntSplineAry) = m_.BlkSplineAry[i];
      for (TAcadPoint& p : copy.code10Ary) p = place.point(p);
      for (TAcadPoint& p : copy.code11Ary) p = place.point(p);  // a spline of fit points only
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.faces) {
      TFaceBlk& copy = AppendRecord(m_.FaceAry) = m_.BlkFaceAry[i];
      for (TAcadPoint& p : copy.pt) p = place.point(p);
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.leaders) {
      TLeaderBlk& copy = AppendRecord(m_.LeaderAry) = m_.BlkLeaderAry[i];
      copy.p1 = place.point(copy.p1);
      copy.p2 = place.point(copy.p2);
      copy.p3 = place.point(copy.p3);
      copy.code41 = static_cast<double>(copy.code41 * place.xScale());
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.solids) {
      TSolidBlk& copy = AppendRecord(m_.EntSolidAry) = m_.BlkSolidAry[i];
      for (TAcadPoint* p : {&copy.p1, &copy.p2, &copy.p3, &copy.p4}) *p = place.point(*p);
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.hatches) {
      THatchBlk& copy = AppendRecord(m_.EntHatchAry) = m_.BlkHatchAry[i];
      for (QList<TLwpVer>& loop : copy.loops) {
        for (TLwpVer& v : loop) {
          v.code10 = place.point(v.code10);
          if (place.mirrored()) v.code42 = -v.code42;
        }
      }
      for (THatchPatternLine& line : copy.pattern) {
        line.base = place.point(line.base);
        line.direction = place.vector(line.direction);
        line.offset = place.vector(line.offset);
      }
      const TAcadPoint plane = copy.code210;
      FinishCopy(m_, copy, r);
      copy.code210 = plane;
    }
    for (const qsizetype i : contents.points) {
      TPointBlk& copy = AppendRecord(m_.EntPointAry) = m_.BlkPointAry[i];
      copy.pt = place.point(copy.pt);
      FinishCopy(m_, copy, r);
    }
    for (const qsizetype i : contents.fills) {
      TFillBlk& copy = AppendRecord(m_.EntFillAry) = m_.BlkFillAry[i];
      for (TAcadPoint& p : copy.rings.points()) p = place.point(p);
      copy.minimumWidth = static_cast<double>(copy.minimumWidth * place.xScale());
      FinishCopy(m_, copy, r);
    }
  }

  DrawingModel& m_;
  const BlockIndex index_;
  ExpansionBudget& budget_;
};

QSet<QString> DimensionPictureNames(const DrawingModel& m) {
  QSet<QString> names;
  for (const TDimensionBlk& dimension : m.DimensionAry) names.insert(dimension.dimblkName);
  return names;
}

}  // namespace

TAcadPoint PlaceBlockPoint(const TAcadPoint& p, const TBlockBlk& block, const TInsertBlk& r) {
  return PlacementOf(block, r).point(p);
}

bool ExpansionBudget::take(qsizetype units) {
  if (spent_ || units > left_) {
    spent_ = true;
    return false;
  }
  left_ -= units;
  return true;
}

qsizetype ExpansionBudget::DefaultRecords() {
  constexpr qsizetype kBytesPerRecord = 256;
  constexpr qsizetype kLeast = 1'000'000;
  constexpr qsizetype kMost = 16'000'000;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kLeast;
  const qsizetype quarter = static_cast<qsizetype>(pages / 4) * pageSize;
  return std::clamp(quarter / kBytesPerRecord, kLeast, kMost);
}

qsizetype ExpansionBudget::ForDrawing(const DrawingModel& m) {
  // A million units take a second or two and a few hundred megabytes; real
  // drawings expand to a small part of this (a detail sheet of 2.6 MB to
  // 13 000 lines). Eight more a record read lets big drawings grow with
  // their size without a small one reaching gigabytes.
  constexpr qsizetype kLeast = 1'000'000;
  constexpr qsizetype kUnitsPerRecord = 8;
  qsizetype records = m.EntInsertAry.size() + m.DimensionAry.size();
  for (const TBlockBlk& block : m.BlockAry) records += 1 + block.InsertAry.size();
  const auto count = [&records](const auto&... arrays) { ((records += arrays.size()), ...); };
  count(m.BlkLineAry, m.BlkCircleAry, m.BlkArcAry, m.BlkTextAry, m.BlkSolidAry, m.BlkLwpVerAry, m.BlkEllipseAry,
        m.BlkSplineAry, m.BlkFaceAry, m.BlkLeaderAry, m.BlkHatchAry, m.BlkPointAry, m.BlkFillAry);
  count(m.EntLineAry, m.EntCircleAry, m.EntArcAry, m.EntTextAry, m.EntSolidAry, m.EntEllipseAry, m.EntLwpVerAry,
        m.EntSplineAry, m.FaceAry, m.LeaderAry, m.EntHatchAry, m.EntPointAry, m.EntFillAry);
  return std::min(DefaultRecords(), kLeast + kUnitsPerRecord * records);
}

void ExpandEntityInserts(DrawingModel& m) {
  ExpansionBudget budget(ExpansionBudget::ForDrawing(m));
  ExpandEntityInserts(m, budget);
}

void ExpandInserts(DrawingModel& m) {
  ExpansionBudget budget(ExpansionBudget::ForDrawing(m));
  ExpandInserts(m, budget);
}

void ExpandNestedInserts(DrawingModel& m) {
  ExpansionBudget budget(ExpansionBudget::ForDrawing(m));
  ExpandNestedInserts(m, budget);
}

void ExpandEntityInserts(DrawingModel& m, ExpansionBudget& budget) {
  Expander expander(m, budget);
  for (qsizetype i = 0; i < m.EntInsertAry.size(); ++i) {
    const TInsertBlk r = m.EntInsertAry[i];
    if (r.code60 != 0) continue;
    const qsizetype b = expander.index().blockOf(r.name);
    if (b < 0) continue;
    if (!expander.copyContents(m.BlockAry[b], TopReference(m.BlockAry[b], r))) return;
  }
}

void ExpandInserts(DrawingModel& m, ExpansionBudget& budget) {
  Expander expander(m, budget);
  const QSet<QString> pictures = DimensionPictureNames(m);
  QHash<QString, QList<qsizetype>> referencesByName;
  for (qsizetype i = 0; i < m.EntInsertAry.size(); ++i) {
    if (m.EntInsertAry[i].code60 == 0) referencesByName[m.EntInsertAry[i].name].push_back(i);
  }
  // Anonymous blocks that a reference places (tables, dimensions inside
  // blocks, a multileader's block) are drawn where it puts them, not where
  // they stand as well.
  QSet<QString> placed;
  for (const TBlockBlk& block : m.BlockAry) {
    for (const TInsertBlk& nested : block.InsertAry) placed.insert(nested.name);
  }
  // References inside an anonymous block that is no dimension's picture are
  // left out when the drawing has dimensions, unless a reference places it.
  const auto nestedShown = [&](const TBlockBlk& block) {
    return !block.name.startsWith(u'*') || m.DimensionAry.isEmpty() || pictures.contains(block.name) ||
           referencesByName.contains(block.name);
  };
  QList<qsizetype> chain;
  for (qsizetype b = 0; b < m.BlockAry.size(); ++b) {
    const TBlockBlk block = m.BlockAry[b];
    if (pictures.contains(block.name) && !expander.copyDimensionPicture(block)) return;
    if (block.InsertAry.isEmpty() || !nestedShown(block)) continue;
    chain = {b};
    for (const qsizetype ri : referencesByName.value(block.name)) {
      if (!expander.expandNested(block, TopReference(block, m.EntInsertAry[ri]), chain)) return;
    }
    if (block.name.startsWith(u'*') && !referencesByName.contains(block.name) && !placed.contains(block.name)) {
      // Anonymous blocks' references are drawn where they stand, on the
      // block's layer where they are on layer "0".
      Reference unplaced;
      unplaced.layer = block.layer;
      unplaced.ltype = block.ltype;
      if (!expander.expandNested(block, unplaced, chain)) return;
    }
  }
  ExpandNestedInserts(m, budget);
}

void ExpandNestedInserts(DrawingModel& m, ExpansionBudget& budget) {
  Expander expander(m, budget);
  for (qsizetype i = 0; i < m.BlkInsertAry.size(); ++i) {
    const TInsertBlk c = m.BlkInsertAry[i];
    if (c.code60 != 0) continue;
    const qsizetype b = expander.index().blockOf(c.name);
    if (b < 0) continue;
    if (!expander.copyContents(m.BlockAry[b], TopReference(m.BlockAry[b], c))) return;
  }
}
