#include "model/block_expansion.h"

#include "model/array_growth.h"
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

  qsizetype placedRecords() const { return lines.size() + circles.size() + arcs.size() + texts.size(); }
};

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

// The layer rule: what sits on layer "0" or is BYBLOCK takes the reference's
// layer (and linetype) and that layer's colour.
template <class Record>
void TakeReferenceLayer(DrawingModel& m, Record& copy, const TInsertBlk& r) {
  if (copy.layer != kLayerZero && copy.color != kColorByBlock) return;
  copy.layer = r.layer;
  if constexpr (requires { copy.ltype; }) copy.ltype = r.ltype;
  copy.color = LayerColorOf(m, r.layer);
}

template <class Record>
void FinishCopy(DrawingModel& m, Record& copy, const TInsertBlk& r) {
  copy.code67 = r.code67;
  copy.code210 = r.code210;
  TakeReferenceLayer(m, copy, r);
}

enum class MtextDirection { KeptForMtext, AlwaysPlaced };

// The placement of one reference, with its rotation's cosine and sine worked
// out once for all the points of the block.
class Placement {
public:
  Placement(const TBlockBlk& block, const TInsertBlk& r)
      : blockBase_(block.base), scale_(r.scale), base_(r.base) {
    const real80 a = static_cast<real80>(r.rotate) * kDegreesToRadians;
    SinCos80(a, sin_, cos_);
  }
  TAcadPoint operator()(const TAcadPoint& p) const {
    const real80 x = (p.x - blockBase_.x) * scale_.x;
    const real80 y = (p.y - blockBase_.y) * scale_.y;
    const real80 z = (p.z - blockBase_.z) * scale_.z;
    return {x * cos_ - y * sin_ + base_.x, x * sin_ + y * cos_ + base_.y, z + base_.z};
  }

private:
  TAcadPoint blockBase_;
  TAcadPoint scale_;
  TAcadPoint base_;
  real80 cos_ = 1;
  real80 sin_ = 0;
};

// Copies block B's lines, circles, arcs and texts for reference R; false when
// the budget cannot pay for them (nothing is copied then).
bool CopyBlock(DrawingModel& m, const BlockIndex& index, const TBlockBlk& block, const TInsertBlk& r,
               MtextDirection direction, ExpansionBudget& budget) {
  const BlockContents& contents = index.contentsOf(block.name);
  if (!budget.take(contents.placedRecords())) return false;
  const real80 scale = std::fabs(r.scale.x);
  const Placement place(block, r);
  for (const qsizetype i : contents.lines) {
    TAcadLineBlk& copy = AppendRecord(m.EntLineAry) = m.BlkLineAry[i];
    copy.st = place(copy.st);
    copy.ed = place(copy.ed);
    FinishCopy(m, copy, r);
  }
  for (const qsizetype i : contents.circles) {
    TCircleBlk& copy = AppendRecord(m.EntCircleAry) = m.BlkCircleAry[i];
    copy.center = place(copy.center);
    copy.hankei = static_cast<double>(copy.hankei * scale);
    FinishCopy(m, copy, r);
  }
  for (const qsizetype i : contents.arcs) {
    TArcBlk& copy = AppendRecord(m.EntArcAry) = m.BlkArcAry[i];
    copy.center = place(copy.center);
    copy.hankei = static_cast<double>(copy.hankei * scale);
    copy.st += r.rotate;
    copy.ed += r.rotate;
    FinishCopy(m, copy, r);
  }
  for (const qsizetype i : contents.texts) {
    TTextBlk& copy = AppendRecord(m.EntTextAry) = m.BlkTextAry[i];
    copy.pt10 = place(copy.pt10);
    // An MTEXT's pt11 is a direction, not a point.
    if (!copy.mtflag || direction == MtextDirection::AlwaysPlaced) copy.pt11 = place(copy.pt11);
    copy.code40 = static_cast<double>(copy.code40 * scale);
    copy.code50 += r.rotate;
    FinishCopy(m, copy, r);
  }
  return true;
}

// A dimension's picture is drawn where it was drawn: no placement, no layer rule.
bool CopyDimensionPicture(DrawingModel& m, const BlockIndex& index, const TBlockBlk& block,
                          ExpansionBudget& budget) {
  const BlockContents& contents = index.contentsOf(block.name);
  if (!budget.take(contents.lines.size() + contents.arcs.size() + 3 * contents.solids.size() +
                   contents.texts.size())) {
    return false;
  }
  for (const qsizetype i : contents.lines) m.EntLineAry.push_back(m.BlkLineAry[i]);
  for (const qsizetype i : contents.arcs) m.EntArcAry.push_back(m.BlkArcAry[i]);
  for (const qsizetype i : contents.solids) {
    const TSolidBlk solid = m.BlkSolidAry[i];
    for (const auto& [from, to] : {std::pair{solid.p1, solid.p2}, {solid.p2, solid.p3}, {solid.p3, solid.p1}}) {
      TAcadLineBlk line;
      line.bname = solid.bname;
      line.layer = solid.layer;
      line.color = solid.color;
      line.ltype = solid.ltype;
      line.st = from;
      line.ed = to;
      m.EntLineAry.push_back(std::move(line));
    }
  }
  for (const qsizetype i : contents.texts) m.EntTextAry.push_back(m.BlkTextAry[i]);
  return true;
}

