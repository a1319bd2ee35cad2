#include "render/draw_pass.h"

#include "render/box_index.h"
#include "render/colours.h"
#include "render/geometry.h"
#include "render/linetype_dashes.h"
#include "render/paint_text.h"
#include "render/view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr real80 kTwoPi = 2 * kPi;
// An arc whose end pixels meet but whose sweep is more than this is shorter
// than a pixel.
constexpr real80 kTinySweep = 1.7453292519943296e-4L;

bool Inside(const TAcadPoint& p, const WorldBox& w) {
  return p.x >= w.min.x && p.x <= w.max.x && p.y >= w.min.y && p.y <= w.max.y;
}

// Corners lower-left, upper-left, upper-right, lower-right.
std::array<TAcadPoint, 4> Corners(const WorldBox& box) {
  return {TAcadPoint{box.min.x, box.min.y, 0}, TAcadPoint{box.min.x, box.max.y, 0},
          TAcadPoint{box.max.x, box.max.y, 0}, TAcadPoint{box.max.x, box.min.y, 0}};
}

bool SegmentCrossesWindow(const TAcadPoint& a, const TAcadPoint& b, const WorldBox& window) {
  const auto corners = Corners(window);
  TAcadPoint crossing;
  for (int i = 0; i < 4; ++i) {
    if (SegmentIntersection(a, b, corners[i], corners[(i + 1) % 4], IntersectionRange::OnSegments, crossing)) {
      return true;
    }
  }
  return false;
}

bool BoxSidesCrossWindow(const WorldBox& box, const WorldBox& window) {
  const auto corners = Corners(box);
  for (int i = 0; i < 4; ++i) {
    if (SegmentCrossesWindow(corners[i], corners[(i + 1) % 4], window)) return true;
  }
  return false;
}

// Whether pixels between rows lo and hi, drawn with a pen of penWidth, may
// reach `rows`.
bool Reaches(const PixelRows* rows, int lo, int hi, int penWidth) {
  if (!rows) return true;
  const int margin = std::max(penWidth, 1) + 2;
  return hi >= rows->first - margin && lo <= rows->last + margin;
}

// The world window of a canvas's pixels `clip`, the pixel of `centre` at
// `origin`, widened by what a pen and rounding add round a figure.
WorldBox ClipWindow(const QRect& clip, const TAcadPoint& centre, QPoint origin, double scale, int penWidth) {
  const real80 margin = std::max(penWidth, 1) + 2;
  const real80 s = scale;
  return {{centre.x + (clip.left() - origin.x() - margin) * s, centre.y + (origin.y() - clip.bottom() - margin) * s, 0},
          {centre.x + (clip.right() - origin.x() + margin) * s, centre.y + (origin.y() - clip.top() + margin) * s, 0}};
}

}  // namespace

void SetPen(Canvas& canvas, int width, TColor colour, TPenStyle style) {
  if (canvas.penWidth() != width) canvas.setPenWidth(width);
  if (canvas.penColor() != colour) canvas.setPenColor(colour);
  if (canvas.penStyle() != style) canvas.setPenStyle(style);
}

void PaintLine(Canvas& canvas, QPoint origin, TAcadPoint p1, double scale, TAcadPoint p2, double xScale,
               double yScale, real80 rotation, TColor colour, int penWidth, TPenStyle penStyle,
               const PixelRows* rows) {
  if (rotation != 0) {
    p1 = RotatePoint(p1, rotation);
    p2 = RotatePoint(p2, rotation);
  }
  if (xScale != 1) {
    p1.x *= xScale;
    p2.x *= xScale;
  }
  if (yScale != 1) {
    p1.y *= yScale;
    p2.y *= yScale;
  }
  const QPoint from = WorldToPixel(p1, origin, scale);
  const QPoint to = WorldToPixel(p2, origin, scale);
  SetPen(canvas, penWidth, colour, penStyle);
  canvas.moveTo(from);
  if (Reaches(rows, std::min(from.y(), to.y()), std::max(from.y(), to.y()), penWidth)) {
    canvas.lineTo(to);
  } else {
    canvas.unseenLineTo(to);
  }
}

