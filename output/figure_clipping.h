#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Cutting figures to an area, for formats whose coordinates are 16 bits:
// what lies beyond the area is off the picture, and what remains keeps its
// exact course instead of being bent by clamped end points.

// The part of the segment inside `area` (edges included); false when none is.
bool ClipSegment(QPointF& from, QPointF& to, const QRectF& area);

// A filled ring cut to `area` (Sutherland-Hodgman); empty when nothing is left.
QList<QPoint> ClipRing(const QList<QPoint>& ring, const QRect& area);

// The pieces of a polyline that lie inside `area`.
QList<QList<QPoint>> ClipPolyline(const QList<QPoint>& points, const QRect& area);

// The pieces of an elliptic arc inside `area` as polylines within half a
// pixel of the curve. The arc is given as the canvas gives it: box with
// right and bottom excluded, counter-clockwise on screen from the radial
// through `start` to the one through `end` (equal: the whole ellipse).
QList<QList<QPoint>> ArcAsPolylines(const QRect& box, QPoint start, QPoint end, const QRect& area);
