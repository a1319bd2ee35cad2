#pragma once

#include "model/drawing_model.h"

// Turns block references into placed copies of their blocks' lines, circles,
// arcs and texts (and the other kinds preparation breaks down afterwards),
// appended to the entity arrays, and shows dimensions by copying their picture
// blocks. References nested in blocks are placed to any depth; a block already
// on the way down is not entered again.

// How many records expansion may still produce. References nested in each
// other multiply: a few kilobytes of blocks can ask for billions of copies, so
// expansion stops when the budget is spent and keeps what it made.
class ExpansionBudget {
public:
  explicit ExpansionBudget(qsizetype records = DefaultRecords()) : left_(records) {}
  // Takes `records` from the budget; false (and nothing taken) when they do not fit.
  bool take(qsizetype records);
  bool isSpent() const { return spent_; }
  qsizetype left() const { return left_; }
  // A quarter of the physical memory at about 256 bytes a record, between one
  // and sixteen million records.
  static qsizetype DefaultRecords();

private:
  qsizetype left_;
  bool spent_ = false;
};

// First level: every visible INSERT of ENTITIES.
void ExpandEntityInserts(DrawingModel& model, ExpansionBudget& budget);
// Dimension pictures, then the second-level references collected into
// BlkInsertAry, then ExpandNestedInserts.
void ExpandInserts(DrawingModel& model, ExpansionBudget& budget);
// Expands the references held in BlkInsertAry.
void ExpandNestedInserts(DrawingModel& model, ExpansionBudget& budget);
// The same, with the default budget each.
void ExpandEntityInserts(DrawingModel& model);
void ExpandInserts(DrawingModel& model);
void ExpandNestedInserts(DrawingModel& model);

// Where a reference puts a point of its block.
TAcadPoint PlaceBlockPoint(const TAcadPoint& p, const TBlockBlk& block, const TInsertBlk& reference);
