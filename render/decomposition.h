#pragma once

#include "model/drawing_model.h"
#include "render/text_layout.h"

#include <functional>

// Breaks every kind the drawing pass does not know into lines and arcs,
// replaces curves off the XY plane by chords in world coordinates, expands
// block references, computes the extents and resolves pens. Runs once per
// reading and consumes the source arrays.

// Polylines with many vertices are broken down by two threads at once, one
// making the bands of those with a width, the other their lines and arcs;
// the records come out the same, in the same order, either way.
enum class PolylineThreads { One, AsItPays };
void ExplodeBlockPolylines(DrawingModel& model, PolylineThreads threads = PolylineThreads::AsItPays);
void ExplodePolylines(DrawingModel& model, PolylineThreads threads = PolylineThreads::AsItPays);
void ExplodeEllipses(DrawingModel& model);
void ExplodeArcs(DrawingModel& model);
void ExplodeCircles(DrawingModel& model);
void ApplyLineExtrusion(DrawingModel& model);
// The same for the lines from index `first` on.
void ApplyLineExtrusion(DrawingModel& model, qsizetype first);
void ApplyTextExtrusion(DrawingModel& model);
void ExplodeFaces(DrawingModel& model);
void ExplodeLeaders(DrawingModel& model);
void ExplodeSolids(DrawingModel& model);
void ExplodeSplines(DrawingModel& model);
void ExplodeHatches(DrawingModel& model);
// The same for a drawing whose figures span `drawingSize` (the diagonal of
// their box; see FiguresDiagonal): splines are cut and patterns judged by it.
void ExplodeSplines(DrawingModel& model, real80 drawingSize);
void ExplodeHatches(DrawingModel& model, real80 drawingSize);
void ExplodePoints(DrawingModel& model);

struct PrepareHooks {
  // Runs after the break-down and before the extents: the thumbnail maker
  // switches its preset layers off here so that they do not widen the extents.
  std::function<void(DrawingModel&)> beforeExtents;
  // Units block expansion may spend; 0 takes the drawing's own budget
  // (ExpansionBudget::ForDrawing).
  qsizetype expansionBudget = 0;
  // Runs when block expansion stopped at its budget; what it made stays.
  std::function<void()> expansionStopped;
};

// What callers tell the user when block expansion stopped at its budget.
QString ExpansionStoppedMessage();

// The whole sequence; returns the extents of what is drawn.
WorldBox PrepareModel(DrawingModel& model, const PrepareHooks& hooks = {});
