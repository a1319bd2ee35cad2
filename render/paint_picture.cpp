#include "render/paint_picture.h"

#include "platform/at_once.h"
#include "platform/qt_canvas.h"
#include "render/box_index.h"
#include "render/view.h"

#include <cstring>
#include <vector>

namespace {

// Records from which painting in two halves pays for the second picture.
constexpr qsizetype kTwoHalvesFrom = 20000;
// Rows from which a picture is split.
constexpr int kTwoHalvesFromRows = 64;

}  // namespace

int PaintDrawing(QImage& image, DrawingModel& model, const DrawRequest& asked, PaintThreads threads) {
  const int width = image.width();
  const int height = image.height();
  DrawRequest request = asked;
  request.layerName.clear();
  request.origin = QPoint(width / 2, height / 2);
  request.pixWidth = width;
  request.pixHeight = height;
  const TColor background = request.background;
  const qsizetype records = model.EntFillAry.size() + model.EntLineAry.size() + model.EntCircleAry.size() +
                            model.EntArcAry.size() + model.EntTextAry.size();
  const bool culled = request.culling == Culling::CullToWindow;
  bool halves = height >= 2 && (request.fitWidth != 0 || request.fitHeight != 0) && request.zoom != 0 &&
                (threads == PaintThreads::Two ||
                 (threads == PaintThreads::AsItPays && records >= kTwoHalvesFrom && height >= kTwoHalvesFromRows));
  // Both halves of a culled pass look things up in the same index: it is
  // made here, once; without one a culled picture is painted whole.
  if (halves && culled) halves = request.figureIndex && request.figureIndex->indexFor(model) != nullptr;
  if (!halves) {
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, width, height, background);
    return DrawDxf(model, canvas, request);
  }
  const int split = height / 2;
  std::vector<qsizetype> arcsTurned;
  const RowHalf top{{0, split - 1}, true, &arcsTurned};
  const RowHalf bottom{{split, height - 1}, false, nullptr};
  // The lower half's picture is kept for the next picture of this size: a
  // fresh one would be eight megabytes of new pages to touch on every redraw.
  thread_local QImage lowerKept;
  if (lowerKept.size() != image.size() || lowerKept.format() != image.format()) {
    lowerKept = QImage(width, height, image.format());
  }
  QImage& lower = lowerKept;
  int upperCount = 0;
  RunAtOnce(
      [&] {
        QtPainterCanvas canvas(lower);
        ClearCanvas(canvas, width, height, background);
        DrawDxfHalf(model, canvas, request, bottom);
      },
      [&] {
        QtPainterCanvas canvas(image);
        ClearCanvas(canvas, width, height, background);
        upperCount = DrawDxfHalf(model, canvas, request, top);
      });
  const qsizetype rowBytes = image.bytesPerLine();
  for (int y = split; y < height; ++y) std::memcpy(image.scanLine(y), lower.constScanLine(y), static_cast<std::size_t>(rowBytes));
  for (const qsizetype i : arcsTurned) model.EntArcAry[i].ed += 360;
  return upperCount;
}
