/*
 * Works out the thumbnail grid's layout and paints its cells. The cell size fixes the picture's
 * size and offset, and the drawing's name and the current state fix the title's colours. Painting
 * only reads the item, so a failed picture is marked beforehand.
 */
#include "browser/thumbnail_cells.h"

#include "model/drawing_kind.h"
#include "platform/qt_canvas.h"

#include <QFileInfo>
#include <QPainter>

// The floor of 1 keeps the height usable for cells of 24 pixels or less.
QSize ThumbnailPictureSize(QSize cell) { return QSize(cell.width(), std::max(1, cell.height() - 24)); }

GridLayout ThumbnailGridLayout(int itemCount, int gridWidth, int cellWidth) {
  GridLayout layout;
  layout.columns = cellWidth > 0 ? std::max(1, gridWidth / cellWidth) : 1;
  // Rounds up: 7 items at 3 columns take 2 full rows and 1 more; no items take 0.
  layout.rows = itemCount / layout.columns + (itemCount % layout.columns != 0 ? 1 : 0);
  return layout;
}

TitleStyle ThumbnailTitleStyle(const QString& name, bool isCurrent) {
  const bool dxf = DrawingKindOfName(name) == DrawingKind::Dxf;
  if (isCurrent) return {dxf ? QColor(0, 0, 255) : QColor(255, 69, 0), true};
  return {dxf ? QColor(128, 128, 128) : QColor(123, 104, 238), false};
}

// The 16 taken off here is added back when painting: a 200 x 136 picture in a 200 x 160 cell gets
// (0, 4) and starts 20 pixels down, just under the title band.
QPoint ThumbnailPictureOffset(QSize cell, QSize picture) {
  // Integer division truncates toward zero, as the cells always have.
  return QPoint((cell.width() - picture.width()) / 2, (cell.height() - picture.height() - 16) / 2);
}

void MarkFailedPicture(QImage& picture) {
  if (picture.isNull()) return;
  picture.fill(Qt::black);
  const int w = picture.width();
  const int h = picture.height();
  QtPainterCanvas canvas(picture);
  canvas.setPenColor(0xFFFF00);  // aqua: red 0, green 255, blue 255
  canvas.setPenWidth(1);
  canvas.moveTo(QPoint(w / 3, h / 3));
  canvas.lineTo(QPoint(2 * (w / 3) - 1, 2 * (h / 3) - 1));
  canvas.moveTo(QPoint(2 * (w / 3) - 1, h / 3));
  canvas.lineTo(QPoint(w / 3, 2 * (h / 3) - 1));
  canvas.flush();
}

void PaintThumbnailCell(QPainter& painter, const QRect& rect, const TDxfbmp* item, bool isCurrent, QSize cell) {
  if (!item || item->bmp.isNull()) {
    painter.fillRect(rect, Qt::white);
    return;
  }
  const QImage& picture = item->bmp;
  const QPoint offset = ThumbnailPictureOffset(cell, picture.size());
  painter.fillRect(rect, QColor::fromRgb(picture.pixel(0, 0)));
  const TitleStyle style = ThumbnailTitleStyle(item->name, isCurrent);
  // From (left + 1, top + 1) to (right - 1, top + 20), the right and bottom
  // edges excluded as a GDI rectangle has them.
  painter.fillRect(QRect(QPoint(rect.left() + 1, rect.top() + 1), QPoint(rect.right() - 1, rect.top() + 19)),
                   style.colour);
  QFont font = painter.font();
  font.setBold(style.bold);
  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::white);
  // A picture larger than its cell has a negative offset and would otherwise spill over the
  // neighbouring cells.
  painter.setClipRect(rect);
  const QString fileName = QFileInfo(item->name).fileName();
  painter.drawText(QRect(rect.left() + 3, rect.top() + 3, rect.width() - 3, 16), Qt::AlignLeft | Qt::AlignTop,
                   fileName);
  painter.drawImage(QPoint(rect.left() + offset.x(), rect.top() + offset.y() + 16), picture);
  painter.setPen(QColor(128, 128, 128));
  painter.setBrush(Qt::NoBrush);
  // The outline of a one-pixel pen reaches one pixel past the rectangle's size, hence the
  // shrinking.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}
