/*
 * Pairs the shown figures of two drawings by geometry and lists what finds no partner.
 * CompareDrawings takes the tolerance from the joint extents, then a Matcher hashes the second
 * drawing's figures into cells by a coarse key and looks up each figure of the first in its own
 * cell and the neighbouring ones. Closeness decides on the candidates, and a partner found is
 * unlinked so that it is taken once. Texts left over get a second pass by place alone. The keys
 * and Closeness depend on each other: figures that count as the same must have keys less than a
 * cell apart.
 */
#include "compare/drawing_compare.h"

#include "render/colours.h"
#include "render/view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>

namespace {

// With extents 2000 units across, figures may differ by 0.002 in each coordinate.
constexpr double kRelativeTolerance = 1e-6;
// What the tolerance falls back on when the extents give none (an empty or
// one-point drawing, or extents that are not finite).
constexpr double kSmallestTolerance = 1e-9;
// Radians in one degree; the arcs keep their angles in degrees.
constexpr real80 kDegree = 3.14159265358979323846264338327950288L / 180;

// --- what a figure is drawn as -------------------------------------------

template <class Record>
bool ShownRecord(const DrawingModel& model, const Record& record) {
  // A record has to pass all three tests; one that fails takes no part in the comparison and is
  // reported neither as removed nor as added.
  return record.code60 == 0 && record.code67 == 0 && LayerVisibleAt(model, record.layindex);
}

bool ShownText(const DrawingModel& model, const TTextBlk& text) {
  if (text.atflag && (text.code70 & 1)) return false;  // an invisible attribute
  return ShownRecord(model, text);
}

// A text stands at its alignment point when it is aligned, otherwise at its
// insertion point (another program may work out the other one differently).
TAcadPoint TextPlace(const TTextBlk& text) {
  // With mtflag set the two codes are not looked at and pt10 counts.
  if (!text.mtflag && (text.code72 != 0 || text.code73 != 0)) return text.pt11;
  return text.pt10;
}

// The arc's sweep in degrees as the drawing pass paints it: counter-clockwise
// from the start, an end below the start taken once round.
real80 ArcSweep(const TArcBlk& arc) {
  real80 end = arc.ed;
  // From 350 to 10 the end becomes 370 and the sweep 20. Equal angles give a sweep of 0, not a
  // full circle.
  if (arc.st > end) end += 360;
  return end - arc.st;
}

TAcadPoint ArcPoint(const TArcBlk& arc, real80 degrees) {
  return {arc.center.x + arc.hankei * std::cos(degrees * kDegree), arc.center.y + arc.hankei * std::sin(degrees * kDegree),
          0};
}

// --- figures within the tolerance ------------------------------------------

class Closeness {
public:
  explicit Closeness(double tolerance) : tolerance_(tolerance) {}

  // The test for equality lets two equal infinities match, whose difference is not a number. A NaN
  // is near nothing, not even another NaN.
  bool near(real80 a, real80 b) const { return a == b || std::fabs(a - b) <= tolerance_; }
  // Each axis is tested by itself, so two points that match may lie up to about 1.41 tolerances
  // apart.
  bool near(const TAcadPoint& p, const TAcadPoint& q) const { return near(p.x, q.x) && near(p.y, q.y); }