void PaintArc(Canvas& canvas, const ArcPaint& arc) {
  // The centre and the angles are turned and mirrored here; the rest is used as given.
  TAcadPoint c = arc.centre;
  real80 start = arc.startAngle;
  real80 end = arc.endAngle;
  if (arc.rotation != 0) c = RotatePoint(c, arc.rotation);
  if (arc.xScale != 1) c.x *= arc.xScale;
  if (arc.yScale != 1) c.y *= arc.yScale;
  // A figure out of `rows` still ends the canvas's run of lines, as painting
  // it would.
  const auto dot = [&] {
    const QPoint at = WorldToPixel(c, arc.origin, arc.scale);
    if (Reaches(arc.rows, at.y(), at.y(), arc.penWidth)) {
      canvas.setPixel(at, arc.colour);
    } else {
      canvas.flush();
    }
  };
  if (RoundSizeToPixels(arc.radius / arc.scale) <= 0) {
    dot();
    return;
  }
  if (arc.rotation != 0) {
    start += arc.rotation;
    end += arc.rotation;
  }
  if (arc.xScale < 0) MirrorArcAnglesX(start, end);
  if (arc.yScale < 0) MirrorArcAnglesY(start, end);
  const QPoint startPixel = WorldToPixel(PolarPoint(c, start, arc.radius), arc.origin, arc.scale);
  const QPoint endPixel = WorldToPixel(PolarPoint(c, end, arc.radius), arc.origin, arc.scale);
  if (end < start) end += kTwoPi;
  // Ends on one pixel: a whole circle (0° to 360°) or one too small to show.
  if (startPixel == endPixel && std::fabs(end - start) > kTinySweep && std::fabs(end - start) < kTwoPi - kTinySweep) {
    dot();
    return;
  }
  const QPoint topLeft = WorldToPixel({c.x - arc.radius, c.y + arc.radius, 0}, arc.origin, arc.scale);
  const QPoint bottomRight = WorldToPixel({c.x + arc.radius, c.y - arc.radius, 0}, arc.origin, arc.scale);
  SetPen(canvas, arc.penWidth, arc.colour, arc.penStyle);
  const int top = std::min(topLeft.y(), bottomRight.y());
  const int bottom = std::max(topLeft.y(), bottomRight.y());
  if (!Reaches(arc.rows, top, bottom, arc.penWidth)) {
    canvas.flush();
    return;
  }
  canvas.arc(QRect(topLeft, bottomRight), startPixel, endPixel);
}

// Whether two boxes share no point. What lies wholly beside the window can
// neither have a point inside it nor cross one of its sides, so the exact
// tests below are spared for it.
bool Apart(real80 minX, real80 minY, real80 maxX, real80 maxY, const WorldBox& window) {
  return maxX < window.min.x || minX > window.max.x || maxY < window.min.y || minY > window.max.y;
}

bool LineInWindow(const TAcadLineBlk& line, const WorldBox& window) {
  if (Apart(std::min(line.st.x, line.ed.x), std::min(line.st.y, line.ed.y), std::max(line.st.x, line.ed.x),
            std::max(line.st.y, line.ed.y), window)) {
    return false;
  }
  if (Inside(line.st, window) && Inside(line.ed, window)) return true;
  return SegmentCrossesWindow(line.st, line.ed, window);
}

bool CircleInWindow(const TCircleBlk& circle, const WorldBox& window) {
  const TAcadPoint& c = circle.center;
  const real80 r = std::fabs(static_cast<real80>(circle.hankei));
  if (Apart(c.x - r, c.y - r, c.x + r, c.y + r, window)) return false;
  if (Inside(circle.center, window)) return true;
  return BoxSidesCrossWindow(CircleBox(circle.center, circle.hankei), window);
}

bool ArcInWindow(const TArcBlk& arc, const WorldBox& window) {
  // The arc, its centre and its box all lie within its circle's box.
  const TAcadPoint& c = arc.center;
  const real80 r = std::fabs(static_cast<real80>(arc.hankei));
  if (Apart(c.x - r, c.y - r, c.x + r, c.y + r, window)) return false;
  if (Inside(arc.center, window)) return true;
  const real80 start = arc.st * kDegreesToRadians;
  const real80 end = arc.ed * kDegreesToRadians;
  if (Inside(PolarPoint(arc.center, start, arc.hankei), window)) return true;
  if (Inside(PolarPoint(arc.center, end, arc.hankei), window)) return true;
  return BoxSidesCrossWindow(ArcBox(arc.center, arc.hankei, start, end), window);
}

bool FillInWindow(const TFillBlk& fill, const WorldBox& window) {
  const WorldBox box = FillBox(fill);
  return !Apart(box.min.x, box.min.y, box.max.x, box.max.y, window);
}

