#include "render/box_index.h"

#include "render/text_layout.h"
#include "render/view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr std::size_t kFanOut = 16;
constexpr int kIndexBits = 29;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr qsizetype kMostRecords = qsizetype(1) << kIndexBits;

// The nearest floats at or beyond the value, away from the box's inside.
float Below(real80 value) {
  float f = static_cast<float>(value);
  if (static_cast<real80>(f) > value) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

float Above(real80 value) {
  float f = static_cast<float>(value);
  if (static_cast<real80>(f) < value) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

bool Finite(const WorldBox& box) {
  return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
         std::isfinite(box.max.y);
}

WorldBox PointBox(const TAcadPoint& a, const TAcadPoint& b) {
  return {{std::min(a.x, b.x), std::min(a.y, b.y), 0}, {std::max(a.x, b.x), std::max(a.y, b.y), 0}};
}

WorldBox RoundBox(const TAcadPoint& centre, real80 radius) {
  const real80 r = std::fabs(radius);
  return {{centre.x - r, centre.y - r, 0}, {centre.x + r, centre.y + r, 0}};
}

WorldBox TextFootprint(const TTextBlk& text) {
  // The test takes the insertion point or the sides of the footprint.
  WorldBox box = TextBox(text);
  box.min.x = std::min(box.min.x, text.pt10.x);
  box.min.y = std::min(box.min.y, text.pt10.y);
  box.max.x = std::max(box.max.x, text.pt10.x);
  box.max.y = std::max(box.max.y, text.pt10.y);
  return box;
}

// The bits of x spread to the even places.
std::uint32_t Spread(std::uint32_t x) {
  x = (x | (x << 8)) & 0x00FF00FFu;
  x = (x | (x << 4)) & 0x0F0F0F0Fu;
  x = (x | (x << 2)) & 0x33333333u;
  x = (x | (x << 1)) & 0x55555555u;
  return x;
}

// Position along the Hilbert curve of order 16 of the cell (x, y). The
// quadrant at each level and the turn it makes are carried down all levels
// at once by prefix scans over the bits, instead of one level after another.
std::uint32_t HilbertPosition(std::uint32_t x, std::uint32_t y) {
  std::uint32_t A, B, C, D;
  {
    const std::uint32_t a = x ^ y;
    const std::uint32_t b = 0xFFFF ^ a;
    const std::uint32_t c = 0xFFFF ^ (x | y);
    const std::uint32_t d = x & (y ^ 0xFFFF);
    A = a | (b >> 1);
    B = (a >> 1) ^ a;
    C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
    D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;
  }
  for (const int shift : {2, 4}) {
    const std::uint32_t a = A, b = B, c = C, d = D;
    A = (a & (a >> shift)) ^ (b & (b >> shift));
    B = (a & (b >> shift)) ^ (b & ((a ^ b) >> shift));
    C ^= (a & (c >> shift)) ^ (b & (d >> shift));
    D ^= (b & (c >> shift)) ^ ((a ^ b) & (d >> shift));
  }
  {
    const std::uint32_t a = A, b = B, c = C, d = D;
    C ^= (a & (c >> 8)) ^ (b & (d >> 8));
    D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));
  }
  const std::uint32_t a = C ^ (C >> 1);
  const std::uint32_t b = D ^ (D >> 1);
  const std::uint32_t low = x ^ y;
  const std::uint32_t high = b | (0xFFFF ^ (low | a));
  return (Spread(high) << 1) | Spread(low);
}

// Sorts by the high 32 bits, keeping the order of equal ones (the low
// halves here ascend, so this is the order of the whole values): three passes
// of a radix sort, 11, 11 and 10 bits.
void SortByHighHalf(std::vector<std::uint64_t>& values) {
  std::vector<std::uint64_t> other;
  other.reserve(values.size());
  other.resize(values.size());
  constexpr int kShifts[] = {32, 43, 54};
  constexpr std::size_t kBuckets = std::size_t(1) << 11;
  std::vector<std::size_t> counts(3 * kBuckets, 0);
  for (const std::uint64_t v : values) {
    for (int pass = 0; pass < 3; ++pass) ++counts[pass * kBuckets + ((v >> kShifts[pass]) & (kBuckets - 1))];
  }
  for (int pass = 0; pass < 3; ++pass) {
    std::size_t* start = counts.data() + pass * kBuckets;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) sum += std::exchange(start[b], sum);
    for (const std::uint64_t v : values) other[start[(v >> kShifts[pass]) & (kBuckets - 1)]++] = v;
    values.swap(other);
  }
}

}  // namespace