  bool same(const TAcadLineBlk& a, const TAcadLineBlk& b) const {
    // The ends may be swapped, but both must fit in the same pairing.
    return (near(a.st, b.st) && near(a.ed, b.ed)) || (near(a.st, b.ed) && near(a.ed, b.st));
  }
  bool same(const TCircleBlk& a, const TCircleBlk& b) const {
    return near(a.center, b.center) && near(a.hankei, b.hankei);
  }
  bool same(const TArcBlk& a, const TArcBlk& b) const {
    if (!near(a.center, b.center) || !near(a.hankei, b.hankei)) return false;
    // Comparing end points instead of angles puts the tolerance in drawing units whatever the
    // radius, and makes a start of -10 equal to one of 350.
    if (!near(ArcPoint(a, a.st), ArcPoint(b, b.st)) || !near(ArcPoint(a, ArcSweep(a) + a.st), ArcPoint(b, ArcSweep(b) + b.st))) {
      return false;
    }
    // End points that meet also belong to an arc and the rest of its circle.
    const real80 lengthDifference = std::fabs(ArcSweep(a) - ArcSweep(b)) * kDegree * std::fabs(a.hankei);
    // Arcs from 0 to 0 and from 0 to 360 share both end points, but their sweeps put the lengths a
    // whole circumference apart, so they fail here. Four tolerances leave room for both ends being
    // slightly off.
    return !(lengthDifference > 4 * tolerance_);
  }
  bool same(const TFillBlk& a, const TFillBlk& b) const {
    if (a.rings.size() != b.rings.size()) return false;
    // Rings are paired by position, so the same rings stored in another order make a different
    // fill.
    for (qsizetype i = 0; i < a.rings.size(); ++i) {
      if (!sameRing(a.rings[i], b.rings[i])) return false;
    }
    return true;
  }
  bool samePlace(const TTextBlk& a, const TTextBlk& b) const { return near(TextPlace(a), TextPlace(b)); }

private:
  // The same corners in the same cycle, from any corner, either way round.
  bool sameRing(TRings::Ring a, TRings::Ring b) const {
    const qsizetype n = CornerCount(a);
    if (n != CornerCount(b)) return false;
    // Two empty rings are the same; leaving here also keeps a[0] below from being read when there
    // is no corner.
    if (n == 0) return true;
    // Each corner of `b` near a[0] is tried as the start, since several may lie within the
    // tolerance and only one of them fit. With four corners and k = 2, a[1] is held against b[3]
    // going forward and against b[1] going backward.
    for (qsizetype k = 0; k < n; ++k) {
      if (!near(a[0], b[k])) continue;
      bool forward = true;
      bool backward = true;
      for (qsizetype j = 1; j < n && (forward || backward); ++j) {
        forward = forward && near(a[j], b[(k + j) % n]);
        // Adding n keeps the index from turning negative: k = 0 and j = 1 with four corners gives
        // 3.
        backward = backward && near(a[j], b[(k - j + n) % n]);
      }
      if (forward || backward) return true;
    }
    return false;
  }
  // A ring written closed repeats its first corner at its end.
  qsizetype CornerCount(TRings::Ring ring) const {
    qsizetype n = ring.size();
    // A triangle stored as four points counts three corners and so matches one stored as three. A
    // ring of a single point keeps its one corner.
    if (n > 1 && near(ring.front(), ring.back())) --n;
    return n;
  }

  double tolerance_;
};

// --- the cells figures are found in ----------------------------------------

// Three numbers a figure is found by, each within a small multiple of the
// tolerance of its partner's (the line's middle and length, the circle's
// centre and radius, ...). Worked out in double precision: a cell only has
// to be right to within itself, since the cells around are looked in too.
struct FindingKey {
  double x = 0;
  double y = 0;
  double z = 0;
};

FindingKey KeyOf(const TAcadLineBlk& line) {
  const double x1 = static_cast<double>(line.st.x);
  const double y1 = static_cast<double>(line.st.y);
  const double x2 = static_cast<double>(line.ed.x);
  const double y2 = static_cast<double>(line.ed.y);
  // Each end may be off by one tolerance per axis, so the length can differ by up to 2 * 1.41 =
  // 2.83 tolerances. That is just under the cell width of three; a looser test in Closeness would
  // need wider cells.
  return {(x1 + x2) / 2, (y1 + y2) / 2, std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1))};
}
FindingKey KeyOf(const TCircleBlk& circle) {
  return {static_cast<double>(circle.center.x), static_cast<double>(circle.center.y), circle.hankei};
}
FindingKey KeyOf(const TArcBlk& arc) {
  return {static_cast<double>(arc.center.x), static_cast<double>(arc.center.y), arc.hankei};
}
FindingKey KeyOf(const TFillBlk& fill) {
  const WorldBox box = FillBox(fill);
  // The box does not change with the starting corner or the direction of a ring, which sameRing
  // ignores as well. The third number is half of width plus height: a box of 10 by 4 gives 7.
  return {static_cast<double>((box.min.x + box.max.x) / 2), static_cast<double>((box.min.y + box.max.y) / 2),
          static_cast<double>(((box.max.x - box.min.x) + (box.max.y - box.min.y)) / 2)};
}
FindingKey KeyOf(const TTextBlk& text) {
  const TAcadPoint place = TextPlace(text);
  // The string is left out of the key, so that the pass that goes by place alone finds its
  // candidates in the same cells.
  return {static_cast<double>(place.x), static_cast<double>(place.y), 0};
}

