#pragma once

#include "render/view.h"

#include <QPoint>

// What a drag on the detail view does once the button is released.
enum class ReleaseGesture { Pan, WindowZoom, WholeDrawing, ZoomOut, PreviousView, Recentre };
enum class DragButton { Left, Middle, Right };

// The middle button pans; the others choose by direction, 11 pixels at least
// in both directions, else the release only re-centres.
ReleaseGesture DecideGesture(DragButton button, QPoint dragStart, QPoint release);

enum class Redraw { Culled, DrawAll };

// Changes the view for a gesture; a and b are the world points of the press
// and the release on a picture of width x height. Zooming stays within the
// zoom limits (zoom_limits.h): a window zoom finer than they allow is widened,
// a zoom out beyond them does nothing. Returns how the view is to be redrawn.
Redraw ApplyGesture(ViewState& view, ReleaseGesture gesture, const TAcadPoint& a, const TAcadPoint& b, int width,
                    int height);

// Zooms by k (0.5 in, 2 out) about the world point m, which stays under the
// cursor; the view before is saved.
void WheelZoom(ViewState& view, const TAcadPoint& m, double k);

// Wheel turns come in notches of 120; touchpads send parts of one. The parts
// add up, and each whole notch of their sum is one zoom step in its direction.
class WheelNotches {
public:
  // The whole notches this turn completes: positive away from the user.
  int take(int angleDelta);

private:
  int pending_ = 0;
};

// The centre a pan preview draws with: the view moved by the drag so far.
TAcadPoint PanPreviewCentre(const ViewState& view, const TAcadPoint& pressWorld, const TAcadPoint& nowWorld);

// The world point under a pixel of a W x H detail image.
TAcadPoint DetailPixelToWorld(const ViewState& view, QPoint pixel, int width, int height);

// The status texts of a mouse move: "W= %.2f , H= %.2f" and "X= %.2f , Y= %.2f";
// empty while nothing is open (a fitted width of 0).
QString VisibleSizeText(const ViewState& view, int width, int height);
QString CursorText(const ViewState& view, QPoint pixel, int width, int height);
