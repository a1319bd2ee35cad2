#pragma once

#include "model/drawing_model.h"
#include "platform/canvas.h"
#include "render/text_layout.h"
#include "render/view.h"

#include <QPoint>
#include <QRect>

#include <vector>

enum class Culling { DrawAll, CullToWindow };
enum class Thinning { Full, EverySecond };
// Quick: culled passes look only at what the prepared model's box index says
// may meet the window, and leave out figures that cannot change a pixel.
// Plain: every record in turn, every figure painted; the picture is the same.
enum class DrawMethod { Quick, Plain };

class FigureIndexCache;

// What a drawing pass paints, and where on its canvas.
struct DrawRequest {
  QString layerName;      // only this layer's figures (nothing culled); empty: every shown layer
  TAcadPoint centre;      // the world point painted at `origin`
  TColor background = 0;  // figures of this colour are painted in its opposite
  double fitWidth = 0;    // the world size the picture holds at zoom 1
  double fitHeight = 0;
  int penWidth = 1;
  QPoint origin;          // the pixel of `centre`
  int pixWidth = 0;       // the picture's size in pixels
  int pixHeight = 0;
  double zoom = 1;
  int colourMode = 0;     // 0 colour, 1 black and white, 2 grey
  Culling culling = Culling::DrawAll;
  Thinning thinning = Thinning::Full;
  DrawMethod method = DrawMethod::Quick;
  // Where a quick culled pass finds the figures' box index, kept between
  // pictures; none: the pass culls record by record (the same picture).
  FigureIndexCache* figureIndex = nullptr;
  // When not empty, a culled pass paints only for these pixels of its canvas:
  // figures are culled to their world window (widened by the pen and a
  // pixel's rounding) instead of to the whole picture's. A strip of a bigger
  // picture is painted so on a canvas of its own, with `origin` moved along
  // and pixWidth and pixHeight still the whole picture's, which set the scale.
  QRect clip;
};

// `rest` with the view's centre, fit sizes and zoom: what PaintDrawing paints
// as the view shows it. With a size, also a picture of that size with the
// view centre in its middle, for DrawDxf.
DrawRequest ViewDrawRequest(const ViewState& view, DrawRequest rest = {});
DrawRequest ViewDrawRequest(const ViewState& view, int pixWidth, int pixHeight, DrawRequest rest = {});

// Paints the prepared model's lines, circles, arcs and texts, in that order,
// and returns how many entities passed the filters. An arc stored with its
// start above its end has 360 added to its end the first time it is drawn.
int DrawDxf(DrawingModel& model, Canvas& canvas, const DrawRequest& request);

// The rows of a picture a pass is to paint (first to last, inclusive):
// figures whose pixels cannot reach them are left out, or for lines handed
// to the canvas as unseen.
struct PixelRows {
  int first = 0;
  int last = 0;
};

// One of two halves of a picture painted at once (see PaintDrawing): a
// quick pass, culled or not, over every figure that paints lines, circles
// and arcs only where they may reach `rows`, and fills and texts (few, and
// they set the canvas's brush) whole. With `counts`, it returns the
// count and lists in arcsTurned the arcs whose end is to have 360 added, to
// be stored once both halves are done.
struct RowHalf {
  PixelRows rows;
  bool counts = true;
  std::vector<qsizetype>* arcsTurned = nullptr;
};
// The request's layer and method are not used: a half paints every shown
// layer's figures, quickly.
int DrawDxfHalf(DrawingModel& model, Canvas& canvas, const DrawRequest& request, const RowHalf& half);

// p1 and p2 relative to the view centre.
// With `rows`, a line that cannot reach them is handed over unseen.
void PaintLine(Canvas& canvas, QPoint origin, TAcadPoint p1, double scale, TAcadPoint p2, double xScale,
               double yScale, real80 rotation, TColor colour, int penWidth, TPenStyle penStyle,
               const PixelRows* rows = nullptr);
// An arc, or a whole circle, and the pen it is painted with.
struct ArcPaint {
  QPoint origin;          // the pixel of the view centre
  double scale = 1;       // world units per pixel
  TAcadPoint centre;      // relative to the view centre
  real80 radius = 0;
  real80 startAngle = 0;  // radians; start = end = 0 asks for the whole circle
  real80 endAngle = 0;
  double xScale = 1;      // applied to the centre after the rotation
  double yScale = 1;
  real80 rotation = 0;    // radians, about the view centre
  TColor colour = 0;
  int penWidth = 1;
  TPenStyle penStyle = TPenStyle::Solid;
  // With rows, an arc that cannot reach them is left out (a dot ends the
  // canvas's run of lines, as painting it would).
  const PixelRows* rows = nullptr;
};
void PaintArc(Canvas& canvas, const ArcPaint& arc);

// Culling against the view window (inclusive on all sides).
bool LineInWindow(const TAcadLineBlk& line, const WorldBox& window);
bool CircleInWindow(const TCircleBlk& circle, const WorldBox& window);
bool ArcInWindow(const TArcBlk& arc, const WorldBox& window);
bool TextInWindow(const TTextBlk& text, const WorldBox& window);

// Every redraw starts by clearing: solid brush of the colour, pen of the
// colour in copy mode, the whole canvas filled, then a white pen.
void ClearCanvas(Canvas& canvas, int width, int height, TColor colour);
// The same without touching the pen mode.
void FillCanvas(Canvas& canvas, int width, int height, TColor colour);

// Sets width, colour and style, each only when it differs.
void SetPen(Canvas& canvas, int width, TColor colour, TPenStyle style);
