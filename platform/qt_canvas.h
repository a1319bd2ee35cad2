#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <memory>

// Korvale's face names of the Windows originals and the Linux fonts that
// stand in for them. Call once, after the application object exists.
void InstallFontSubstitutes();
// The face a new canvas starts with.
QString DefaultCanvasFace();

// A canvas over any Qt paint device (QImage for the screen and thumbnails,
// QPrinter, SVG and PDF writers). Lines and text are drawn without
// anti-aliasing; pen modes become raster operations where the device has them
// (QImage). Consecutive line segments with the same pen are collected and
// handed to the painter together; any other call draws them first, so what
// overlaps what stays as called. (Qt's pixels for a line can depend on the
// lines handed over with it: a run is always handed over whole.)
//
// On a picture (QImage) painted in copy mode, the canvas may set pixels
// itself where they are those the painter would set (PixelWrites::Direct):
// - a single pixel (setPixel);
// - a small arc drawn with the thin solid pen: each shape (size of its box,
//   start and sweep) is drawn once where no other drawing lies, and its
//   pixels are kept and set wherever the shape comes again. Every arc of that
//   kind takes its pixels from there, the first of a shape too, so where an
//   arc lies never changes which pixels it has relative to its box.
// PixelWrites::ByPainter hands everything to the painter.
enum class PixelWrites { Direct, ByPainter };

class QtPainterCanvas final : public Canvas {
public:
  explicit QtPainterCanvas(QPaintDevice& device, PixelWrites writes = PixelWrites::Direct);
  ~QtPainterCanvas() override;
  QtPainterCanvas(const QtPainterCanvas&) = delete;
  QtPainterCanvas& operator=(const QtPainterCanvas&) = delete;

  // Draws what is still collected.
  void flush() override;
  // Lets go of every small arc's pixels kept so far (for measuring a
  // picture of shapes not seen before).
  static void forgetKeptArcs();
  // The painter, with the canvas's pen set (for drawing it has no call for).
  // Whoever changes its pen, hints or transform sets them back before the
  // canvas draws again: the canvas sets some pixels itself, by its own state.
  QPainter& painter() {
    flush();
    ensurePen();
    return painter_;
  }

  int penWidth() const override { return penWidth_; }
  void setPenWidth(int width) override;
  TColor penColor() const override { return penColor_; }
  void setPenColor(TColor colour) override;
  TPenStyle penStyle() const override { return penStyle_; }
  void setPenStyle(TPenStyle style) override;
  PenMode penMode() const override { return penMode_; }
  void setPenMode(PenMode mode) override;
  TColor brushColor() const override { return brushColor_; }
  void setBrushColor(TColor colour) override;
  BrushStyle brushStyle() const override { return brushStyle_; }
  void setBrushStyle(BrushStyle style) override;

  void moveTo(QPoint point) override;
  void lineTo(QPoint point) override;
  // Collected like any line; a run of collected lines none of which is seen
  // is not drawn at all.
  void unseenLineTo(QPoint point) override;
  void arc(QRect box, QPoint start, QPoint end) override;
  void rectangle(QRect box) override;
  void polyline(const QList<QPoint>& points) override;
  void polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) override;
  void setPixel(QPoint point, TColor colour) override;

  QString fontFace() const override { return face_; }
  CanvasFont selectFont(const CanvasFont& font) override;
  TColor fontColor() const override { return fontColor_; }
  void setFontColor(TColor colour) override;
  void textOut(QPoint topLeft, const QString& text) override;
  int textWidth(const QString& text) override;

private:
  // The pen is handed to the painter only when something is drawn with it:
  // a record-by-record pen change before a figure too small to draw costs
  // nothing.
  void applyPen();
  void ensurePen();
  void applyMode();
  QFont makeFont(const CanvasFont& font);
  // Whether pixels set on the picture directly are those the painter would
  // paint: copied, opaque, unclipped and untransformed.
  bool setsPixelsAsPainted() const;
  uchar* pictureBits() const;
  bool setKeptArc(QRect box, int from, int span);

  QPainter painter_;
  // The picture whose pixels small arcs are set on; none for other devices.
  QImage* picture_ = nullptr;
  // Where the arcs not yet kept are drawn alone.
  struct ArcScratch;
  std::unique_ptr<ArcScratch> scratch_;
  bool penDirty_ = false;
  QList<QLine> pending_;
  bool pendingSeen_ = false;
  QPoint position_;
  int penWidth_ = 1;
  TColor penColor_ = 0;
  TPenStyle penStyle_ = TPenStyle::Solid;
  PenMode penMode_ = PenMode::Copy;
  TColor brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  QString face_;
  CanvasFont font_;
  QFont qtFont_;
  // Fonts made so far by cell height, average width and face: texts of one
  // drawing share a few sizes, and measuring a new font is slow.
  QHash<QString, QFont> fonts_;
  // Pens made so far by colour, style and width.
  QHash<quint64, QPen> pens_;
  TColor fontColor_ = 0;
};

// 0x00BBGGRR to a Qt colour and back.
QColor ToQColor(TColor colour);
TColor FromQColor(QColor colour);
