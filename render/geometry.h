#pragma once

#include "model/drawing_model.h"

// Plane geometry on model points: radians, counter-clockwise, y up. Arithmetic
// is carried out in 80-bit precision; where a value is rounded to double on
// the way, the code says so.

inline constexpr real80 kPi = 3.14159265358979323846264338327950288L;
inline constexpr real80 kDegreesToRadians = 0.017453292519943295769L;
inline constexpr real80 kRadiansToDegrees = 180.0L / kPi;
// The distance under which coordinates count as the same, in drawing units.
inline constexpr real80 kCoordinateTolerance = 1e-5L;
// Under this, two directions count as parallel.
inline constexpr real80 kParallelTolerance = 1e-12L;

TAcadPoint MakePoint(real80 x, real80 y, real80 z);
TAcadPoint PolarPoint(const TAcadPoint& p, real80 angle, real80 distance);
real80 PointDistance(const TAcadPoint& a, const TAcadPoint& b);
// Direction from -> to in [0, 2π), snapped to the axes within the tolerance.
real80 SegmentAngle(const TAcadPoint& from, const TAcadPoint& to);

enum class IntersectionRange { InfiniteLines, OnSegments };
// Crossing of p1p2 with p3p4; `out` is untouched when there is none.
bool SegmentIntersection(const TAcadPoint& p1, const TAcadPoint& p2, const TAcadPoint& p3,
                         const TAcadPoint& p4, IntersectionRange range, TAcadPoint& out);

// The counter-clockwise arc of a polyline segment with a non-zero bulge.
struct BulgeArc {
  TAcadPoint centre;
  real80 radius = 0;
  real80 start = 0;
  real80 end = 0;
};
BulgeArc BulgeToArc(const TAcadPoint& p1, const TAcadPoint& p2, double bulge);

TAcadPoint RelativePoint(const TAcadPoint& p, const TAcadPoint& origin);
TAcadPoint RotatePoint(const TAcadPoint& p, real80 angle);
void MirrorArcAnglesX(real80& start, real80& end);
void MirrorArcAnglesY(real80& start, real80& end);
bool PointsEqual(const TAcadPoint& a, const TAcadPoint& b, real80 tolerance);

TAcadPoint CrossProduct(const TAcadPoint& a, const TAcadPoint& b);
TAcadPoint NormalizeVector(const TAcadPoint& v);
// Object coordinates to world coordinates by the arbitrary axis algorithm.
TAcadPoint OcsToWcs(const TAcadPoint& p, const TAcadPoint& extrusion);
TAcadPoint FrameToWorld(const TAcadPoint& q, const TAcadPoint& origin, const TAcadPoint& axisU,
                        const TAcadPoint& axisN, const TAcadPoint& axisV);

// Whether an extrusion direction differs from the default (0, 0, 1).
bool IsExtruded(const TAcadPoint& extrusion);
