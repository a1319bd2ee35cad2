#pragma once

#include "model/drawing_model.h"

// The entity nearest to a measuring click, over the visible layers: lines by
// their perpendicular foot on the segment, circles and arcs by their whole
// outline, texts by their reference point. At most one index is set.
struct Pick {
  int line = -1;
  int circle = -1;
  int arc = -1;
  int text = -1;
  bool any() const { return line >= 0 || circle >= 0 || arc >= 0 || text >= 0; }
};
Pick PickNearest(const DrawingModel& model, const TAcadPoint& click);

// Status texts of a measurement.
QString CircleRadiusText(const TCircleBlk& circle);  // "[layer] 円半径 = r"
QString ArcRadiusText(const TArcBlk& arc);           // "[layer] 円弧半径 = r"
QString TextHeightText(const TTextBlk& text);        // "[layer] 文字高さ = h \"str\""
// "[layer] 長さ = L", with " 相互距離 = D" when the line crosses the
// perpendicular of the line measured before.
QString LineLengthText(const TAcadLineBlk& line, const TAcadLineBlk& lastMeasuredLine);

// Where a text is picked and highlighted.
TAcadPoint TextReferencePoint(const TTextBlk& text);