void BoxIndex::add(Kind kind, qsizetype index, const WorldBox& box) {
  const std::uint32_t id = (static_cast<std::uint32_t>(kind) << kIndexBits) | static_cast<std::uint32_t>(index);
  if (!Finite(box)) {
    always_.push_back(id);
    return;
  }
  levels_[0].push_back({Below(box.min.x), Below(box.min.y), Above(box.max.x), Above(box.max.y)});
  records_.push_back(id);
}

std::shared_ptr<const BoxIndex> BoxIndex::Build(const DrawingModel& m) {
  auto index = std::make_shared<BoxIndex>();
  index->sizes_ = {m.EntFillAry.size(), m.EntLineAry.size(), m.EntCircleAry.size(), m.EntArcAry.size(),
                   m.EntTextAry.size()};
  qsizetype total = 0;
  for (const qsizetype size : index->sizes_) {
    if (size >= kMostRecords) return nullptr;
    total += size;
  }
  std::vector<Box>& boxes = index->levels_.emplace_back();
  boxes.reserve(static_cast<std::size_t>(total));
  index->records_.reserve(static_cast<std::size_t>(total));
  index->fillBoxes_.reserve(static_cast<std::size_t>(m.EntFillAry.size()));
  for (qsizetype i = 0; i < m.EntFillAry.size(); ++i) {
    index->add(Fill, i, index->fillBoxes_.emplace_back(FillBox(m.EntFillAry[i])));
  }
  for (qsizetype i = 0; i < m.EntLineAry.size(); ++i) {
    index->add(Line, i, PointBox(m.EntLineAry[i].st, m.EntLineAry[i].ed));
  }
  // An arc lies within its circle's box, and its test starts from that box.
  for (qsizetype i = 0; i < m.EntCircleAry.size(); ++i) {
    index->add(Circle, i, RoundBox(m.EntCircleAry[i].center, m.EntCircleAry[i].hankei));
  }
  for (qsizetype i = 0; i < m.EntArcAry.size(); ++i) {
    index->add(Arc, i, RoundBox(m.EntArcAry[i].center, m.EntArcAry[i].hankei));
  }
  for (qsizetype i = 0; i < m.EntTextAry.size(); ++i) index->add(Text, i, TextFootprint(m.EntTextAry[i]));
  index->pack();
  return index;
}

void BoxIndex::pack() {
  std::vector<Box>& boxes = levels_[0];
  if (boxes.empty()) return;
  // Order the records along a Hilbert curve through their boxes' centres, so
  // that each group of kFanOut lies close together.
  float minX = boxes[0].minX, minY = boxes[0].minY, maxX = boxes[0].maxX, maxY = boxes[0].maxY;
  for (const Box& b : boxes) {
    minX = std::min(minX, b.minX);
    minY = std::min(minY, b.minY);
    maxX = std::max(maxX, b.maxX);
    maxY = std::max(maxY, b.maxY);
  }
  const double spanX = std::max(static_cast<double>(maxX) - minX, 1e-300);
  const double spanY = std::max(static_cast<double>(maxY) - minY, 1e-300);
  // A box without a centre (not finite) goes first.
  const auto cell = [](double t) {
    return t > 0 ? static_cast<std::uint32_t>(std::min(t * 65535.0, 65535.0)) : std::uint32_t{0};
  };
  std::vector<std::uint64_t> order;
  order.reserve(boxes.size());
  order.resize(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    const double cx = (static_cast<double>(b.minX) + b.maxX) / 2;
    const double cy = (static_cast<double>(b.minY) + b.maxY) / 2;
    const std::uint32_t h = HilbertPosition(cell((cx - minX) / spanX), cell((cy - minY) / spanY));
    order[i] = (static_cast<std::uint64_t>(h) << 32) | i;
  }
  SortByHighHalf(order);
  // Gathered into new arrays: each read is independent of the others, so
  // the processor has many under way at once.
  std::vector<Box> sorted;
  sorted.reserve(boxes.size());
  for (const std::uint64_t o : order) sorted.push_back(boxes[o & 0xFFFFFFFFu]);
  boxes = std::move(sorted);
  std::vector<std::uint32_t> records;
  records.reserve(records_.size());
  for (const std::uint64_t o : order) records.push_back(records_[o & 0xFFFFFFFFu]);
  records_ = std::move(records);
  std::vector<std::uint64_t>().swap(order);

  while (levels_.back().size() > kFanOut) {
    const std::vector<Box>& below = levels_.back();
    std::vector<Box> above((below.size() + kFanOut - 1) / kFanOut);
    for (std::size_t j = 0; j < above.size(); ++j) {
      const std::size_t first = j * kFanOut;
      const std::size_t last = std::min(first + kFanOut, below.size());
      Box u = below[first];
      for (std::size_t k = first + 1; k < last; ++k) {
        u.minX = std::min(u.minX, below[k].minX);
        u.minY = std::min(u.minY, below[k].minY);
        u.maxX = std::max(u.maxX, below[k].maxX);
        u.maxY = std::max(u.maxY, below[k].maxY);
      }
      above[j] = u;
    }
    levels_.push_back(std::move(above));
  }
}

