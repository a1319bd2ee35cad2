#pragma once

#include "model/drawing_model.h"
#include "render/text_layout.h"

#include <QPoint>

// The view of one canvas: the world rectangle (centre, width, height) that is
// fitted into it, one level of previous view, and the drawing's extents.
// Whoever shows a view owns one.
struct ViewState {
  TAcadPoint ViewCenter;
  double FitWidth = 0;
  double FitHeight = 0;
  double ZoomFactor = 0.85;  // the share of the canvas the fitted rectangle fills
  TAcadPoint PrevViewCenter;
  double PrevFitWidth = 0;
  double PrevFitHeight = 0;
  int MonochromeMode = 0;
  TAcadPoint ExtMin;
  TAcadPoint ExtMax;
};

// World units per pixel for a fitted rectangle on a canvas of W x H pixels.
double ViewScale(double fitWidth, double fitHeight, int width, int height, double zoom);

// Rounds half to even, as every pixel quantity is rounded; values beyond what
// a canvas can take are clamped.
int RoundToPixel(real80 value);
// The same for sizes (cells, radii, widths): what is not finite counts as 0.
int RoundSizeToPixels(real80 value);

// p is relative to the view centre. Rounds half to even; coordinates beyond
// what a canvas can take are clamped.
QPoint WorldToPixel(const TAcadPoint& p, const QPoint& origin, double scale);
TAcadPoint PixelToWorld(const TAcadPoint& centre, const QPoint& pixel, int height, double fitWidth,
                        double fitHeight, int width, double zoom);

WorldBox LineBox(const TAcadPoint& start, const TAcadPoint& end);
WorldBox CircleBox(const TAcadPoint& centre, real80 radius);
// Angles in radians; the arc runs counter-clockwise from start to end.
WorldBox ArcBox(const TAcadPoint& centre, real80 radius, real80 start, real80 end);

// Extents of what is drawn: visible model-space lines, circles and arcs, or
// the texts when there is none of those. (0,0,0)-(0,0,0) when nothing is.
WorldBox ComputeExtents(const DrawingModel& model);

class LayerLookup;

// The box around a fill's rings.
WorldBox FillBox(const TFillBlk& fill);

// The extents built record by record, for passes that do more on the way.
// Feed lines, circles and arcs first; texts count only when none of those did.
class ExtentsBuilder {
public:
  explicit ExtentsBuilder(const LayerLookup& layers) : layers_(layers) {}
  void add(const TAcadLineBlk& line);
  void add(const TCircleBlk& circle);
  void add(const TArcBlk& arc);
  void add(const TTextBlk& text);
  void add(const TFillBlk& fill);
  WorldBox result() const;

private:
  void take(const WorldBox& box);
  const LayerLookup& layers_;
  WorldBox extents_;
  bool found_ = false;
  bool foundGeometry_ = false;
};

void SaveView(ViewState& view);
void ZoomToExtents(ViewState& view);
int ViewIndexOf(const DrawingModel& model, const QString& name);
