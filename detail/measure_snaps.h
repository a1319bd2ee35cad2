#pragma once

#include "model/drawing_model.h"

#include <QList>
#include <QString>
#include <optional>

class BoxIndex;

// Measuring points on what is drawn: the lines, circles and arcs preparation
// leaves (blocks expanded, polylines broken into lines and arcs), on shown
// layers, neither invisible nor in paper space nor replaced by chords.

// What a measuring point sits on, in order of precedence: when several
// points are in reach, the first kind wins, and within a kind the point
// nearest the cursor.
enum class SnapKind { End, Intersection, Mid, Centre, Quadrant, Nearest };

struct SnapPoint {
  SnapKind kind = SnapKind::Nearest;
  TAcadPoint point;
};

// One figure of the prepared model.
struct MeasuredFigure {
  enum Kind { Line, Circle, Arc };
  Kind kind = Line;
  qsizetype index = -1;
  friend bool operator==(const MeasuredFigure&, const MeasuredFigure&) = default;
};

// The snap within `reach` world units of `cursor`, if any. `index` finds the
// figures near the cursor (the detail view's box index); without one every
// figure is looked at.
std::optional<SnapPoint> FindSnap(const DrawingModel& model, const BoxIndex* index, const TAcadPoint& cursor,
                                  real80 reach);

// The drawn figure whose outline passes nearest the cursor, within reach.
std::optional<MeasuredFigure> NearestFigure(const DrawingModel& model, const BoxIndex* index, const TAcadPoint& cursor,
                                       real80 reach);

struct AreaPerimeter {
  real80 area = 0;
  real80 perimeter = 0;
};

// The polygon through the points, closed back to the first.
AreaPerimeter PolygonMeasure(const QList<TAcadPoint>& points);
// The length of the open chain through the points.
real80 ChainLength(const QList<TAcadPoint>& points);

// The closed outline a figure belongs to: a circle's own, or the lines and
// arcs that join it end to end and come back to where they began (a closed
// polyline, its bulges as arcs, whose areas count exactly). None when the
// figure is not drawn or the outline does not close.
std::optional<AreaPerimeter> ClosedOutlineMeasure(const DrawingModel& model, const BoxIndex* index,
                                                  MeasuredFigure figure);

// The name of a $INSUNITS value: "mm", "m", "in", ...; "単位なし" for 0 and
// for values no unit has.
QString InsUnitsName(int insUnits);
QString SnapKindName(SnapKind kind);  // "端点", "交点", ...

// Read-outs of the measuring panel, in drawing units with the unit's name.
// Between two points: distance, ΔX, ΔY and the angle from the first to the
// second (degrees counter-clockwise from +X, 0 to 360).
QString TwoPointText(const TAcadPoint& from, const TAcadPoint& to, int insUnits);
QString AreaText(const AreaPerimeter& measure, int insUnits);
QString LengthText(real80 length, int insUnits);  // "12.500 mm"
