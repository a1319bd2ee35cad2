#pragma once

#include "platform/canvas.h"
#include "platform/qt_canvas.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

// GDI values the metafile records carry.
namespace gdi {
inline constexpr int kPsSolid = 0;
inline constexpr int kPsDash = 1;
inline constexpr int kPsDot = 2;
inline constexpr int kPsDashDot = 3;
inline constexpr int kPsDashDotDot = 4;
inline constexpr int kPsNull = 5;
inline constexpr int kBsSolid = 0;
inline constexpr int kBsNull = 1;
inline constexpr int kR2Not = 6;
inline constexpr int kR2XorPen = 7;
inline constexpr int kR2NotXorPen = 10;
inline constexpr int kR2CopyPen = 13;
inline constexpr int kAlternate = 1;
inline constexpr int kWinding = 2;
inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;
inline constexpr int kTaBaseline = 24;  // with TA_LEFT and TA_NOUPDATECP (both 0)
inline constexpr int kFwNormal = 400;
inline constexpr int kShiftJisCharset = 128;
}  // namespace gdi

// Where the text's baseline lies in its cell, as the drawings' faces have it.
inline constexpr double kMetafileBaselineInCell = 0.855;

// Handles of a metafile's object table: a new object takes the lowest free
// slot, a deleted one frees its slot for the next.
class ObjectTable {
public:
  explicit ObjectTable(int firstIndex) : first_(firstIndex) {}
  int take();
  void release(int index);
  // The most slots in use at once.
  int peak() const { return static_cast<int>(used_.size()); }
  int live() const;

private:
  int first_;
  std::vector<bool> used_;
};

// The canvas half shared by the two metafile writers: it keeps the canvas
// state, makes and selects GDI objects only when a figure needs a pen, brush
// or font other than the selected one, deletes the object it replaces, and
// measures text with the same fonts the screen uses. The writers turn each
// step into their format's records.
class MetafileCanvas : public Canvas {
public:
  MetafileCanvas(int width, int height, int firstHandle);
  ~MetafileCanvas() override;

  int width() const { return width_; }
  int height() const { return height_; }

  int penWidth() const override { return penWidth_; }
  void setPenWidth(int width) override { penWidth_ = width; }
  TColor penColor() const override { return penColor_; }
  void setPenColor(TColor colour) override { penColor_ = colour & 0xFFFFFF; }
  TPenStyle penStyle() const override { return penStyle_; }
  void setPenStyle(TPenStyle style) override { penStyle_ = style; }
  PenMode penMode() const override { return penMode_; }
  void setPenMode(PenMode mode) override { penMode_ = mode; }
  TColor brushColor() const override { return brushColor_; }
  void setBrushColor(TColor colour) override { brushColor_ = colour & 0xFFFFFF; }
  BrushStyle brushStyle() const override { return brushStyle_; }
  void setBrushStyle(BrushStyle style) override { brushStyle_ = style; }

  void moveTo(QPoint point) override;
  void lineTo(QPoint point) override;
  void arc(QRect box, QPoint start, QPoint end) override;
  void rectangle(QRect box) override;
  void polyline(const QList<QPoint>& points) override;
  void polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) override;
  void setPixel(QPoint point, TColor colour) override;

  QString fontFace() const override { return DefaultCanvasFace(); }
  CanvasFont selectFont(const CanvasFont& font) override;
  TColor fontColor() const override { return fontColor_; }
  void setFontColor(TColor colour) override { fontColor_ = colour & 0xFFFFFF; }
  void textOut(QPoint topLeft, const QString& text) override;
  int textWidth(const QString& text) override;

protected:
  struct PenObject {
    int style = gdi::kPsSolid;
    int width = 1;
    TColor colour = 0;
    bool operator==(const PenObject&) const = default;
  };
  struct BrushObject {
    int style = gdi::kBsSolid;
    TColor colour = 0;
    bool operator==(const BrushObject&) const = default;
  };

  // Records of the writer. Coordinates are the canvas's pixels.
  virtual void writeCreatePen(int handle, const PenObject& pen) = 0;
  virtual void writeCreateBrush(int handle, const BrushObject& brush) = 0;
  virtual void writeCreateFont(int handle, const CanvasFont& font) = 0;
  virtual void writeSelectObject(int handle) = 0;
  virtual void writeDeleteObject(int handle) = 0;
  virtual void writeSetRop2(int mode) = 0;
  virtual void writeSetPolyFillMode(int mode) = 0;
  virtual void writeSetTextColor(TColor colour) = 0;
  virtual void writeSetBkMode(int mode) = 0;
  virtual void writeSetBkColor(TColor colour) = 0;
  // A line from `from` to `to` without its last pixel; a writer moves to
  // `from` only when its current position is elsewhere.
  virtual void writeLine(QPoint from, QPoint to) = 0;
  // Box as GDI takes it: right and bottom excluded.
  virtual void writeArc(QRect box, QPoint start, QPoint end) = 0;
  virtual void writeRectangle(QRect box) = 0;
  virtual void writePolyline(const QList<QPoint>& points) = 0;
  virtual void writePolyPolygon(const QList<QList<QPoint>>& rings) = 0;
  virtual void writeSetPixel(QPoint point, TColor colour) = 0;
  // `reference` is the left end of the baseline; `advances` the distance from
  // each UTF-16 unit to the next (0 for the second half of a pair).
  virtual void writeText(QPoint reference, const QString& text, const std::vector<int>& advances) = 0;

  // Selects what a drawing needs. Called by the figures before their record.
  void realisePen();
  void realiseBrush();
  void realiseMode();
  // Deletes every object still made, selecting the writer's defaults first
  // where the format has them.
  void releaseObjects();
  virtual void selectDefaultObjects() {}

  // Adds a rectangle (right and bottom included) to what has been drawn.
  void include(const QRect& box);
  // What has been drawn, within the picture; empty when nothing was.
  QRect drawnBounds() const;

  ObjectTable objects_;

private:
  std::vector<int> advancesOf(const QString& text);

  int width_;
  int height_;
  int penWidth_ = 1;
  TColor penColor_ = 0;
  TPenStyle penStyle_ = TPenStyle::Solid;
  PenMode penMode_ = PenMode::Copy;
  TColor brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  CanvasFont font_;
  TColor fontColor_ = 0;
  QPoint position_;

  // Selected objects; -1 while the format's default is selected.
  int penHandle_ = -1;
  PenObject pen_;
  int brushHandle_ = -1;
  BrushObject brush_;
  int fontHandle_ = -1;
  CanvasFont selectedFont_;
  int rop2_ = gdi::kR2CopyPen;
  int polyFillMode_ = gdi::kAlternate;
  TColor textColour_ = 0;
  int bkMode_ = gdi::kOpaque;
  TColor bkColour_ = 0xFFFFFF;

  QRect drawn_;

  // Text is measured as the screen measures it: a Qt canvas with the same
  // font rules over a one-pixel image.
  QImage measureImage_;
  std::unique_ptr<QtPainterCanvas> measure_;
  QHash<char16_t, int> advanceCache_;
};
