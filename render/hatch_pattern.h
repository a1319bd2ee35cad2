#pragma once

#include "model/drawing_model.h"

#include <array>

// The lines of a pattern hatch: each line family of the hatch's own pattern
// laid across its boundary, kept where it runs inside the rings by the
// odd-even rule (the islands of a hatch are holes, as in its fill), and
// dashed as the family says.

struct PatternPieces {
  QList<std::array<TAcadPoint, 2>> dashes;
  QList<TAcadPoint> dots;
};

// The most pieces (dashes, dots and crossings with the boundary) one hatch
// may make.
inline constexpr qsizetype kMostPatternPiecesPerHatch = 200000;
// Lines of a family closer than this many pixels of the drawing's full view
// are not drawn one by one: the hatch shows its boundary instead.
inline constexpr real80 kDensestPatternPixels = 2;

// The pieces of `pattern` inside `rings` (closed rings in the hatch's plane,
// the plane the pattern is given in). `pixel` is the world size of a pixel
// at the drawing's full view (0: not known, density not judged); `budget`
// is what the drawing's hatches may still make and loses what this one
// makes (walking the rings' edges for each family costs a piece every 16
// edges). False, with `out` and `budget` untouched, when the pattern should
// not be drawn: it has no line, a family is degenerate or denser than
// kDensestPatternPixels, or its pieces would pass kMostPatternPiecesPerHatch
// or the budget.
bool PatternPiecesOf(const QList<THatchPatternLine>& pattern, const TRings& rings, real80 pixel,
                     qsizetype& budget, PatternPieces& out);

// Pieces all pattern hatches of a drawing may make together.
qsizetype PatternBudgetFor(const DrawingModel& model);

// The diagonal of the box around the model-space figures as they stand
// (lines, circles, arcs, fills, texts, hatches, splines): what the
// break-down knows of the drawing's size before its extents are computed.
// 0 when there are none.
real80 FiguresDiagonal(const DrawingModel& model);

// The world size of one pixel when a drawing of that diagonal is seen whole.
real80 FullViewPixel(real80 drawingDiagonal);