// Fills lie under the figures: solid areas must not hide the lines on them.
void PaintFill(Canvas& canvas, QPoint origin, const TFillBlk& fill, const TAcadPoint& centre, double scale,
               TColor colour, int penWidth) {
  QList<QList<QPoint>> rings;
  rings.reserve(fill.rings.size());
  for (const TRings::Ring ring : fill.rings) {
    QList<QPoint>& pixels = rings.emplace_back();
    pixels.reserve(ring.size());
    for (const TAcadPoint& p : ring) pixels.push_back(WorldToPixel(RelativePoint(p, centre), origin, scale));
  }
  SetPen(canvas, penWidth, colour, TPenStyle::Solid);
  if (canvas.brushStyle() != BrushStyle::Solid) canvas.setBrushStyle(BrushStyle::Solid);
  canvas.setBrushColor(colour);
  canvas.polyPolygon(rings, fill.winding ? FillRule::Winding : FillRule::OddEven);
}

bool TextInWindow(const TTextBlk& text, const WorldBox& window) {
  if (Inside(text.pt10, window)) return true;
  return BoxSidesCrossWindow(TextBox(text), window);
}

void ClearCanvas(Canvas& canvas, int width, int height, TColor colour) {
  if (canvas.brushStyle() != BrushStyle::Solid) canvas.setBrushStyle(BrushStyle::Solid);
  canvas.setBrushColor(colour);
  canvas.setPenColor(colour);
  canvas.setPenMode(PenMode::Copy);
  canvas.rectangle(QRect(QPoint(0, 0), QPoint(width, height)));
  canvas.setPenColor(0xFFFFFF);
}

void FillCanvas(Canvas& canvas, int width, int height, TColor colour) {
  if (canvas.brushStyle() != BrushStyle::Solid) canvas.setBrushStyle(BrushStyle::Solid);
  canvas.setBrushColor(colour);
  canvas.setPenColor(colour);
  canvas.rectangle(QRect(QPoint(0, 0), QPoint(width, height)));
  canvas.setPenColor(0xFFFFFF);
}

