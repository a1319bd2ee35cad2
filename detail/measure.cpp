/*
 * Finds the visible entity nearest a click and words the status text for a measured one.
 * PickNearest makes four passes, over lines, circles, arcs and texts, that share one best
 * distance, so a later kind wins only by being strictly nearer. The text functions take the entity
 * itself, not the Pick, so a caller first looks it up by the index that is set.
 */
#include "detail/measure.h"

#include "model/unicode_escapes.h"
#include "render/colours.h"
#include "render/geometry.h"

namespace {

// Half the length of the probe laid through the click, in drawing units; a line whose foot lies
// farther off is not found.
constexpr real80 kProbeReach = 1000000;

// Read-outs name the layer as the layer list shows it.
QString Bracketed(const QString& layer) { return QLatin1Char('[') + ShownName(layer) + QStringLiteral("] "); }

}  // namespace

TAcadPoint TextReferencePoint(const TTextBlk& text) {
  // An MTEXT's pt11 is its direction and its 72 and 73 mean other things.
  if (text.mtflag) return text.pt10;
  // With 72 = 1 and 73 = 0, for example, the text is aligned on pt11; only when both are 0 does
  // pt10 place it.
  return (text.code72 != 0 || text.code73 != 0) ? text.pt11 : text.pt10;
}

Pick PickNearest(const DrawingModel& model, const TAcadPoint& q) {
  Pick pick;
  // Needed because best starts at 0: without the flag no distance would be smaller and nothing
  // would be picked.
  bool found = false;
  real80 best = 0;
  // Ties keep the earlier candidate.
  const auto better = [&](real80 distance) {
    if (found && !(distance < best)) return false;
    found = true;
    best = distance;
    return true;
  };
  const LayerLookup layers(model);
  // The best so far may be of another kind, so its index must go back to -1 before the new one is
  // set.
  const auto clear = [&pick] { pick = Pick{}; };
  for (qsizetype i = 0; i < model.EntLineAry.size(); ++i) {
    const TAcadLineBlk& line = model.EntLineAry[i];
    if (!layers.visible(line.layer)) continue;
    // The probe runs both ways from q, so the click may lie on either side. For a line from (0,0)
    // to (10,0), a click at (4,3) has its foot at (4,0), distance 3; a click at (12,1) has none
    // and the line is skipped, however near its end is.
    const real80 across = SegmentAngle(line.st, line.ed) + kPi / 2;
    TAcadPoint foot;
    if (!SegmentIntersection(PolarPoint(q, across, -kProbeReach), PolarPoint(q, across, kProbeReach), line.st,
                             line.ed, IntersectionRange::OnSegments, foot)) {
      continue;
    }
    if (better(PointDistance(q, foot))) {
      clear();
      pick.line = static_cast<int>(i);
    }
  }
  for (qsizetype i = 0; i < model.EntCircleAry.size(); ++i) {
    const TCircleBlk& circle = model.EntCircleAry[i];
    if (!layers.visible(circle.layer)) continue;
    // The outline point in the direction of the click: with radius 5 and a click 3 from the
    // centre, the distance is 2.
    const TAcadPoint outline = PolarPoint(circle.center, SegmentAngle(circle.center, q), circle.hankei);
    if (better(PointDistance(q, outline))) {
      clear();
      pick.circle = static_cast<int>(i);
    }
  }
  for (qsizetype i = 0; i < model.EntArcAry.size(); ++i) {
    const TArcBlk& arc = model.EntArcAry[i];
    if (!layers.visible(arc.layer)) continue;
    const TAcadPoint outline = PolarPoint(arc.center, SegmentAngle(arc.center, q), arc.hankei);
    if (better(PointDistance(q, outline))) {
      clear();
      pick.arc = static_cast<int>(i);
    }
  }
  for (qsizetype i = 0; i < model.EntTextAry.size(); ++i) {
    const TTextBlk& text = model.EntTextAry[i];
    if (!layers.visible(text.layer)) continue;
    if (better(PointDistance(q, TextReferencePoint(text)))) {
      clear();
      pick.text = static_cast<int>(i);
    }
  }
  return pick;
}

QString CircleRadiusText(const TCircleBlk& circle) {
  return Bracketed(circle.layer) + QStringLiteral("円半径 = ") + QString::asprintf("%.3f", circle.hankei);
}

QString ArcRadiusText(const TArcBlk& arc) {
  return Bracketed(arc.layer) + QStringLiteral("円弧半径 = ") + QString::asprintf("%.3f", arc.hankei);
}

QString TextHeightText(const TTextBlk& text) {
  return Bracketed(text.layer) + QStringLiteral("文字高さ = ") + QString::asprintf("%.3f", text.code40) +
         QStringLiteral(" \"") + text.str + QLatin1Char('"');
}

QString LineLengthText(const TAcadLineBlk& line, const TAcadLineBlk& last) {
  const QString length = Bracketed(line.layer) + QStringLiteral("長さ = ") +
                         QString::asprintf("%.3f", static_cast<double>(PointDistance(line.st, line.ed)));
  // The perpendicular stands on this line's start, and both lines count as infinite, so 1000 only
  // gives a direction. From (0,0)-(10,0) to a last line (0,5)-(10,5) the crossing is (0,5) and the
  // distance 5.
  const real80 across = SegmentAngle(line.st, line.ed) + kPi / 2;
  TAcadPoint crossing;
  if (!SegmentIntersection(line.st, PolarPoint(line.st, across, 1000), last.st, last.ed,
                           IntersectionRange::InfiniteLines, crossing)) {
    return length;
  }
  const real80 distance = PointDistance(crossing, line.st);
  // Lines nearly at right angles cross this perpendicular extremely far away; such a distance, or
  // a NaN, is left out of the text.
  if (!(distance < 1e12L)) return length;
  return length + QStringLiteral(" 相互距離 = ") + QString::asprintf("%.3f", static_cast<double>(distance));
}
