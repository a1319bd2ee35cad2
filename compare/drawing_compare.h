#pragma once

#include "model/drawing_model.h"
#include "render/text_layout.h"

#include <QString>
#include <vector>

// Two prepared drawings (blocks expanded, curves broken down) compared
// figure by figure: the fills, lines, circles, arcs and texts of shown
// layers. Figures are the same when their kind and geometry agree within a
// tolerance of a millionth of the size of both drawings' extents together,
// the noise another program leaves when it saves the drawing again: the order
// of the records and the direction of a line do not matter. Texts are the
// same when they stand at the same place with the same string; one at the
// same place with another string is changed.

enum class FigureKind { Fill, Line, Circle, Arc, Text };

// A figure of one of the two drawings: its kind and index in the prepared
// model's array of that kind (EntFillAry, EntLineAry, ...).
struct FigureRef {
  FigureKind kind = FigureKind::Line;
  qsizetype index = -1;
};

enum class ChangeKind { Removed, Added, ChangedText };

struct DrawingChange {
  ChangeKind change = ChangeKind::Removed;
  FigureKind kind = FigureKind::Line;
  qsizetype a = -1;  // the figure in the first drawing (removed, changed text)
  qsizetype b = -1;  // the figure in the second (added, changed text)
  TAcadPoint at;     // where a view centres on it
  WorldBox box;      // around it (both versions of a changed text)
};

struct DrawingComparison {
  std::vector<FigureRef> commonA;  // the first drawing's figures the second has too
  std::vector<FigureRef> commonB;  // their partners in the second
  // Removed, then added, then changed texts; within each, by kind and place.
  std::vector<DrawingChange> changes;
  WorldBox extents;        // around both drawings
  double tolerance = 0;    // in drawing units

  bool same() const { return changes.empty(); }
  qsizetype count(ChangeKind change) const;
};

// Compares `b` against `a`, both prepared, with the extents PrepareModel gave each.
DrawingComparison CompareDrawings(const DrawingModel& a, const WorldBox& extentsA, const DrawingModel& b,
                                  const WorldBox& extentsB);

// The size the tolerance is a millionth of: the larger side of `extents`.
double CompareTolerance(const WorldBox& extents);

// "LINE", "CIRCLE", ...
QString FigureKindName(FigureKind kind);

// One line per change, as korvale-compare prints it:
//   removed LINE (0,0)-(10,0) layer WALL
//   added CIRCLE (5,5) r=2 layer 0
//   changed TEXT at (1,2): "old" -> "new" layer NOTE
QString DescribeChange(const DrawingModel& a, const DrawingModel& b, const DrawingChange& change);
