#pragma once

#include "browser/thumbnail_cache.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

// At most this many drawings of a folder get a thumbnail.
inline constexpr int kMaxThumbnails = 2500;

// The four cell sizes of "一覧イメージサイズ"; the picture is the cell less
// 24 pixels of height (its title band and margins).
QSize ThumbnailPictureSize(QSize cell);

// Columns fill the grid's width (at least one); rows hold every item.
struct GridLayout {
  int columns = 1;
  int rows = 0;
};
GridLayout ThumbnailGridLayout(int itemCount, int gridWidth, int cellWidth);

// The title band: by the name's extension and whether the cell is current.
struct TitleStyle {
  QColor colour;
  bool bold = false;
};
TitleStyle ThumbnailTitleStyle(const QString& name, bool isCurrent);

// Where a picture goes in its cell (negative when it is larger than the cell,
// as a cache file made at a larger size is).
QPoint ThumbnailPictureOffset(QSize cell, QSize picture);

// Marks a picture that could not be made: black with an aqua cross.
void MarkFailedPicture(QImage& picture);

// Paints one cell: white without a picture; otherwise the picture's corner
// colour, the title band with the file name in white, the picture and a gray
// outline. `cell` is the grid's default cell size.
void PaintThumbnailCell(QPainter& painter, const QRect& rect, const TDxfbmp* item, bool isCurrent, QSize cell);
