#pragma once

#include "platform/canvas.h"

#include <vector>

// A full canvas that keeps every call it receives, for tests and tools that
// check what the drawing pass asked for instead of pixels.
struct CanvasCall {
  enum class Kind { MoveTo, LineTo, Arc, Rectangle, Polyline, PolyPolygon, SetPixel, TextOut, SelectFont,
                    PenWidth, PenColor, PenStyle, PenMode, BrushColor, BrushStyle, FontColor };
  Kind kind;
  QPoint point;       // MoveTo, LineTo, SetPixel, TextOut
  QRect box;          // Arc, Rectangle
  QPoint start;       // Arc
  QPoint end;         // Arc
  QList<QPoint> points;
  QList<QList<QPoint>> rings;  // PolyPolygon; value is its FillRule
  QString text;
  CanvasFont font;
  TColor colour = 0;  // SetPixel, PenColor, BrushColor, FontColor
  int value = 0;      // PenWidth, PenStyle, PenMode, BrushStyle
  // The pen in force when a figure was drawn; the font colour for texts.
  TColor drawnColour = 0;
  int drawnWidth = 0;
  TPenStyle drawnStyle = TPenStyle::Solid;
};

class RecordingCanvas final : public Canvas {
public:
  // Text widths are the character count times this, so tests can predict them.
  explicit RecordingCanvas(int characterWidth = 8) : characterWidth_(characterWidth) {}

  const std::vector<CanvasCall>& calls() const { return calls_; }
  // Only the calls of one kind, in order.
  std::vector<CanvasCall> callsOf(CanvasCall::Kind kind) const;
  void clear() { calls_.clear(); }
  // Back to the state of a new canvas, keeping the room the calls took: a
  // canvas used again and again does not ask for fresh memory each time.
  void reset();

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
  void arc(QRect box, QPoint start, QPoint end) override;
  void rectangle(QRect box) override;
  void polyline(const QList<QPoint>& points) override;
  void polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) override;
  void setPixel(QPoint point, TColor colour) override;

  QString fontFace() const override { return QStringLiteral("ＭＳ Ｐゴシック"); }
  CanvasFont selectFont(const CanvasFont& font) override;
  TColor fontColor() const override { return fontColor_; }
  void setFontColor(TColor colour) override;
  void textOut(QPoint topLeft, const QString& text) override;
  int textWidth(const QString& text) override;

private:
  CanvasCall& record(CanvasCall::Kind kind);

  std::vector<CanvasCall> calls_;
  int characterWidth_;
  int penWidth_ = 1;
  TColor penColor_ = 0;
  TPenStyle penStyle_ = TPenStyle::Solid;
  PenMode penMode_ = PenMode::Copy;
  TColor brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  CanvasFont font_;
  TColor fontColor_ = 0;
};
