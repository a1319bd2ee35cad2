/*
 * Checks the arithmetic and painting of thumbnail cells without any drawing file or window.
 * Layout, title style and picture offsets are compared with tables of expected values. The marking
 * of a failed picture and the painting of a cell are checked by reading single pixels of an
 * in-memory image.
 */
#include "browser/thumbnail_cells.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(ThumbnailCells, GridLayout) {
  struct Case {
    int items, gridWidth, cellWidth, columns, rows;
  };
  // Columns are the whole cells that fit, but at least one, so widths 150 and 0 still give 1. Rows
  // round up: 9 items in 4 columns need 3.
  const Case cases[] = {
      {0, 800, 200, 4, 0},   {1, 800, 200, 4, 1},   {8, 800, 200, 4, 2},  {9, 800, 200, 4, 3},
      {5, 150, 200, 1, 5},   {5, 0, 200, 1, 5},     {2500, 810, 80, 10, 250},
  };
  for (const Case& c : cases) {
    const GridLayout layout = ThumbnailGridLayout(c.items, c.gridWidth, c.cellWidth);
    EXPECT_EQ(layout.columns, c.columns) << c.items << " in " << c.gridWidth;
    EXPECT_EQ(layout.rows, c.rows) << c.items << " in " << c.gridWidth;
  }
}

TEST(ThumbnailCells, TitleColoursByExtensionAndCurrentCell) {
  struct Case {
    const char* name;
    bool current;
    QColor colour;
    bool bold;
  };
  // The extension is matched without regard to case and only at the end of the path, so the folder
  // "/a.dxf" does not make "plan" a DXF.
  const Case cases[] = {
      {"/a/plan.dxf", true, QColor(0, 0, 255), true},         {"/a/PLAN.DXF", false, QColor(128, 128, 128), false},
      {"/a/plan.dwg", true, QColor(255, 69, 0), true},        {"/a/plan.dwg", false, QColor(123, 104, 238), false},
      {"/a.dxf/plan", false, QColor(123, 104, 238), false},
  };
  for (const Case& c : cases) {
    const TitleStyle style = ThumbnailTitleStyle(QString::fromUtf8(c.name), c.current);
    EXPECT_EQ(style.colour, c.colour) << c.name;
    EXPECT_EQ(style.bold, c.bold) << c.name;
  }
}

TEST(ThumbnailCells, PictureOffsetsTruncateAndMayBeNegative) {
  EXPECT_EQ(ThumbnailPictureOffset(QSize(200, 160), QSize(200, 136)), QPoint(0, 4));
  // A cache file made at 200 x 160 shown in 80 x 76 cells.
  EXPECT_EQ(ThumbnailPictureOffset(QSize(80, 76), QSize(200, 136)), QPoint(-60, -38));
  // (80 - 81) / 2 truncates to 0, where rounding down would give -1.
  EXPECT_EQ(ThumbnailPictureOffset(QSize(80, 76), QSize(81, 136)), QPoint(0, -38));
  EXPECT_EQ(ThumbnailPictureSize(QSize(100, 88)), QSize(100, 64));
}

TEST(ThumbnailCells, FailedPictureIsBlackWithAnAquaCross) {
  QImage picture(200, 136, QImage::Format_RGB32);
  picture.fill(Qt::red);
  MarkFailedPicture(picture);
  const QRgb aqua = qRgb(0, 255, 255);
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(66, 45), aqua);   // (w div 3, h div 3)
  EXPECT_EQ(picture.pixel(131, 45), aqua);  // (2 (w div 3) - 1, h div 3)
  int lit = 0;
  for (int y = 0; y < 136; ++y) {
    // The comparison adds 1 for each aqua pixel.
    for (int x = 0; x < 200; ++x) lit += picture.pixel(x, y) == aqua;
  }
  EXPECT_GT(lit, 120);  // two lines of about 65 pixels
  EXPECT_LT(lit, 140);
  EXPECT_EQ(picture.pixel(131, 89), qRgb(0, 0, 0));  // a line's last pixel is not drawn
}

TEST(ThumbnailCells, CellPaintsTitlePictureAndOutline) {
  TDxfbmp item;
  item.name = QStringLiteral("/f/plan.dxf");
  item.bmp = QImage(200, 136, QImage::Format_RGB32);
  item.bmp.fill(qRgb(10, 20, 30));
  QImage cell(200, 160, QImage::Format_RGB32);
  // Magenta appears in no expected value, so a pixel left unpainted fails its check.
  cell.fill(Qt::magenta);
  {
    // The braces end the painter before the pixels are read.
    QPainter painter(&cell);
    PaintThumbnailCell(painter, QRect(0, 0, 200, 160), &item, true, QSize(200, 160));
  }
  EXPECT_EQ(cell.pixel(0, 0), qRgb(128, 128, 128));      // outline
  EXPECT_EQ(cell.pixel(199, 159), qRgb(128, 128, 128));
  EXPECT_EQ(cell.pixel(150, 10), qRgb(0, 0, 255));       // title band of a current DXF
  EXPECT_EQ(cell.pixel(100, 100), qRgb(10, 20, 30));     // the picture
  EXPECT_EQ(cell.pixel(100, 21), qRgb(10, 20, 30));      // the corner colour fills the rest

  QImage empty(50, 50, QImage::Format_RGB32);
  empty.fill(Qt::magenta);
  {
    QPainter painter(&empty);
    // A null item stands for a cell without a drawing, which is painted white.
    PaintThumbnailCell(painter, QRect(0, 0, 50, 50), nullptr, false, QSize(50, 50));
  }
  EXPECT_EQ(empty.pixel(25, 25), qRgb(255, 255, 255));
}

}  // namespace