std::uint64_t CellOf(double value, double inverseCell) {
  // Rounding down keeps the cells around zero as wide as the others: -0.5 falls into cell -1 and
  // 0.5 into cell 0. Truncation would put both into 0.
  const double q = std::floor(value * inverseCell);
  // Converting a NaN or a value outside the range of the integer is undefined, so these cases are
  // settled before the cast. The value for NaN lies beyond both limits below and is no number's
  // cell.
  if (std::isnan(q)) return 0x8000000000000000ULL;
  constexpr double kLimit = 4.0e18;
  if (q >= kLimit) return static_cast<std::uint64_t>(static_cast<std::int64_t>(kLimit));
  if (q <= -kLimit) return static_cast<std::uint64_t>(-static_cast<std::int64_t>(kLimit));
  // A negative cell wraps round to a large unsigned value, on which the steps to neighbouring
  // cells still work.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(q));
}

// Neighbouring cells differ in few bits. Mixing spreads these over the whole word, which matters
// because CellTable takes the slot from the low bits and the tag from the high ones.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

std::uint64_t CellHash(FigureKind kind, std::uint64_t x, std::uint64_t y, std::uint64_t z) {
  // The kind goes in first, so that a circle and an arc with the same centre and radius normally
  // get separate chains.
  std::uint64_t h = Mix(static_cast<std::uint64_t>(kind) + 0x9e3779b97f4a7c15ULL);
  // The coordinates enter one after another with a mix between them, so that exchanging x and y
  // leads to another hash.
  h = Mix(h ^ x);
  h = Mix(h + y);
  return Mix(h ^ (z * 0x9e3779b97f4a7c15ULL));
}

struct Cell {
  std::uint64_t x = 0, y = 0, z = 0;
};

