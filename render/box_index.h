#pragma once

#include "model/drawing_model.h"
#include "render/text_layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The boxes of a prepared model's fills, lines, circles, arcs and texts,
// packed into a tree in which records near each other in the plane share a
// node, so that a culled pass looks only at the records whose box may meet
// its window. Every record that the exact culling tests could let through is
// found: the boxes are those the tests start from (a text's also holds its
// insertion point), widened outward when stored in single precision, and a
// record whose box is not finite is always found.
class BoxIndex {
public:
  enum Kind { Fill, Line, Circle, Arc, Text, KindCount };

  // One bit per record of each kind, in array order.
  struct Found {
    std::array<std::vector<std::uint64_t>, KindCount> bits;
    bool has(Kind kind, qsizetype index) const {
      return (bits[kind][static_cast<std::size_t>(index) >> 6] >> (index & 63)) & 1;
    }
  };

  // Made from the fill, line, circle, arc and text arrays as they stand.
  static std::shared_ptr<const BoxIndex> Build(const DrawingModel& model);

  // Whether the model's arrays still have the sizes the index was built for.
  bool fits(const DrawingModel& model) const;

  // Marks every record whose box may meet `window`. False (nothing marked)
  // when the window is not finite.
  bool find(const WorldBox& window, Found& found) const;

  // The box around fill `index`'s rings (FillBox), made once with the index:
  // the culling test needs it for every fill found, and the rings are many.
  const WorldBox& fillBox(qsizetype index) const { return fillBoxes_[static_cast<std::size_t>(index)]; }

private:
  struct Box {
    float minX, minY, maxX, maxY;
  };
  void add(Kind kind, qsizetype index, const WorldBox& box);
  void pack();

  std::array<qsizetype, KindCount> sizes_{};
  std::vector<WorldBox> fillBoxes_;
  // Level 0 holds the records' boxes and, beside them, their kind and index;
  // every further level the boxes around groups of kFanOut boxes below it.
  std::vector<std::vector<Box>> levels_;
  std::vector<std::uint32_t> records_;
  // Records whose box has no finite corners: found by every window.
  std::vector<std::uint32_t> always_;
};

// The box index of one model's prepared figures, kept beside the model by
// whoever draws it again and again (the detail view), so that culled passes
// index the figures once per preparation.
class FigureIndexCache {
public:
  // The index of the model's figures as they are now: the one kept when it
  // is still theirs, otherwise built now. Null when it cannot be built
  // (short of memory); the pass then culls record by record.
  std::shared_ptr<const BoxIndex> indexFor(const DrawingModel& model);
  // Keeps an index built elsewhere (on the other core) for the model's figures.
  void keep(std::shared_ptr<const BoxIndex> index, const DrawingModel& model);

private:
  std::mutex lock_;  // the two halves of a picture ask at once
  std::shared_ptr<const BoxIndex> index_;
  quint64 stamp_ = 0;
};
