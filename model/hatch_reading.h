#pragma once

#include "model/dxf_read_state.h"
#include "model/spline_curve.h"

// The parts of a HATCH that are more than a list of vertices: its spline
// edges, its ellipse edges' angles and its pattern's line families.

// The parameter (degrees) of the point of an ellipse at `angleDegrees` from
// its major axis, for a minor-to-major `ratio`: the same quadrant and turn.
long double EllipseParameterDegrees(long double angleDegrees, long double ratio);

// A spline edge's groups (94 degree, 40 knots, 10/20 control points, 42
// weights, 11/21 fit points), gathered into `h`.
void TakeHatchSpline(DxfReadState& s, HatchReading& h, int code, std::string_view v);

// The gathered spline edge as points along its curve; its fit points when it
// has no control points; its control points when they make no curve.
// The chords come out of `budget`, the reading's for all its spline edges.
QList<TAcadPoint> HatchSplinePoints(const HatchReading& h, SplineChordBudget& budget);

// The pattern's groups after the boundary paths: 53 starts a line family
// (its angle), 43/44 its base point, 45/46 its offset, 49 its dashes.
void TakeHatchPattern(DxfReadState& s, THatchBlk& r, int code, std::string_view v);

// Adds the open boundary edge to the last loop of `r` as vertices with
// bulges; each edge ends where the next begins.
void CloseHatchEdge(HatchReading& h, THatchBlk& r, SplineChordBudget& splineChords);

// A HATCH's groups: the common ones, its boundary paths (polyline paths and
// edges of lines, arcs, ellipses and splines, closed into loops of vertices
// with bulges) and, after them, its pattern.
void TakeHatch(DxfReadState& s, THatchBlk& r, int code, std::string_view v);