// The second drawing's figures by the cell of their key: an open table of
// cells, each the head of a chain through next_.
class CellTable {
public:
  explicit CellTable(qsizetype items) : next_(static_cast<std::size_t>(items), kNone) {
    // A power of two lets mask_ stand in for a modulo. The table is at most half full, since an
    // item takes at most one new slot, so each probe comes to a free slot and ends. Twenty items
    // get 64 slots.
    std::size_t capacity = 16;
    while (capacity < static_cast<std::size_t>(items) * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
  }
  void add(std::uint64_t hash, qsizetype item) {
    const std::uint32_t tag = Tag(hash);
    // Probing goes on past slots with another tag until it meets this tag or a free slot; slotOf
    // has to follow the same path.
    std::size_t at = hash & mask_;
    while (slots_[at].head != kNone && slots_[at].tag != tag) at = (at + 1) & mask_;
    slots_[at].tag = tag;
    // The item goes to the front of its chain, so the figures of a cell are tried with the last
    // added first.
    next_[static_cast<std::size_t>(item)] = slots_[at].head;
    slots_[at].head = static_cast<std::uint32_t>(item);
  }
  // The slot of the chain of figures whose cell has this hash (and, now and
  // then, of another cell that shares the slot's tag: every candidate is
  // checked by its geometry anyway); -1 when there is none.
  qsizetype slotOf(std::uint64_t hash) const {
    const std::uint32_t tag = Tag(hash);
    std::size_t at = hash & mask_;
    // Only a slot never used ends the search. An emptied one does not, since chains may have been
    // placed beyond it.
    while (slots_[at].head != kNone) {
      if (slots_[at].tag == tag) return static_cast<qsizetype>(at);
      at = (at + 1) & mask_;
    }
    return -1;
  }
  qsizetype head(qsizetype slot) const { return Item(slots_[static_cast<std::size_t>(slot)].head); }
  qsizetype next(qsizetype item) const { return Item(next_[static_cast<std::size_t>(item)]); }
  // Takes a matched figure out of its chain (`before` the one before it, or
  // -1), so that a cell of many equal figures is walked once, not once per figure.
  void unlink(qsizetype slot, qsizetype before, qsizetype item) {
    // The chain is linked one way, so `before` must be the item directly ahead of this one; a
    // wrong one would cut off or bring back other figures.
    const std::uint32_t after = next_[static_cast<std::size_t>(item)];
    if (before < 0) {
      // An emptied chain keeps its slot, so that probes still pass it.
      slots_[static_cast<std::size_t>(slot)].head = after == kNone ? kEmptied : after;
    } else {
      next_[static_cast<std::size_t>(before)] = after;
    }
  }

private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // A slot whose chain was emptied: taken, so that probes go on past it.
  static constexpr std::uint32_t kEmptied = 0xFFFFFFFEu;
  // The upper half of the hash, while the slot comes from the lower bits: hashes that meet in a
  // slot can still be told apart.
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  // Both markers are the highest values, so one comparison turns either into -1. Item numbers have
  // to stay below them.
  static qsizetype Item(std::uint32_t item) { return item >= kEmptied ? -1 : static_cast<qsizetype>(item); }
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t head = kNone;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> next_;
  std::size_t mask_ = 0;
};

// --- the comparison ----------------------------------------------------------

class Matcher {
public:
  // Both models are held by reference and must outlive the Matcher. The tolerance must be above
  // zero because it is divided by; CompareTolerance sees to that. A tolerance of 0.002 gives cells
  // 0.006 wide.
  Matcher(const DrawingModel& a, const DrawingModel& b, double tolerance)
      : a_(a), b_(b), close_(tolerance), inverseCell_(1 / (3 * tolerance)) {
    collect(b_, figuresB_);
    matchedB_.assign(figuresB_.size(), 0);
    table_ = std::make_unique<CellTable>(static_cast<qsizetype>(figuresB_.size()));
    for (std::size_t item = 0; item < figuresB_.size(); ++item) {
      const FigureRef& figure = figuresB_[item];
      const Cell cell = cellOf(b_, figure);
      // The table holds positions in figuresB_, not indexes into the model, so that vector must
      // keep its order from here on.
      table_->add(CellHash(figure.kind, cell.x, cell.y, cell.z), static_cast<qsizetype>(item));
    }
  }

