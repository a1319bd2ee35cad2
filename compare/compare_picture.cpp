/*
 * Reads two drawings, has them compared and turns the outcome into two models for the drawing
 * pass. CompareFiles runs the whole path: it opens and prepares the first side, then the second,
 * and gives up as soon as one cannot be read. The changes are put into words while the models
 * still hold their figures, because MakeComparePicture then moves the records out. Painting the
 * picture and fitting a view are separate steps that work from the finished result.
 */
#include "compare/compare_picture.h"

#include "render/decomposition.h"

namespace {

template <class Record>
void MoveInto(DynArray<Record>& to, DynArray<Record>& from, qsizetype index, TColor colour) {
  // The emptied record stays in its array, so the indexes the comparison holds for the other
  // figures remain right. An index must be moved once only.
  Record record = std::move(from[index]);
  record.PenColor = colour;
  // Index 0 is the one layer MakeComparePicture puts into each model.
  record.layindex = 0;
  to.push_back(std::move(record));
}

void MoveFigure(DrawingModel& to, DrawingModel& from, FigureKind kind, qsizetype index, TColor colour) {
  switch (kind) {
    case FigureKind::Fill: MoveInto(to.EntFillAry, from.EntFillAry, index, colour); break;
    case FigureKind::Line: MoveInto(to.EntLineAry, from.EntLineAry, index, colour); break;
    case FigureKind::Circle: MoveInto(to.EntCircleAry, from.EntCircleAry, index, colour); break;
    case FigureKind::Arc: MoveInto(to.EntArcAry, from.EntArcAry, index, colour); break;
    case FigureKind::Text: MoveInto(to.EntTextAry, from.EntTextAry, index, colour); break;
  }
}

}  // namespace

CompareSide OpenCompareSide(const QString& path, DrawingUse use, MessageBoxes& messages, const OpenDrawingOptions& options) {
  CompareSide side;
  side.opened = OpenDrawing(side.model, path, use, messages, options);
  if (!side.opened.isRead()) return side;
  PrepareHooks hooks;
  // The hook refers to the local `side`, so it must not outlive this call.
  hooks.expansionStopped = [&side] { side.expansionStopped = true; };
  side.extents = PrepareModel(side.model, hooks);
  return side;
}

ComparePicture MakeComparePicture(DrawingModel& first, DrawingModel& second, const DrawingComparison& comparison) {
  ComparePicture picture;
  TLayer layer;
  layer.Name = kLayerZero;
  picture.both.LayerAry.push_back(layer);
  picture.changes.LayerAry.push_back(layer);
  // The partners in commonB are left alone, so a shared figure is drawn once.
  for (const FigureRef& figure : comparison.commonA) MoveFigure(picture.both, first, figure.kind, figure.index, kBothColour);
  // A changed text carries both indexes and so appears twice, once in each side's colour.
  for (const DrawingChange& change : comparison.changes) {
    if (change.a >= 0) MoveFigure(picture.changes, first, change.kind, change.a, kOnlyFirstColour);
    if (change.b >= 0) MoveFigure(picture.changes, second, change.kind, change.b, kOnlySecondColour);
  }
  StampNewFigures(picture.both);
  StampNewFigures(picture.changes);
  return picture;
}

int PaintComparePicture(ComparePicture& picture, Canvas& canvas, const DrawRequest& request) {
  return DrawDxf(picture.both, canvas, request) + DrawDxf(picture.changes, canvas, request);
}

ViewState CompareView(const DrawingComparison& comparison) {
  ViewState view;
  view.ExtMin = comparison.extents.min;
  view.ExtMax = comparison.extents.max;
  ZoomToExtents(view);
  return view;
}

FileComparison CompareFiles(const QString& first, const QString& second, DrawingUse use, MessageBoxes& messages,
                            const OpenDrawingOptions& options) {
  FileComparison result;
  result.first = OpenCompareSide(first, use, messages, options);
  // `compared` stays false here, and the second file is not opened.
  if (!result.first.opened.isRead()) return result;
  result.second = OpenCompareSide(second, use, messages, options);
  if (!result.second.opened.isRead()) return result;
  result.compared = true;
  result.comparison =
      CompareDrawings(result.first.model, result.first.extents, result.second.model, result.second.extents);
  result.lines.reserve(static_cast<qsizetype>(result.comparison.changes.size()));
  for (const DrawingChange& change : result.comparison.changes) {
    result.lines.push_back(DescribeChange(result.first.model, result.second.model, change));
  }
  result.picture = MakeComparePicture(result.first.model, result.second.model, result.comparison);
  return result;
}