QSet<QString> DimensionPictureNames(const DrawingModel& m) {
  QSet<QString> names;
  for (const TDimensionBlk& dimension : m.DimensionAry) names.insert(dimension.dimblkName);
  return names;
}

}  // namespace

TAcadPoint PlaceBlockPoint(const TAcadPoint& p, const TBlockBlk& block, const TInsertBlk& r) {
  return Placement(block, r)(p);
}

bool ExpansionBudget::take(qsizetype records) {
  if (spent_ || records > left_) {
    spent_ = true;
    return false;
  }
  left_ -= records;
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

void ExpandEntityInserts(DrawingModel& m) {
  ExpansionBudget budget;
  ExpandEntityInserts(m, budget);
}

void ExpandInserts(DrawingModel& m) {
  ExpansionBudget budget;
  ExpandInserts(m, budget);
}

void ExpandNestedInserts(DrawingModel& m) {
  ExpansionBudget budget;
  ExpandNestedInserts(m, budget);
}

void ExpandEntityInserts(DrawingModel& m, ExpansionBudget& budget) {
  const BlockIndex index(m);
  for (qsizetype i = 0; i < m.EntInsertAry.size(); ++i) {
    const TInsertBlk r = m.EntInsertAry[i];
    if (r.code60 != 0) continue;
    const qsizetype b = index.blockOf(r.name);
    if (b < 0) continue;
    if (!CopyBlock(m, index, m.BlockAry[b], r, MtextDirection::KeptForMtext, budget)) return;
  }
}

void ExpandInserts(DrawingModel& m, ExpansionBudget& budget) {
  const BlockIndex index(m);
  const QSet<QString> pictures = DimensionPictureNames(m);
  QHash<QString, QList<qsizetype>> referencesByName;
  for (qsizetype i = 0; i < m.EntInsertAry.size(); ++i) {
    if (m.EntInsertAry[i].code60 == 0) referencesByName[m.EntInsertAry[i].name].push_back(i);
  }
  for (qsizetype b = 0; b < m.BlockAry.size(); ++b) {
    const TBlockBlk& block = m.BlockAry[b];
    if (pictures.contains(block.name) && !CopyDimensionPicture(m, index, block, budget)) return;
    if (!block.InsertAry.isEmpty()) {
      for (const qsizetype ri : referencesByName.value(block.name)) {
        if (!budget.take(block.InsertAry.size())) return;
        const TInsertBlk r = m.EntInsertAry[ri];
        for (const TInsertBlk& nested : block.InsertAry) {
          TInsertBlk copy = nested;
          copy.code67 = r.code67;
          copy.code210 = r.code210;
          TakeReferenceLayer(m, copy, r);
          copy.rotate = nested.rotate + r.rotate;
          copy.scale = {nested.scale.x * r.scale.x, nested.scale.y * r.scale.y, nested.scale.z * r.scale.z};
          copy.base = PlaceBlockPoint(nested.base, block, r);
          m.BlkInsertAry.push_back(std::move(copy));
        }
      }
    }
    if (block.name.startsWith(u'*')) {
      if (!budget.take(block.InsertAry.size())) return;
      for (const TInsertBlk& nested : block.InsertAry) {
        TInsertBlk copy = nested;
        if (copy.layer == kLayerZero || copy.color == kColorByBlock) {
          copy.ltype = block.ltype;
          copy.layer = block.layer;
          copy.color = LayerColorOf(m, block.layer);
        }
        m.BlkInsertAry.push_back(std::move(copy));
      }
    }
  }
  ExpandNestedInserts(m, budget);
}

void ExpandNestedInserts(DrawingModel& m, ExpansionBudget& budget) {
  const BlockIndex index(m);
  const QSet<QString> pictures = DimensionPictureNames(m);
  for (qsizetype i = 0; i < m.BlkInsertAry.size(); ++i) {
    const TInsertBlk c = m.BlkInsertAry[i];
    if (c.code60 != 0) continue;
    const bool expanded = !c.dimBlkName.startsWith(u'*') || m.DimensionAry.isEmpty() || pictures.contains(c.dimBlkName);
    if (!expanded) continue;
    const qsizetype b = index.blockOf(c.name);
    if (b < 0) continue;
    if (!CopyBlock(m, index, m.BlockAry[b], c, MtextDirection::AlwaysPlaced, budget)) return;
  }
}