  // find unlinks what it returns, so the table is used up and a Matcher serves for a single run.
  void run(DrawingComparison& result) {
    std::vector<FigureRef> figuresA;
    collect(a_, figuresA);
    std::vector<qsizetype> textsLeft;
    for (const FigureRef& figure : figuresA) {
      const qsizetype partner = find(figure, /*sameString=*/true);
      if (partner >= 0) {
        matchedB_[static_cast<std::size_t>(partner)] = 1;
        result.commonA.push_back(figure);
        result.commonB.push_back(figuresB_[static_cast<std::size_t>(partner)]);
      } else if (figure.kind == FigureKind::Text) {
        // Texts wait until the exact matches are done. With "A" and "B" at one point in the first
        // drawing and "B" and "C" there in the second, "B" first finds "B", which leaves "A"
        // changed to "C". Deciding at once could let "A" take the partner of "B".
        textsLeft.push_back(figure.index);
      } else {
        result.changes.push_back(removed(figure));
      }
    }
    // A text left over that stands where one of the second drawing's left
    // over stands has been changed.
    for (const qsizetype text : textsLeft) {
      const qsizetype partner = find({FigureKind::Text, text}, /*sameString=*/false);
      if (partner < 0) {
        result.changes.push_back(removed({FigureKind::Text, text}));
        continue;
      }
      matchedB_[static_cast<std::size_t>(partner)] = 1;
      const qsizetype other = figuresB_[static_cast<std::size_t>(partner)].index;
      DrawingChange change{.change = ChangeKind::ChangedText, .kind = FigureKind::Text, .a = text, .b = other};
      change.at = TextPlace(a_.EntTextAry[text]);
      const WorldBox first = TextBox(a_.EntTextAry[text]);
      const WorldBox second = TextBox(b_.EntTextAry[other]);
      // The box covers the old and the new string, whose lengths may differ.
      change.box = {{std::min(first.min.x, second.min.x), std::min(first.min.y, second.min.y), 0},
                    {std::max(first.max.x, second.max.x), std::max(first.max.y, second.max.y), 0}};
      result.changes.push_back(change);
    }
    // What neither pass has claimed exists in the second drawing only.
    for (std::size_t item = 0; item < figuresB_.size(); ++item) {
      if (matchedB_[item]) continue;
      DrawingChange change = placed(b_, figuresB_[item]);
      change.change = ChangeKind::Added;
      change.b = figuresB_[item].index;
      result.changes.push_back(change);
    }
  }

private:
  static void collect(const DrawingModel& model, std::vector<FigureRef>& figures) {
    figures.reserve(static_cast<std::size_t>(model.EntFillAry.size() + model.EntLineAry.size() + model.EntCircleAry.size() +
                                             model.EntArcAry.size() + model.EntTextAry.size()));
    const auto add = [&](FigureKind kind, const auto& records, auto shown) {
      for (qsizetype i = 0; i < records.size(); ++i) {
        // The index counts hidden records too, so it can be used on the model's array directly.
        if (shown(model, records[i])) figures.push_back({kind, i});
      }
    };
    const auto shownRecord = [](const DrawingModel& m, const auto& r) { return ShownRecord(m, r); };
    add(FigureKind::Fill, model.EntFillAry, shownRecord);
    add(FigureKind::Line, model.EntLineAry, shownRecord);
    add(FigureKind::Circle, model.EntCircleAry, shownRecord);
    add(FigureKind::Arc, model.EntArcAry, shownRecord);
    add(FigureKind::Text, model.EntTextAry, ShownText);
  }

  Cell cellOf(const DrawingModel& model, const FigureRef& figure) const {
    FindingKey key;
    switch (figure.kind) {
      case FigureKind::Fill: key = KeyOf(model.EntFillAry[figure.index]); break;
      case FigureKind::Line: key = KeyOf(model.EntLineAry[figure.index]); break;
      case FigureKind::Circle: key = KeyOf(model.EntCircleAry[figure.index]); break;
      case FigureKind::Arc: key = KeyOf(model.EntArcAry[figure.index]); break;
      case FigureKind::Text: key = KeyOf(model.EntTextAry[figure.index]); break;
    }
    return {CellOf(key.x, inverseCell_), CellOf(key.y, inverseCell_), CellOf(key.z, inverseCell_)};
  }