bool BoxIndex::fits(const DrawingModel& m) const {
  return sizes_ == std::array<qsizetype, KindCount>{m.EntFillAry.size(), m.EntLineAry.size(),
                                                     m.EntCircleAry.size(), m.EntArcAry.size(),
                                                     m.EntTextAry.size()};
}

bool BoxIndex::find(const WorldBox& window, Found& found) const {
  for (int kind = 0; kind < KindCount; ++kind) {
    found.bits[kind].assign((static_cast<std::size_t>(sizes_[kind]) + 63) / 64, 0);
  }
  if (!Finite(window)) return false;
  // The exact tests compute crossings, whose rounding may let through a box
  // that misses the window by a few units in the last place; a margin far
  // beyond that keeps every such box found.
  const real80 reach = std::max({std::fabs(window.min.x), std::fabs(window.min.y), std::fabs(window.max.x),
                                 std::fabs(window.max.y), window.max.x - window.min.x,
                                 window.max.y - window.min.y});
  const real80 margin = reach * 1e-9L + std::numeric_limits<real80>::min();
  const Box w{Below(window.min.x - margin), Below(window.min.y - margin), Above(window.max.x + margin),
              Above(window.max.y + margin)};
  const auto meets = [&w](const Box& b) {
    return b.maxX >= w.minX && b.minX <= w.maxX && b.maxY >= w.minY && b.minY <= w.maxY;
  };
  const auto mark = [&found](std::uint32_t id) {
    const std::uint32_t index = id & kIndexMask;
    found.bits[id >> kIndexBits][index >> 6] |= std::uint64_t(1) << (index & 63);
  };
  for (const std::uint32_t id : always_) mark(id);
  if (levels_.empty() || levels_[0].empty()) return true;

  struct Pending {
    std::size_t level;
    std::size_t node;
  };
  std::vector<Pending> stack;
  const std::size_t top = levels_.size() - 1;
  for (std::size_t n = levels_[top].size(); n-- > 0;) stack.push_back({top, n});
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    const std::vector<Box>& boxes = levels_[p.level];
    if (!meets(boxes[p.node])) continue;
    if (p.level == 0) {
      mark(records_[p.node]);
      continue;
    }
    const std::size_t first = p.node * kFanOut;
    const std::size_t last = std::min(first + kFanOut, levels_[p.level - 1].size());
    if (p.level == 1) {
      const std::vector<Box>& leaves = levels_[0];
      for (std::size_t k = first; k < last; ++k) {
        if (meets(leaves[k])) mark(records_[k]);
      }
      continue;
    }
    for (std::size_t k = last; k-- > first;) stack.push_back({p.level - 1, k});
  }
  return true;
}

std::shared_ptr<const BoxIndex> FigureIndexCache::indexFor(const DrawingModel& model) {
  const std::lock_guard guard(lock_);
  if (index_ && stamp_ == model.figuresStamp && index_->fits(model)) return index_;
  index_.reset();
  index_ = BoxIndex::Build(model);
  stamp_ = model.figuresStamp;
  return index_;
}

void FigureIndexCache::keep(std::shared_ptr<const BoxIndex> index, const DrawingModel& model) {
  const std::lock_guard guard(lock_);
  index_ = std::move(index);
  stamp_ = model.figuresStamp;
}
