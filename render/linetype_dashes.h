#pragma once

// Linetypes in drawing units: the dashes, gaps and dots of the LTYPE table's
// patterns, times $LTSCALE and the figure's own scale, laid along lines,
// arcs and circles as a picture is painted (their length on screen follows
// the zoom). A pattern too fine to show on screen, or one that would put more
// dashes on it than a redraw can afford, leaves the figure solid.

#include "model/drawing_model.h"
#include "platform/canvas.h"
#include "render/text_layout.h"

#include <QPoint>

struct PixelRows;

// The distance along a chain of pieces (a polyline's segments, a curve's
// chords), so that a linetype's pattern runs on from one piece to the next.
// Not continuous: every piece starts the pattern anew.
class PatternRun {
public:
  explicit PatternRun(bool continuous) : continuous_(continuous) {}
  // Gives the piece its start in the pattern and goes past it.
  void along(TAcadLineBlk& line);
  void along(TArcBlk& arc);

private:
  bool continuous_;
  real80 distance_ = 0;
};

// Whether a pattern draws anything: some dash or dot, a length above zero.
bool PatternIsDrawable(const TLinetype& linetype);

// Where one pass paints dashes: the pass's view and pen.
struct DashPaint {
  QPoint origin;          // the pixel of the view centre
  double scale = 1;       // world units per pixel
  WorldBox window;        // what the canvas shows, relative to the view centre
  double drawingScale = 1;  // $LTSCALE
  TColor colour = 0;
  int penWidth = 1;
  const PixelRows* rows = nullptr;
};

// A view's window relative to its centre, widened by a few pixels so that
// a dash cut at it ends off the canvas.
WorldBox DashWindow(double halfWidth, double halfHeight, double scale, int penWidth);

// Paint a line (ends relative to the view centre) along the pattern, scaled
// by `figureScale`, starting `phase` into it. False when the line is to be
// painted solid instead (nothing painted then).
bool PaintDashedLine(Canvas& canvas, const DashPaint& paint, const TLinetype& linetype, double figureScale,
                     double phase, const TAcadPoint& from, const TAcadPoint& to);
// The same for an arc (radians, counter-clockwise, end above start) or a
// circle (0 to 2π), the pattern starting at the start angle, or at the end
// angle and running back with `reverse`.
bool PaintDashedArc(Canvas& canvas, const DashPaint& paint, const TLinetype& linetype, double figureScale,
                    double phase, bool reverse, const TAcadPoint& centre, real80 radius, real80 start, real80 end);