  // `figure` belongs to the first drawing and `other` indexes the second's array of the same kind,
  // so the caller compares the kinds first.
  bool same(const FigureRef& figure, qsizetype other, bool sameString) const {
    switch (figure.kind) {
      case FigureKind::Fill: return close_.same(a_.EntFillAry[figure.index], b_.EntFillAry[other]);
      case FigureKind::Line: return close_.same(a_.EntLineAry[figure.index], b_.EntLineAry[other]);
      case FigureKind::Circle: return close_.same(a_.EntCircleAry[figure.index], b_.EntCircleAry[other]);
      case FigureKind::Arc: return close_.same(a_.EntArcAry[figure.index], b_.EntArcAry[other]);
      case FigureKind::Text: {
        const TTextBlk& text = a_.EntTextAry[figure.index];
        const TTextBlk& otherText = b_.EntTextAry[other];
        return close_.samePlace(text, otherText) && (!sameString || text.str == otherText.str);
      }
    }
    return false;
  }

  // The second drawing's figure, not yet taken, that is the same as
  // `figure`: looked for in the figure's own cell first, then in the cells
  // around it.
  qsizetype find(const FigureRef& figure, bool sameString) {
    const Cell cell = cellOf(a_, figure);
    // Zero comes first, so the own cell is looked in before the other 26. They are needed because
    // close values can fall on either side of a border: with cells 3 wide, 2.9 lies in cell 0 and
    // 3.1 in cell 1. The -1 works by unsigned wrap-around.
    constexpr std::uint64_t kSteps[3] = {0, static_cast<std::uint64_t>(-1), 1};
    for (const std::uint64_t dz : kSteps) {
      for (const std::uint64_t dy : kSteps) {
        for (const std::uint64_t dx : kSteps) {
          const qsizetype slot = table_->slotOf(CellHash(figure.kind, cell.x + dx, cell.y + dy, cell.z + dz));
          if (slot < 0) continue;
          qsizetype before = -1;
          // `before` trails one item behind for unlink. The first candidate that fits is taken,
          // not the nearest.
          for (qsizetype item = table_->head(slot); item >= 0; before = item, item = table_->next(item)) {
            const FigureRef& candidate = figuresB_[static_cast<std::size_t>(item)];
            if (candidate.kind != figure.kind || !same(figure, candidate.index, sameString)) continue;
            table_->unlink(slot, before, item);
            return item;
          }
        }
      }
    }
    return -1;
  }

  DrawingChange removed(const FigureRef& figure) const {
    DrawingChange change = placed(a_, figure);
    change.change = ChangeKind::Removed;
    change.a = figure.index;
    return change;
  }

  // Fills in the kind, the box and the point to centre on. The caller still has to set the kind of
  // change and the index on its side.
  static DrawingChange placed(const DrawingModel& model, const FigureRef& figure) {
    DrawingChange change;
    change.kind = figure.kind;
    switch (figure.kind) {
      case FigureKind::Fill: change.box = FillBox(model.EntFillAry[figure.index]); break;
      case FigureKind::Line: {
        const TAcadLineBlk& line = model.EntLineAry[figure.index];
        change.box = LineBox(line.st, line.ed);
        break;
      }
      case FigureKind::Circle: {
        const TCircleBlk& circle = model.EntCircleAry[figure.index];
        change.box = CircleBox(circle.center, circle.hankei);
        break;
      }
      case FigureKind::Arc: {
        const TArcBlk& arc = model.EntArcAry[figure.index];
        const real80 sweep = ArcSweep(arc);
        change.box = ArcBox(arc.center, arc.hankei, arc.st * kDegree, (arc.st + sweep) * kDegree);
        // The middle of the sweep lies on the arc itself, where the centre of the box may be empty
        // space. From 350 to 10 that is the point at 360 degrees.
        change.at = ArcPoint(arc, arc.st + sweep / 2);
        return change;
      }
      case FigureKind::Text: {
        const TTextBlk& text = model.EntTextAry[figure.index];
        change.box = TextBox(text);
        change.at = TextPlace(text);
        return change;
      }
    }
    change.at = {(change.box.min.x + change.box.max.x) / 2, (change.box.min.y + change.box.max.y) / 2, 0};
    return change;
  }

