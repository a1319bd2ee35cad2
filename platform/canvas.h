#pragma once

#include "platform/pen_style.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// How a pen combines with what is already drawn. Not and the two xor modes
// draw a figure that a second drawing removes again.
enum class PenMode { Copy, Not, Xor, NotXor };
enum class BrushStyle { Solid, Clear };
// Which parts of overlapping rings a filled polygon covers: odd-even leaves
// holes where rings overlap an even number of times, winding fills them.
enum class FillRule { OddEven, Winding };

// A font made for one text: cell height and average character width in
// pixels (0: the face's own width), escapement in tenths of a degree
// counter-clockwise about the cell's top-left corner. A mirrored font
// reflects the cell across the line through its top-left corner along the
// escapement: the glyphs stand on their heads, as in a mirror, and the cell
// lies on the other side of that line.
struct CanvasFont {
  int cellHeight = 0;
  int averageWidth = 0;
  int escapement = 0;
  QString face;
  bool mirrored = false;
  friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

// The drawing surface every output device provides: screen images,
// thumbnails, printers, metafiles and the recorder of the tests. Its rules are
// those of the Windows GDI that the drawings were first shown with: a line
// leaves out its last pixel, arcs run counter-clockwise on screen from a start
// radial to an end radial, text is placed by the top-left of its cell.
class Canvas {
public:
  virtual ~Canvas() = default;

  virtual int penWidth() const = 0;
  virtual void setPenWidth(int width) = 0;
  virtual TColor penColor() const = 0;
  virtual void setPenColor(TColor colour) = 0;
  virtual TPenStyle penStyle() const = 0;
  virtual void setPenStyle(TPenStyle style) = 0;
  virtual PenMode penMode() const = 0;
  virtual void setPenMode(PenMode mode) = 0;

  virtual TColor brushColor() const = 0;
  virtual void setBrushColor(TColor colour) = 0;
  virtual BrushStyle brushStyle() const = 0;
  virtual void setBrushStyle(BrushStyle style) = 0;

  virtual void moveTo(QPoint point) = 0;
  // Draws from the current position to `point`, leaving out `point` itself,
  // which becomes the current position.
  virtual void lineTo(QPoint point) = 0;
  // A line whose pixels the caller will not look at: the canvas may leave
  // it out, but lines drawn with it come out as if it had been drawn.
  virtual void unseenLineTo(QPoint point) { lineTo(point); }
  // The elliptic arc inside the box (right and bottom edges excluded), from
  // the radial through `start` counter-clockwise to the radial through `end`;
  // equal radials give the whole ellipse.
  virtual void arc(QRect box, QPoint start, QPoint end) = 0;
  // Outlined with the pen, filled with the brush; right and bottom excluded.
  virtual void rectangle(QRect box) = 0;
  virtual void polyline(const QList<QPoint>& points) = 0;
  // Closed rings filled with the brush by `rule` and outlined with the pen.
  virtual void polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) = 0;
  virtual void setPixel(QPoint point, TColor colour) = 0;
  // Hands lines the canvas has collected on (every other call above but
  // moveTo and lineTo does so first). What a painter makes of a run of lines
  // may depend on which lines share the run: a pass that leaves a figure out
  // calls this where the figure's own call would have.
  virtual void flush() {}

  // The face of the canvas's own font; created fonts take it.
  virtual QString fontFace() const = 0;
  // Selects a font for the texts that follow and returns the one it replaces.
  virtual CanvasFont selectFont(const CanvasFont& font) = 0;
  virtual TColor fontColor() const = 0;
  virtual void setFontColor(TColor colour) = 0;
  // Text with its cell's top-left corner at `topLeft`, turned by the font's
  // escapement; the background shows through when the brush is clear.
  virtual void textOut(QPoint topLeft, const QString& text) = 0;
  // Width of the text in pixels with the selected font.
  virtual int textWidth(const QString& text) = 0;
};
