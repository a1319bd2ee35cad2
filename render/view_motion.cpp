/*
 * Reuses the last painted picture while the view moves, so that little has to be drawn again. For
 * a pan, the pixels are shifted in place and DrawDxf then paints just the strips the shift laid
 * bare. UncoveredStrips is the shared geometry: MovedFramePays adds up its areas for the caller's
 * choice, and PaintMovedFrame paints the same rectangles. For a zoom, nothing is drawn from the
 * model; ScaledPicture maps the old pixels through the two views' scales and centres.
 */
#include "render/view_motion.h"

#include "platform/qt_canvas.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Beyond this many times larger or smaller a scaled picture shows nothing
// worth the look.
constexpr double kLargestScaling = 256;

// Moves every row's pixels by `shift`, in place; what is uncovered keeps its
// old pixels.
void MovePixels(QImage& picture, QPoint shift) {
  const int w = picture.width();
  const int h = picture.height();
  const int dx = shift.x();
  const int dy = shift.y();
  // A move of the full width or height leaves no pixel to keep; UncoveredStrips then returns the
  // whole picture. The return also keeps the byte count below positive.
  if (std::abs(dx) >= w || std::abs(dy) >= h || (dx == 0 && dy == 0)) return;
  uchar* const bits = picture.bits();
  const qsizetype rowBytes = picture.bytesPerLine();
  const std::size_t bytes = static_cast<std::size_t>(w - std::abs(dx)) * 4;
  // With dx = 3 a row is read from column 0 and written at column 3; with dx = -3 it is the
  // reverse. Source and target overlap when dy is 0, hence memmove.
  const qsizetype fromX = std::max(0, -dx) * 4;
  const qsizetype toX = std::max(0, dx) * 4;
  const auto move = [&](int y) { std::memmove(bits + y * rowBytes + toX, bits + (y - dy) * rowBytes + fromX, bytes); };
  // Rows are read before they are written over.
  if (dy > 0) {
    // Moving down goes from the bottom row up: row y takes row y - dy, which lies above it and
    // still holds its old pixels.
    for (int y = h - 1; y >= dy; --y) move(y);
  } else {
    for (int y = 0; y < h + dy; ++y) move(y);
  }
}

}  // namespace

QList<QRect> UncoveredStrips(QSize size, QPoint shift) {
  const int w = size.width();
  const int h = size.height();
  const int dx = shift.x();
  const int dy = shift.y();
  if (w <= 0 || h <= 0) return {};
  if (std::abs(dx) >= w || std::abs(dy) >= h) return {QRect(0, 0, w, h)};
  QList<QRect> strips;
  if (dx > 0) strips.append(QRect(0, 0, dx, h));
  if (dx < 0) strips.append(QRect(w + dx, 0, -dx, h));
  // The row strip leaves out the columns already in the column strip, so no pixel is painted or
  // counted twice. A 100 x 80 picture moved by (10, -5) gives columns (0, 0, 10 x 80) and rows
  // (10, 75, 90 x 5).
  const int left = std::max(0, dx);
  const int across = w - std::abs(dx);
  if (dy > 0) strips.append(QRect(left, 0, across, dy));
  if (dy < 0) strips.append(QRect(left, h + dy, across, -dy));
  return strips;
}

bool MovedFramePays(QSize size, QPoint shift) {
  qint64 uncovered = 0;
  for (const QRect& strip : UncoveredStrips(size, shift)) uncovered += qint64{strip.width()} * strip.height();
  // For that move the strips cover 800 + 450 = 1250 pixels, and 2500 <= 8000 holds. Doubling the
  // sum avoids halving an odd area.
  return 2 * uncovered <= qint64{size.width()} * size.height();
}

int PaintMovedFrame(QImage& picture, QPoint shift, DrawingModel& model, const DrawRequest& asked) {
  // MovePixels and the strip addresses below count 4 bytes a pixel; a picture already at 32 bits
  // keeps its format.
  if (picture.depth() != 32) picture = picture.convertToFormat(QImage::Format_RGB32);
  const int w = picture.width();
  const int h = picture.height();
  MovePixels(picture, shift);
  DrawRequest request = asked;
  request.layerName.clear();
  request.culling = Culling::CullToWindow;
  request.pixWidth = w;
  request.pixHeight = h;
  const QPoint origin(w / 2, h / 2);
  // bits() detaches a picture that shares its data, so other copies keep their pixels. The pointer
  // serves all strips, so picture must not be reassigned or detached inside the loop.
  uchar* const bits = picture.bits();
  const qsizetype rowBytes = picture.bytesPerLine();
  int count = 0;
  for (const QRect& strip : UncoveredStrips(picture.size(), shift)) {
    // The strip's own canvas is the picture's memory: painted there, nothing
    // outside the strip is touched.
    QImage part(bits + strip.top() * rowBytes + qsizetype{strip.left()} * 4, strip.width(), strip.height(), rowBytes,
                picture.format());
    QtPainterCanvas canvas(part);
    ClearCanvas(canvas, strip.width(), strip.height(), request.background);
    // The view centre as seen from the strip's corner: for the strip at (10, 75) of a 100 x 80
    // picture, (50, 40) becomes (40, -35).
    request.origin = origin - strip.topLeft();
    request.clip = QRect(QPoint(0, 0), strip.size());
    count += DrawDxf(model, canvas, request);
    canvas.flush();
  }
  return count;
}

QImage ScaledPicture(const QImage& picture, const ViewState& from, const ViewState& to, TColor background) {
  QImage scaled(picture.size(), picture.format() == QImage::Format_Invalid ? QImage::Format_RGB32 : picture.format());
  scaled.fill(ToQColor(background));
  const int w = picture.width();
  const int h = picture.height();
  if (w <= 0 || h <= 0) return scaled;
  const double fromScale = ViewScale(from.FitWidth, from.FitHeight, w, h, from.ZoomFactor);
  const double toScale = ViewScale(to.FitWidth, to.FitHeight, w, h, to.ZoomFactor);
  // Scales are world units per pixel, so going from 2 to 1 gives r = 2 and the old picture is
  // enlarged twice.
  const double r = fromScale / toScale;
  if (!std::isfinite(r) || r <= 0 || r > kLargestScaling || r < 1 / kLargestScaling) return scaled;
  // A point at x in `from` (pixel centres at half pixels) lies at
  // o + (x - o)·r + t in `to`.
  const QPointF o(w / 2 + 0.5, h / 2 + 0.5);
  // World y grows upward and pixel y downward, so the y difference is taken the other way round.
  const QPointF t(static_cast<double>((from.ViewCenter.x - to.ViewCenter.x) / toScale),
                  static_cast<double>((to.ViewCenter.y - from.ViewCenter.y) / toScale));
  if (!std::isfinite(t.x()) || !std::isfinite(t.y())) return scaled;
  // The canvas rectangle taken back through the mapping: the part of the old picture that lands on
  // the new one.
  const QRectF seen(o - (o + t) / r, QSizeF(w / r, h / r));
  const QRect source = seen.intersected(QRectF(picture.rect())).toAlignedRect().intersected(picture.rect());
  if (source.isEmpty()) return scaled;
  // Computed from the source after rounding to whole pixels, so that the rounding does not shift
  // the picture; the painter clips what overhangs.
  const QRectF target(o + (QPointF(source.topLeft()) - o) * r + t, QSizeF(source.width() * r, source.height() * r));
  QPainter painter(&scaled);
  painter.drawImage(target, picture, QRectF(source));
  return scaled;
}