namespace {

// The indexes `found` marks for one kind, in ascending order.
class FoundCursor {
public:
  explicit FoundCursor(const std::vector<std::uint64_t>& words) : words_(words) {}
  // The next marked index, or -1 after the last.
  qsizetype next() {
    while (bits_ == 0) {
      if (word_ >= words_.size()) return -1;
      bits_ = words_[word_++];
    }
    const qsizetype i =
        static_cast<qsizetype>((word_ - 1) * 64 + static_cast<std::size_t>(std::countr_zero(bits_)));
    bits_ &= bits_ - 1;
    return i;
  }

private:
  const std::vector<std::uint64_t>& words_;
  std::size_t word_ = 0;
  std::uint64_t bits_ = 0;
};

// Asks the processor for a record's memory ahead of its use.
template <class Record>
void Prefetch(const Record& record) {
  const char* const bytes = reinterpret_cast<const char*>(&record);
  for (std::size_t offset = 0; offset < sizeof(Record); offset += 64) __builtin_prefetch(bytes + offset);
}

// Calls visit(i) for the records of `records` that `found` marks (every
// record without one), in array order. The records found lie scattered
// through the array: each is asked for a few visits before its own, so
// that the wait for memory overlaps the work on the ones before.
template <class Record, class Visit>
void ForEachFound(const BoxIndex::Found* found, BoxIndex::Kind kind, const DynArray<Record>& records, Visit visit) {
  if (!found) {
    for (qsizetype i = 0; i < records.size(); ++i) visit(i);
    return;
  }
  constexpr int kAhead = 8;
  const Record* const data = records.constData();
  FoundCursor lead(found->bits[kind]);
  for (int k = 0; k < kAhead; ++k) {
    const qsizetype j = lead.next();
    if (j < 0) break;
    Prefetch(data[j]);
  }
  FoundCursor cursor(found->bits[kind]);
  for (qsizetype i = cursor.next(); i >= 0; i = cursor.next()) {
    const qsizetype j = lead.next();
    if (j >= 0) Prefetch(data[j]);
    visit(i);
  }
}

int DrawPass(DrawingModel& model, Canvas& canvas, const DrawRequest& request, const RowHalf* band) {
  const DrawMethod method = band ? DrawMethod::Quick : request.method;
  const int filter = request.layerName.isEmpty() ? -1 : LayerIndexOf(model, request.layerName);
  int count = 0;
  if ((request.fitWidth == 0 && request.fitHeight == 0) || request.zoom == 0) return 0;
  const double scale =
      ViewScale(request.fitWidth, request.fitHeight, request.pixWidth, request.pixHeight, request.zoom);
  const real80 halfWidth = request.pixWidth * static_cast<real80>(scale) / 2;
  const real80 halfHeight = request.pixHeight * static_cast<real80>(scale) / 2;
  const WorldBox window =
      request.clip.isEmpty()
          ? WorldBox{{request.centre.x - halfWidth, request.centre.y - halfHeight, 0},
                     {request.centre.x + halfWidth, request.centre.y + halfHeight, 0}}
          : ClipWindow(request.clip, request.centre, request.origin, scale, request.penWidth);
  const bool thin = request.thinning == Thinning::EverySecond;
  const bool cull = request.culling == Culling::CullToWindow;

  // The plain pass visits every record and paints every figure, as the pass
  // was first written: it is kept to check the quick one against. With a
  // layer filter nothing is culled; otherwise a quick culled pass looks only
  // at what the index finds.
  const bool quick = method == DrawMethod::Quick;
  BoxIndex::Found found;
  const BoxIndex::Found* candidates = nullptr;
  std::shared_ptr<const BoxIndex> kept;
  const BoxIndex* index = nullptr;
  if (quick && cull && filter < 0 && request.figureIndex) {
    kept = request.figureIndex->indexFor(model);
    if (kept && kept->find(window, found)) {
      candidates = &found;
      index = kept.get();
    }
  }

  // Flags, then layer, then culling: the geometric test comes last.
  const auto taken = [&](const auto& record, qsizetype index, auto inWindow) {
    if (thin && index % 2 != 0) return false;
    if (record.code60 != 0 || record.code67 != 0) return false;
    if (filter >= 0) return record.layindex == filter;
    if (!LayerVisibleAt(model, record.layindex)) return false;
    return !cull || inWindow(record, window);
  };
  // Half a picture: every figure is looked at, lines, circles and arcs
  // painted only where they may reach its rows.
  const PixelRows* rows = band ? &band->rows : nullptr;
  const bool counts = !band || band->counts;
  const auto drawColour = [&](TColor pen) { return EntityDrawColor(pen, request.background, request.colourMode); };
  // Records are read through a const view: the halves read the same arrays
  // at once, and a non-const access could copy an array shared with another
  // list under the other's feet.
  const DrawingModel& records = model;
  // Figures whose linetype has a pattern are painted dash by dash.
  const DashPaint dashes{.origin = request.origin,
                         .scale = scale,
                         .window = DashWindow(static_cast<double>(halfWidth), static_cast<double>(halfHeight), scale,
                                              request.penWidth),
                         .drawingScale = records.LtScale,
                         .penWidth = request.penWidth,
                         .rows = rows};
  const auto patternOf = [&](qsizetype i) { return i >= 0 && i < records.LtypeAry.size(); };
  const auto dashPaint = [&](TColor colour) {
    DashPaint paint = dashes;
    paint.colour = colour;
    return paint;
  };

  ForEachFound(candidates, BoxIndex::Fill, records.EntFillAry, [&](qsizetype i) {
    const TFillBlk& fill = records.EntFillAry[i];
    // Every fill even in the preview: a missing half would flicker. A band
    // no wider than a pixel is left to its centre lines.
    // The index keeps each fill's box; without it, the box is made here.
    const auto fillInWindow = [&](const TFillBlk& record, const WorldBox& w) {
      if (!index) return FillInWindow(record, w);
      const WorldBox& box = index->fillBox(i);
      return !Apart(box.min.x, box.min.y, box.max.x, box.max.y, w);
    };
    if (!taken(fill, thin ? 0 : i, fillInWindow)) return;
    if (fill.minimumWidth > 0 && fill.minimumWidth / scale <= 1) return;
    if (counts) ++count;
    PaintFill(canvas, request.origin, fill, request.centre, scale, drawColour(fill.PenColor), request.penWidth);
  });
  ForEachFound(candidates, BoxIndex::Line, records.EntLineAry, [&](qsizetype i) {
    const TAcadLineBlk& line = records.EntLineAry[i];
    if (!taken(line, i, LineInWindow)) return;
    if (counts) ++count;
    const TColor colour = drawColour(line.PenColor);
    if (patternOf(line.ltIndex) &&
        PaintDashedLine(canvas, dashPaint(colour), records.LtypeAry[line.ltIndex], line.ltScale, line.ltPhase,
                        RelativePoint(line.st, request.centre), RelativePoint(line.ed, request.centre))) {
      return;
    }
    PaintLine(canvas, request.origin, RelativePoint(line.st, request.centre), scale,
              RelativePoint(line.ed, request.centre), 1, 1, 0, colour, request.penWidth, line.PenStyle, rows);
  });
  ForEachFound(candidates, BoxIndex::Circle, records.EntCircleAry, [&](qsizetype i) {
    const TCircleBlk& circle = records.EntCircleAry[i];
    if (!taken(circle, i, CircleInWindow)) return;
    if (counts) ++count;
    const TColor colour = drawColour(circle.PenColor);
    if (patternOf(circle.ltIndex) &&
        PaintDashedArc(canvas, dashPaint(colour), records.LtypeAry[circle.ltIndex], circle.ltScale, circle.ltPhase,
                       false, RelativePoint(circle.center, request.centre), circle.hankei, 0, 2 * kPi)) {
      return;
    }
    PaintArc(canvas, {.origin = request.origin,
                      .scale = scale,
                      .centre = RelativePoint(circle.center, request.centre),
                      .radius = circle.hankei,
                      .colour = colour,
                      .penWidth = request.penWidth,
                      .penStyle = circle.PenStyle,
                      .rows = rows});
  });
  ForEachFound(candidates, BoxIndex::Arc, records.EntArcAry, [&](qsizetype i) {
    // One thread alone stores the end back: its access makes the array its own first.
    const TArcBlk& arc = band ? records.EntArcAry[i] : model.EntArcAry[i];
    if (!taken(arc, i, ArcInWindow)) return;
    if (counts) ++count;
    // From now on the end lies above the start: stored back at once, or by
    // the caller once both halves are done.
    auto end = arc.ed;
    if (arc.st > end) {
      end += 360;
      if (!band) {
        model.EntArcAry[i].ed = end;
      } else if (counts) {
        band->arcsTurned->push_back(i);
      }
    }
    const TColor colour = drawColour(arc.PenColor);
    const TAcadPoint relative = RelativePoint(arc.center, request.centre);
    if (patternOf(arc.ltIndex) &&
        PaintDashedArc(canvas, dashPaint(colour), records.LtypeAry[arc.ltIndex], arc.ltScale, arc.ltPhase,
                       arc.ltReverse, relative, arc.hankei, static_cast<double>(arc.st * kPi / 180),
                       static_cast<double>(end * kPi / 180))) {
      return;
    }
    if (std::fabs(end - arc.st) <= 1) {
      PaintLine(canvas, request.origin, PolarPoint(relative, arc.st * kPi / 180, arc.hankei), scale,
                PolarPoint(relative, end * kPi / 180, arc.hankei), 1, 1, 0, colour, request.penWidth, arc.PenStyle,
                rows);
      return;
    }
    PaintArc(canvas, {.origin = request.origin,
                      .scale = scale,
                      .centre = relative,
                      .radius = arc.hankei,
                      .startAngle = static_cast<double>(arc.st * kPi / 180),
                      .endAngle = static_cast<double>(end * kPi / 180),
                      .colour = colour,
                      .penWidth = request.penWidth,
                      .penStyle = arc.PenStyle,
                      .rows = rows});
  });
  if (thin) return count;
  ForEachFound(candidates, BoxIndex::Text, records.EntTextAry, [&](qsizetype i) {
    const TTextBlk& text = records.EntTextAry[i];
    if (text.atflag && (text.code70 & 1)) return;  // an invisible attribute
    if (!taken(text, i, TextInWindow)) return;
    if (counts) ++count;
    // A text under two pixels high is not painted at all.
    if (quick && RoundSizeToPixels(1.3L * text.code40 / scale) <= 1) return;
    PaintText(canvas, request.origin, text, ReplaceSpecialCodes(text.str), request.centre,
              drawColour(text.PenColor), scale);
  });
  return count;
}

}  // namespace

DrawRequest ViewDrawRequest(const ViewState& view, DrawRequest rest) {
  rest.centre = view.ViewCenter;
  rest.fitWidth = view.FitWidth;
  rest.fitHeight = view.FitHeight;
  rest.zoom = view.ZoomFactor;
  return rest;
}

DrawRequest ViewDrawRequest(const ViewState& view, int pixWidth, int pixHeight, DrawRequest rest) {
  rest = ViewDrawRequest(view, std::move(rest));
  rest.origin = QPoint(pixWidth / 2, pixHeight / 2);
  rest.pixWidth = pixWidth;
  rest.pixHeight = pixHeight;
  return rest;
}

int DrawDxf(DrawingModel& model, Canvas& canvas, const DrawRequest& request) {
  return DrawPass(model, canvas, request, nullptr);
}

int DrawDxfHalf(DrawingModel& model, Canvas& canvas, const DrawRequest& request, const RowHalf& half) {
  DrawRequest everyLayer = request;
  everyLayer.layerName.clear();
  return DrawPass(model, canvas, everyLayer, &half);
}
