/*
 * Turns canvas calls into metafile records, leaving their bytes to the write functions. Pen,
 * brush, font and mode settings are only remembered; a drawing call compares those it needs with
 * what the metafile already has selected and writes records just for the differences. After its
 * own record it adds the touched box to drawn_, from which the picture's bounds are read. Text is
 * measured on a separate painter canvas, whose font follows selectFont. releaseObjects belongs
 * after the last drawing call, as it deletes the objects still held.
 */
#include "output/metafile_canvas.h"

#include <algorithm>
#include <cmath>

// Hands out the lowest free handle and grows the table only when no slot is free. With first_ 1,
// two calls give 1 and 2; after release(1) the next call gives 1 again. A WMF create record
// carries no number, and its reader also fills the lowest free slot, so another order here would
// make later selections hit the wrong object.
int ObjectTable::take() {
  for (std::size_t i = 0; i < used_.size(); ++i) {
    if (!used_[i]) {
      used_[i] = true;
      return first_ + static_cast<int>(i);
    }
  }
  used_.push_back(true);
  return first_ + static_cast<int>(used_.size()) - 1;
}

void ObjectTable::release(int index) {
  const int slot = index - first_;
  // A handle outside the table is ignored.
  if (slot >= 0 && slot < static_cast<int>(used_.size())) used_[static_cast<std::size_t>(slot)] = false;
}

int ObjectTable::live() const { return static_cast<int>(std::count(used_.begin(), used_.end(), true)); }

MetafileCanvas::MetafileCanvas(int width, int height, int firstHandle)
    : objects_(firstHandle), width_(width), height_(height), measureImage_(1, 1, QImage::Format_RGB32) {
  // Measuring needs a paint device with a font, not room to draw, so one pixel is enough.
  measure_ = std::make_unique<QtPainterCanvas>(measureImage_);
}

MetafileCanvas::~MetafileCanvas() = default;

