/*
 * Carries a drawing from a path to a painted picture. PrepareDrawingFile opens it, prepares the
 * model, judges how much was read and fits the view; PaintPreparedDrawing then clears a canvas and
 * draws through that view. RenderDrawingFile chains the two over an image of the requested size.
 */
#include "tools/render_file.h"

#include "model/header_probes.h"
#include "model/open_drawing.h"
#include "platform/qt_canvas.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"


PreparedDrawing PrepareDrawingFile(const QString& input, MessageBoxes& messages, const DrawingConverter& converter) {
  PreparedDrawing drawing;
  OpenDrawingOptions opening;
  opening.converter = converter;
  const OpenedDrawing opened = OpenDrawing(drawing.model, input, DrawingUse::Tool, messages, opening);
  // On this early return the status keeps its default, Nothing, and the view is not fitted.
  if (opened.outcome != OpenOutcome::Read) {
    drawing.errorReport = NotReadText(opened);
    return drawing;
  }
  const TextDxfRead& read = opened.read;
  drawing.errorReport = read.errorReport;
  PrepareHooks hooks;
  // PrepareModel reports a stopped expansion through this hook, so the status below can be worked
  // out only after that call.
  hooks.expansionStopped = [&drawing] { drawing.expansionStopped = true; };
  const WorldBox extents = PrepareModel(drawing.model, hooks);
  // A Jw_cad drawing was recognised by its bytes: it is a drawing even when empty.
  const bool drawingFile = opened.kind == DrawingKind::Jww || HoldsDxfSection(input);
  drawing.status = ReadStatusOf(drawing.model, drawing.errorReport, drawingFile, drawing.expansionStopped);
  // An empty report here means no records and no recognised drawing; a report from the reader
  // itself is kept.
  if (drawing.status == ReadStatus::Nothing && drawing.errorReport.isEmpty()) {
    drawing.errorReport = QStringLiteral("not a DXF: nothing read");
  }
  drawing.view.ExtMin = extents.min;
  drawing.view.ExtMax = extents.max;
  ZoomToExtents(drawing.view);
  return drawing;
}

int PaintPreparedDrawing(PreparedDrawing& drawing, const RenderRequest& request, Canvas& canvas) {
  ClearCanvas(canvas, request.width, request.height, request.background);
  const ViewState& view = drawing.view;
  return DrawDxf(drawing.model, canvas,
                 ViewDrawRequest(view, request.width, request.height,
                                 {.background = request.background, .colourMode = request.colourMode}));
}

RenderOutcome RenderDrawingFile(const RenderRequest& request, MessageBoxes& messages) {
  RenderOutcome outcome;
  PreparedDrawing drawing = PrepareDrawingFile(request.input, messages);
  outcome.errorReport = drawing.errorReport;
  outcome.expansionStopped = drawing.expansionStopped;
  outcome.status = drawing.status;
  // The image is made and painted even when nothing was read, so callers must look at status, not
  // at the image. QImage leaves its pixels uninitialised; the clear in PaintPreparedDrawing fills
  // them.
  outcome.image = QImage(request.width, request.height, QImage::Format_RGB32);
  QtPainterCanvas canvas(outcome.image);
  outcome.drawn = PaintPreparedDrawing(drawing, request, canvas);
  // The canvas paints into outcome.image, so its work is finished before the outcome is handed
  // back.
  canvas.flush();
  return outcome;
}
