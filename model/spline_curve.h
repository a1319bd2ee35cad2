#pragma once

#include "model/drawing_model.h"

// B-splines and NURBS as chains of points: the curve of a degree, its
// control points, knots and weights, flattened so that no chord strays
// further than a tolerance from the curve.
//
// Knots that do not fit the control points (a wrong count, values going
// backwards, not finite) are replaced by the clamped uniform knots CAD
// programs assume; weights that do not fit (a wrong count, not positive)
// by ones. A spline that cannot be a curve at all (degree under 1, fewer
// control points than degree + 1) gives nothing: the caller decides what
// to show instead.

// Chords one spline may have: the most the flattening makes however fine
// the tolerance or however many its spans.
inline constexpr qsizetype kMostSplineChords = 65536;

// The points of the curve from its start to its end, at most `mostChords`
// chords (each knot span has at least one while the budget allows); empty
// when the definition is no curve. `tolerance` is in drawing units.
QList<TAcadPoint> FlattenSpline(int degree, const QList<TAcadPoint>& controlPoints, const QList<double>& knots,
                                const QList<double>& weights, real80 tolerance,
                                qsizetype mostChords = kMostSplineChords);

// What the spline curves of one drawing (or of one reading's hatch edges)
// may make together: a million chords, and 16 more for each control point
// they were given, at most as many as block references may expand to. Each
// spline may make what is left, at most kMostSplineChords, and never fewer
// than its control points (so that what is given stays drawn, however
// coarsely): thousands of small splines bent to make a thousand chords a
// span cannot take gigabytes.
class SplineChordBudget {
public:
  SplineChordBudget();
  // Adds the allowance of `controlPoints` more control points.
  void allow(qsizetype controlPoints);
  // What a spline of `controlPoints` control points may make now.
  qsizetype most(qsizetype controlPoints) const;
  void spend(qsizetype chords) { spent_ += chords; }

private:
  qsizetype cap_;
  qsizetype granted_;
  qsizetype spent_ = 0;
};

// The diagonal of the box around the points: a spline's size (its curve
// lies inside the hull of its control points).
real80 PointsDiagonal(const QList<TAcadPoint>& points);

// How far a spline's chords may stray from its curve, from the spline's
// size and the size of the whole drawing (its extents' diagonal, 0 when
// not known). Decomposition runs once per reading, before any view exists,
// so the chords have to serve every view a user takes: half a pixel on a
// screen 2000 pixels wide at the deepest of two views, the spline filling
// the screen and the whole drawing zoomed in 64 times. The first keeps a
// small spline round when one zooms onto it; the second keeps a large one
// round well past where one starts to read details, and the chords never
// grow finer than that (the cost stays within a few hundred chords a turn).
// Without a drawing size only the first view counts.
real80 SplineTolerance(real80 splineSize, real80 drawingSize);
