#pragma once

#include "model/drawing_model.h"

// Turns block references into placed copies of their blocks' lines, circles,
// arcs and texts (and the other kinds preparation breaks down afterwards),
// appended to the entity arrays, and shows dimensions by copying their picture
// blocks. References nested in blocks are placed to any depth; a block already
// on the way down is not entered again.

// How much expansion may still do. References nested in each other
// multiply: a few kilobytes of blocks can ask for billions of copies, so
// expansion stops when the budget is spent and keeps what it made. The budget
// is counted in units of about one drawn line: a line, circle, arc or point
// copied or a reference walked costs one; a text several; a kind that
// preparation breaks into many lines (ellipses, splines, hatches, faces,
// fills) what it becomes. Time and memory follow the units spent.
class ExpansionBudget {
public:
  explicit ExpansionBudget(qsizetype units = DefaultRecords()) : left_(units) {}
  // Takes `units` from the budget; false (and nothing taken) when they do not fit.
  bool take(qsizetype units);
  bool isSpent() const { return spent_; }
  qsizetype left() const { return left_; }
  // A quarter of the physical memory at about 256 bytes a unit, between one
  // and sixteen million units: the most any drawing may have.
  static qsizetype DefaultRecords();
  // What a drawing as read may spend: a million units and eight for each of
  // its own records, at most DefaultRecords(). A file under a megabyte cannot
  // ask for more than a few seconds and several hundred megabytes this way; a
  // big one gets room in proportion.
  static qsizetype ForDrawing(const DrawingModel& model);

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
// The same, with the drawing's own budget each.
void ExpandEntityInserts(DrawingModel& model);
void ExpandInserts(DrawingModel& model);
void ExpandNestedInserts(DrawingModel& model);

// Where a reference puts a point of its block.
TAcadPoint PlaceBlockPoint(const TAcadPoint& p, const TBlockBlk& block, const TInsertBlk& reference);