namespace {

int GdiPenStyle(TPenStyle style, int width) {
  // Tested before the width, because a wide clear pen must stay invisible rather than become
  // solid.
  if (style == TPenStyle::Clear) return gdi::kPsNull;
  // GDI draws a wide cosmetic pen solid whatever its style.
  if (width > 1) return gdi::kPsSolid;
  switch (style) {
    case TPenStyle::Solid: return gdi::kPsSolid;
    case TPenStyle::Dash: return gdi::kPsDash;
    case TPenStyle::Dot: return gdi::kPsDot;
    case TPenStyle::DashDot: return gdi::kPsDashDot;
    case TPenStyle::DashDotDot: return gdi::kPsDashDotDot;
    case TPenStyle::Clear: return gdi::kPsNull;
  }
  return gdi::kPsSolid;
}

int Rop2Of(PenMode mode) {
  switch (mode) {
    case PenMode::Copy: return gdi::kR2CopyPen;
    case PenMode::Not: return gdi::kR2Not;
    case PenMode::Xor: return gdi::kR2XorPen;
    case PenMode::NotXor: return gdi::kR2NotXorPen;
  }
  return gdi::kR2CopyPen;
}

QRect BoxOf(const QList<QPoint>& points) {
  if (points.isEmpty()) return {};
  int left = points.front().x();
  int right = left;
  int top = points.front().y();
  int bottom = top;
  for (const QPoint& p : points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  // Both corners are part of the box, so a single point gives a box of one by one and not an empty
  // one.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

void MetafileCanvas::realisePen() {
  PenObject wanted;
  wanted.style = GdiPenStyle(penStyle_, penWidth_);
  wanted.width = std::max(penWidth_, 0);
  wanted.colour = penColor_;
  // A negative handle means that no pen has been created yet, so the first use writes one even if
  // it equals the initial pen_.
  if (penHandle_ >= 0 && wanted == pen_) return;
  // The new pen is created and selected before the old one is deleted, since GDI objects must not
  // be deleted while selected. The two therefore need different handles for a moment: with the pen
  // at 1 and the brush at 2, a new pen gets 3, and the one after it gets 1 again.
  const int handle = objects_.take();
  writeCreatePen(handle, wanted);
  writeSelectObject(handle);
  if (penHandle_ >= 0) {
    writeDeleteObject(penHandle_);
    objects_.release(penHandle_);
  }
  penHandle_ = handle;
  pen_ = wanted;
}

void MetafileCanvas::realiseBrush() {
  BrushObject wanted;
  wanted.style = brushStyle_ == BrushStyle::Solid ? gdi::kBsSolid : gdi::kBsNull;
  // Without a fill the colour is held at 0, so that changing it does not write a new brush that
  // looks the same.
  wanted.colour = brushStyle_ == BrushStyle::Solid ? brushColor_ : 0;
  if (brushHandle_ >= 0 && wanted == brush_) return;
  const int handle = objects_.take();
  writeCreateBrush(handle, wanted);
  writeSelectObject(handle);
  if (brushHandle_ >= 0) {
    writeDeleteObject(brushHandle_);
    objects_.release(brushHandle_);
  }
  brushHandle_ = handle;
  brush_ = wanted;
}

void MetafileCanvas::realiseMode() {
  const int wanted = Rop2Of(penMode_);
  if (wanted == rop2_) return;
  writeSetRop2(wanted);
  rop2_ = wanted;
}

void MetafileCanvas::releaseObjects() {
  // Selecting the default objects first frees ours from use, so that they can be deleted.
  selectDefaultObjects();
  for (int* handle : {&penHandle_, &brushHandle_, &fontHandle_}) {
    if (*handle < 0) continue;
    writeDeleteObject(*handle);
    // The handle is then set to -1, so a second call writes no further deletions and a later
    // drawing call creates its object anew.
    objects_.release(*handle);
    *handle = -1;
  }
}

void MetafileCanvas::include(const QRect& box) {
  const QRect picture(0, 0, width_, height_);
  // Only the part on the picture counts: in a picture 100 wide, a box from -5 to 10 adds 0 to 10.
  const QRect seen = box.normalized().intersected(picture);
  if (seen.isEmpty()) return;
  drawn_ = drawn_.isNull() ? seen : drawn_.united(seen);
}

QRect MetafileCanvas::drawnBounds() const { return drawn_; }

void MetafileCanvas::moveTo(QPoint point) { position_ = point; }

void MetafileCanvas::lineTo(QPoint point) {
  const QPoint from = position_;
  // The position moves even when the line has no length and nothing is written.
  position_ = point;
  if (point == from) return;
  realiseMode();
  realisePen();
  writeLine(from, point);
  // Half the pen lies on each side of the line: a width of 3 adds one pixel all round, while 0 and
  // 1 add none.
  const int half = std::max(penWidth_, 1) / 2;
  include(QRect(from, point).normalized().adjusted(-half, -half, half, half));
}

void MetafileCanvas::arc(QRect box, QPoint start, QPoint end) {
  realiseMode();
  realisePen();
  const QPoint twiceCentre(box.left() + box.right(), box.top() + box.bottom());
  // The start mirrored through the centre, using twice the centre to stay in whole numbers: with a
  // box from (0, 0) to (10, 10), the start (10, 5) gives (0, 5). A start on the centre itself
  // mirrors to itself and cannot split the ellipse.
  const QPoint opposite = twiceCentre - start;
  if (start == end && opposite != start) {
    // Equal radials mean the whole ellipse to GDI, but some readers draw
    // nothing for them: two halves draw the same ring everywhere.
    writeArc(box, start, opposite);
    writeArc(box, opposite, start);
  } else {
    writeArc(box, start, end);
  }
  const int half = std::max(penWidth_, 1) / 2;
  // The box excludes its right and bottom edges, so the last pixel drawn is one before them.
  include(QRect(box.topLeft(), box.bottomRight() - QPoint(1, 1)).adjusted(-half, -half, half, half));
}

void MetafileCanvas::rectangle(QRect box) {
  realiseMode();
  realisePen();
  realiseBrush();
  writeRectangle(box);
  include(QRect(box.topLeft(), box.bottomRight() - QPoint(1, 1)));
}

void MetafileCanvas::polyline(const QList<QPoint>& points) {
  if (points.size() < 2) return;
  realiseMode();
  realisePen();
  writePolyline(points);
  const int half = std::max(penWidth_, 1) / 2;
  include(BoxOf(points).adjusted(-half, -half, half, half));
}

void MetafileCanvas::polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) {
  QList<QList<QPoint>> drawn;
  for (const QList<QPoint>& ring : rings) {
    if (ring.size() >= 2) drawn.append(ring);
  }
  // Leaves before any state is written, so that a call without usable rings adds no records.
  if (drawn.isEmpty()) return;
  realiseMode();
  realisePen();
  realiseBrush();
  const int mode = rule == FillRule::Winding ? gdi::kWinding : gdi::kAlternate;
  if (mode != polyFillMode_) {
    writeSetPolyFillMode(mode);
    polyFillMode_ = mode;
  }
  writePolyPolygon(drawn);
  for (const QList<QPoint>& ring : drawn) include(BoxOf(ring));
}

void MetafileCanvas::setPixel(QPoint point, TColor colour) {
  // The colour travels in the record itself, so neither pen nor mode has to be in place.
  writeSetPixel(point, colour & 0xFFFFFF);
  include(QRect(point, point));
}

CanvasFont MetafileCanvas::selectFont(const CanvasFont& font) {
  const CanvasFont previous = font_;
  if (!(font == font_)) {
    font_ = font;
    // Only the measuring canvas changes at once; the font record waits for textOut, so a font used
    // just for measuring leaves no trace in the file. The cached widths belong to the old font and
    // have to go.
    measure_->selectFont(font);
    advanceCache_.clear();
  }
  return previous;
}

int MetafileCanvas::textWidth(const QString& text) { return measure_->textWidth(text); }

// Gives one width per UTF-16 unit, adding up to the measured width of the whole string. If A and V
// measure 8 each but "AV" measures 15, the result is 8 and 7.
std::vector<int> MetafileCanvas::advancesOf(const QString& text) {
  std::vector<int> advances(static_cast<std::size_t>(text.size()), 0);
  int sum = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      const int pair = measure_->textWidth(text.mid(i, 2));
      // A surrogate pair is one character: its first half carries the width and its second keeps
      // 0. Measured singly, the halves would not give the character's width.
      advances[static_cast<std::size_t>(i)] = pair;
      sum += pair;
      ++i;
      continue;
    }
    auto known = advanceCache_.constFind(c.unicode());
    if (known == advanceCache_.constEnd()) known = advanceCache_.insert(c.unicode(), measure_->textWidth(QString(c)));
    advances[static_cast<std::size_t>(i)] = known.value();
    sum += known.value();
  }
  // The whole string is what the layout measured: the last cell takes up the
  // difference that kerning and rounding leave.
  if (!advances.empty()) {
    std::size_t last = advances.size() - 1;
    // When the string ends in a pair, the correction goes to the first half, so that the second
    // stays 0.
    if (last > 0 && advances[last] == 0 && text[static_cast<qsizetype>(last)].isLowSurrogate()) --last;
    advances[last] += measure_->textWidth(text) - sum;
  }
  return advances;
}