  const DrawingModel& a_;
  const DrawingModel& b_;
  Closeness close_;
  double inverseCell_;  // cells are three tolerances wide
  std::vector<FigureRef> figuresB_;
  std::vector<char> matchedB_;
  std::unique_ptr<CellTable> table_;
};

// Hidden figures count here as well, unlike in Matcher::collect.
bool HasFigures(const DrawingModel& model) {
  return !model.EntFillAry.isEmpty() || !model.EntLineAry.isEmpty() || !model.EntCircleAry.isEmpty() ||
         !model.EntArcAry.isEmpty() || !model.EntTextAry.isEmpty();
}

WorldBox Together(const DrawingModel& a, const WorldBox& extentsA, const DrawingModel& b, const WorldBox& extentsB) {
  const bool hasA = HasFigures(a);
  const bool hasB = HasFigures(b);
  // A drawing without figures adds nothing to the joint extents, so its box cannot distort the
  // tolerance. When both are empty the second's extents are returned.
  if (!hasA) return extentsB;
  if (!hasB) return extentsA;
  return {{std::min(extentsA.min.x, extentsB.min.x), std::min(extentsA.min.y, extentsB.min.y), 0},
          {std::max(extentsA.max.x, extentsB.max.x), std::max(extentsA.max.y, extentsB.max.y), 0}};
}

QString Number(real80 value) {
  if (value == 0) return QStringLiteral("0");  // never "-0"
  // Ten significant digits hide rounding noise: 0.30000000000000004 is written as 0.3.
  return QString::number(static_cast<double>(value), 'g', 10);
}

QString Point(const TAcadPoint& p) { return QLatin1Char('(') + Number(p.x) + QLatin1Char(',') + Number(p.y) + QLatin1Char(')'); }

// A text's string in double quotes, with what would break the line escaped.
QString Quoted(const QString& text) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
      quoted += c;
    } else if (c == QLatin1Char('\n')) {
      quoted += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\r')) {
      quoted += QStringLiteral("\\r");
    } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      // Other control characters become two hexadecimal digits, a tab for instance \x09, so that a
      // change stays on one line.
      quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else {
      quoted += c;
    }
  }
  return quoted + QLatin1Char('"');
}

QString Layer(const QString& layer) { return QStringLiteral(" layer ") + layer; }

QString FigureText(const DrawingModel& model, FigureKind kind, qsizetype index) {
  switch (kind) {
    case FigureKind::Fill: {
      const TFillBlk& fill = model.EntFillAry[index];
      const WorldBox box = FillBox(fill);
      return QStringLiteral("FILL ") + Point(box.min) + QLatin1Char('-') + Point(box.max) +
             QStringLiteral(" rings=%1").arg(fill.rings.size()) + Layer(fill.layer);
    }
    case FigureKind::Line: {
      const TAcadLineBlk& line = model.EntLineAry[index];
      return QStringLiteral("LINE ") + Point(line.st) + QLatin1Char('-') + Point(line.ed) + Layer(line.layer);
    }
    case FigureKind::Circle: {
      const TCircleBlk& circle = model.EntCircleAry[index];
      return QStringLiteral("CIRCLE ") + Point(circle.center) + QStringLiteral(" r=") + Number(circle.hankei) +
             Layer(circle.layer);
    }
    case FigureKind::Arc: {
      const TArcBlk& arc = model.EntArcAry[index];
      const real80 start = std::fmod(static_cast<real80>(arc.st), 360.0L);
      // fmod keeps the sign, so -10 stays negative and becomes 350 here. The end is written as
      // start plus sweep and may pass 360: an arc from -10 to 10 reads 350-370.
      const real80 from = start < 0 ? start + 360 : start;
      return QStringLiteral("ARC ") + Point(arc.center) + QStringLiteral(" r=") + Number(arc.hankei) +
             QStringLiteral(" angles ") + Number(from) + QLatin1Char('-') + Number(from + ArcSweep(arc)) + Layer(arc.layer);
    }
    case FigureKind::Text: {
      const TTextBlk& text = model.EntTextAry[index];
      return QStringLiteral("TEXT at ") + Point(TextPlace(text)) + QStringLiteral(": ") + Quoted(text.str) +
             Layer(text.layer);
    }
  }
  return {};
}

}  // namespace

