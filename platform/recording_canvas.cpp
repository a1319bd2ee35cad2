/*
 * Turns drawing calls into a list of entries instead of pixels. Setters change the canvas's state
 * and then append an entry; figures append one that also carries the pen in force, so a reader
 * need not replay earlier setters. Both go through record(), which stamps the pen, and the caller
 * then fills in the fields its kind uses.
 */
#include "platform/recording_canvas.h"

std::vector<CanvasCall> RecordingCanvas::callsOf(CanvasCall::Kind kind) const {
  std::vector<CanvasCall> found;
  for (const CanvasCall& call : calls_) {
    if (call.kind == kind) found.push_back(call);
  }
  return found;
}

void RecordingCanvas::reset() {
  // Assigning a new canvas would drop the vector's memory, so it is moved out first and put back
  // empty, with its capacity.
  std::vector<CanvasCall> room = std::move(calls_);
  room.clear();
  *this = RecordingCanvas(characterWidth_);
  calls_ = std::move(room);
}

CanvasCall& RecordingCanvas::record(CanvasCall::Kind kind) {
  // This reference holds only until the next record(), which may move the entries; callers fill it
  // at once.
  CanvasCall& call = calls_.emplace_back();
  call.kind = kind;
  call.drawnColour = penColor_;
  call.drawnWidth = penWidth_;
  call.drawnStyle = penStyle_;
  return call;
}

void RecordingCanvas::setPenWidth(int width) {
  // Set before recording, so the entry's own drawnWidth is already the new width. Setting an
  // unchanged width is recorded too.
  penWidth_ = width;
  record(CanvasCall::Kind::PenWidth).value = width;
}

void RecordingCanvas::setPenColor(TColor colour) {
  penColor_ = colour;
  record(CanvasCall::Kind::PenColor).colour = colour;
}

void RecordingCanvas::setPenStyle(TPenStyle style) {
  penStyle_ = style;
  record(CanvasCall::Kind::PenStyle).value = static_cast<int>(style);
}

void RecordingCanvas::setPenMode(PenMode mode) {
  penMode_ = mode;
  record(CanvasCall::Kind::PenMode).value = static_cast<int>(mode);
}

void RecordingCanvas::setBrushColor(TColor colour) {
  brushColor_ = colour;
  record(CanvasCall::Kind::BrushColor).colour = colour;
}

void RecordingCanvas::setBrushStyle(BrushStyle style) {
  brushStyle_ = style;
  record(CanvasCall::Kind::BrushStyle).value = static_cast<int>(style);
}

void RecordingCanvas::moveTo(QPoint point) { record(CanvasCall::Kind::MoveTo).point = point; }
void RecordingCanvas::lineTo(QPoint point) { record(CanvasCall::Kind::LineTo).point = point; }

void RecordingCanvas::arc(QRect box, QPoint start, QPoint end) {
  CanvasCall& call = record(CanvasCall::Kind::Arc);
  call.box = box;
  call.start = start;
  call.end = end;
}

void RecordingCanvas::rectangle(QRect box) { record(CanvasCall::Kind::Rectangle).box = box; }
void RecordingCanvas::polyline(const QList<QPoint>& points) { record(CanvasCall::Kind::Polyline).points = points; }

void RecordingCanvas::polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) {
  CanvasCall& call = record(CanvasCall::Kind::PolyPolygon);
  call.rings = rings;
  call.value = static_cast<int>(rule);
  // The fill colour is added here, as record() stamps only the pen.
  call.colour = brushColor_;
}

void RecordingCanvas::setPixel(QPoint point, TColor colour) {
  CanvasCall& call = record(CanvasCall::Kind::SetPixel);
  call.point = point;
  call.colour = colour;
}

CanvasFont RecordingCanvas::selectFont(const CanvasFont& font) {
  const CanvasFont previous = font_;
  font_ = font;
  record(CanvasCall::Kind::SelectFont).font = font;
  return previous;
}

void RecordingCanvas::setFontColor(TColor colour) {
  fontColor_ = colour;
  record(CanvasCall::Kind::FontColor).colour = colour;
}

void RecordingCanvas::textOut(QPoint topLeft, const QString& text) {
  CanvasCall& call = record(CanvasCall::Kind::TextOut);
  call.point = topLeft;
  call.text = text;
  call.font = font_;
  // Replaces the pen colour stamped by record(); drawnWidth and drawnStyle remain the pen's.
  call.drawnColour = fontColor_;
}

// Counts UTF-16 units: at a width of 8, "abc" gives 24 and a surrogate pair 16.
int RecordingCanvas::textWidth(const QString& text) { return static_cast<int>(text.size()) * characterWidth_; }
