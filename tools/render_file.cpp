#include "tools/render_file.h"

#include "model/dxf_reader.h"
#include "model/encoding_guess.h"
#include "model/header_probes.h"
#include "platform/qt_canvas.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "render/view.h"

#include <QFileInfo>

RenderOutcome RenderDrawingFile(const RenderRequest& request, MessageBoxes& messages) {
  RenderOutcome outcome;
  outcome.image = QImage(request.width, request.height, QImage::Format_RGB32);
  QtPainterCanvas canvas(outcome.image);
  ClearCanvas(canvas, request.width, request.height, request.background);
  if (!QFileInfo::exists(request.input)) {
    outcome.errorReport = QStringLiteral("no such file");
    return outcome;
  }
  QString signature;
  QString version;
  if (!ReadSignature(request.input, signature) || !ProbeAcadVer(request.input, version)) {
    outcome.errorReport = QStringLiteral("cannot open");
    return outcome;
  }
  if (IsBinaryDrawingSignature(signature)) {
    outcome.errorReport = QStringLiteral("not a text DXF: not read");
    return outcome;
  }
  DrawingModel model;
  QString readVersion;
  ReadDxf(model, request.input, nullptr, messages, WindowParent::None, outcome.errorReport,
          ChooseTextEncoding(request.input, version).encoding, readVersion);
  ViewState view;
  PrepareHooks hooks;
  hooks.expansionStopped = [&outcome] { outcome.expansionStopped = true; };
  const WorldBox extents = PrepareModel(model, hooks);
  view.ExtMin = extents.min;
  view.ExtMax = extents.max;
  ZoomToExtents(view);
  outcome.drawn = DrawDxf(model, QString(), view.ViewCenter, request.background, view.FitWidth, view.FitHeight, 1,
                          canvas, QPoint(request.width / 2, request.height / 2), request.width, request.height,
                          view.ZoomFactor, request.colourMode, Culling::DrawAll, Thinning::Full);
  canvas.flush();
  return outcome;
}