qsizetype DrawingComparison::count(ChangeKind change) const {
  return std::count_if(changes.begin(), changes.end(), [change](const DrawingChange& c) { return c.change == change; });
}

double CompareTolerance(const WorldBox& extents) {
  const real80 size = std::max(extents.max.x - extents.min.x, extents.max.y - extents.min.y);
  const double tolerance = static_cast<double>(size) * kRelativeTolerance;
  // Extents of a single point give 0 and infinite ones no finite value; both end at the smallest
  // tolerance, which keeps the cell width above zero.
  if (!std::isfinite(tolerance) || !(tolerance > kSmallestTolerance)) return kSmallestTolerance;
  return tolerance;
}

DrawingComparison CompareDrawings(const DrawingModel& a, const WorldBox& extentsA, const DrawingModel& b,
                                  const WorldBox& extentsB) {
  DrawingComparison result;
  result.extents = Together(a, extentsA, b, extentsB);
  result.tolerance = CompareTolerance(result.extents);
  // The order of these steps matters: the tolerance needs the joint extents, and the Matcher needs
  // the tolerance for its cells.
  Matcher(a, b, result.tolerance).run(result);
  // The list reads the same whatever order the records were in.
  // A place that is no number sorts first, so that the order stays strict.
  const auto ordered = [](real80 v) { return std::isnan(v) ? -std::numeric_limits<real80>::infinity() : v; };
  // The order of the enumerators decides the order of the list, so rearranging ChangeKind or
  // FigureKind changes the output. Changes equal in all four values keep the order in which the
  // Matcher found them.
  std::stable_sort(result.changes.begin(), result.changes.end(), [&](const DrawingChange& x, const DrawingChange& y) {
    return std::tuple(static_cast<int>(x.change), static_cast<int>(x.kind), ordered(x.at.x), ordered(x.at.y)) <
           std::tuple(static_cast<int>(y.change), static_cast<int>(y.kind), ordered(y.at.x), ordered(y.at.y));
  });
  return result;
}

QString FigureKindName(FigureKind kind) {
  switch (kind) {
    case FigureKind::Fill: return QStringLiteral("FILL");
    case FigureKind::Line: return QStringLiteral("LINE");
    case FigureKind::Circle: return QStringLiteral("CIRCLE");
    case FigureKind::Arc: return QStringLiteral("ARC");
    case FigureKind::Text: return QStringLiteral("TEXT");
  }
  return {};
}

// Both models must still hold their figures, so this has to run before MakeComparePicture takes
// them out.
QString DescribeChange(const DrawingModel& a, const DrawingModel& b, const DrawingChange& change) {
  switch (change.change) {
    case ChangeKind::Removed: return QStringLiteral("removed ") + FigureText(a, change.kind, change.a);
    case ChangeKind::Added: return QStringLiteral("added ") + FigureText(b, change.kind, change.b);
    case ChangeKind::ChangedText: {
      const TTextBlk& before = a.EntTextAry[change.a];
      const TTextBlk& after = b.EntTextAry[change.b];
      // The place is the first drawing's and the layer the second's, so a text that also changed
      // its layer shows the new one.
      return QStringLiteral("changed TEXT at ") + Point(TextPlace(before)) + QStringLiteral(": ") + Quoted(before.str) +
             QStringLiteral(" -> ") + Quoted(after.str) + Layer(after.layer);
    }
  }
  return {};
}