void MetafileCanvas::textOut(QPoint topLeft, const QString& text) {
  if (text.isEmpty()) return;
  if (fontHandle_ < 0 || !(selectedFont_ == font_)) {
    const int handle = objects_.take();
    writeCreateFont(handle, font_);
    writeSelectObject(handle);
    if (fontHandle_ >= 0) {
      writeDeleteObject(fontHandle_);
      objects_.release(fontHandle_);
    }
    fontHandle_ = handle;
    selectedFont_ = font_;
  }
  if (fontColor_ != textColour_) {
    writeSetTextColor(fontColor_);
    textColour_ = fontColor_;
  }
  const int bkMode = brushStyle_ == BrushStyle::Solid ? gdi::kOpaque : gdi::kTransparent;
  if (bkMode != bkMode_) {
    writeSetBkMode(bkMode);
    bkMode_ = bkMode;
  }
  // Under transparent text the ground colour has no effect, so a change is written only once
  // opaque text needs it.
  if (bkMode == gdi::kOpaque && brushColor_ != bkColour_) {
    writeSetBkColor(brushColor_);
    bkColour_ = brushColor_;
  }
  // The records place text by its baseline, so that a reader whose
  // substitute face has another ascent still puts it where the screen does.
  const int cell = font_.cellHeight > 0 ? font_.cellHeight : 12;
  const int baseline = static_cast<int>(std::lround(kMetafileBaselineInCell * cell));
  // The escapement counts tenths of a degree, counter-clockwise, while y grows downwards. At 0 the
  // baseline lies straight below the top-left corner; at 900 the text runs upwards and the
  // baseline lies to the right of it.
  const double angle = font_.escapement / 10.0 * M_PI / 180.0;
  const double sine = std::sin(angle);
  const double cosine = std::cos(angle);
  const QPoint reference(topLeft.x() + static_cast<int>(std::lround(baseline * sine)),
                         topLeft.y() + static_cast<int>(std::lround(baseline * cosine)));
  const std::vector<int> advances = advancesOf(text);
  writeText(reference, text, advances);

  int width = 0;
  for (const int advance : advances) width += advance;
  // The cell turned about its top-left corner.
  const QPointF corners[4] = {{0, 0}, {static_cast<double>(width), 0}, {0, static_cast<double>(cell)},
                              {static_cast<double>(width), static_cast<double>(cell)}};
  QList<QPoint> turned;
  for (const QPointF& c : corners) {
    // The same turn as for the baseline: at 900, the corner (40, 0) lands 40 pixels above topLeft.
    turned.append(QPoint(topLeft.x() + static_cast<int>(std::lround(c.x() * cosine + c.y() * sine)),
                         topLeft.y() + static_cast<int>(std::lround(-c.x() * sine + c.y() * cosine))));
  }
  include(BoxOf(turned));
}
