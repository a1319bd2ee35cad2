#include "platform/qt_canvas.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

const QString kProportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kFixedGothic = QStringLiteral("ＭＳ ゴシック");

Qt::PenStyle ToQtStyle(TPenStyle style) {
  switch (style) {
    case TPenStyle::Solid: return Qt::SolidLine;
    case TPenStyle::Dash: return Qt::DashLine;
    case TPenStyle::Dot: return Qt::DotLine;
    case TPenStyle::DashDot: return Qt::DashDotLine;
    case TPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::Clear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

// Angle of a radial through `point` from the box's centre, in sixteenths of a
// degree counter-clockwise on screen.
// Where the faces drawings are made for put the baseline, as a fraction of the
// character cell from its top.
constexpr double kBaselineInCell = 0.855;

// Pens kept for reuse; a drawing with more starts the collection again.
constexpr qsizetype kMostPens = 1024;

int RadialAngle(const QRectF& box, QPoint point) {
  const double dx = point.x() + 0.5 - box.center().x();
  const double dy = box.center().y() - (point.y() + 0.5);
  double degrees = std::atan2(dy, dx) * 180 / M_PI;
  if (degrees < 0) degrees += 360;
  return static_cast<int>(std::lround(degrees * 16));
}

// The biggest box (either side, in pixels) of an arc whose pixels are kept,
// and the room left round it: an arc kept lies this far inside the picture,
// so the painter clips nothing of it either way.
constexpr int kKeptArcSide = 64;
constexpr int kArcMargin = 4;
constexpr int kScratchSide = kKeptArcSide + 2 * kArcMargin;
// Kept pixels of all shapes together; beyond this the store starts again.
constexpr std::size_t kMostKeptPixels = std::size_t(1) << 22;

// Width and height up to 255, angles up to 65535 sixteenths of a degree (the
// caller keeps to those), sixteen bits each apart.
quint64 ArcShapeKey(int width, int height, int from, int span) {
  return static_cast<quint64>(width) | (static_cast<quint64>(height) << 8) |
         (static_cast<quint64>(from) << 16) | (static_cast<quint64>(span) << 32);
}

// Arc shapes and their pixels, each pixel stored as x + 256 y from the corner
// kArcMargin above and left of the arc's box. A table open by address, as
// lookups are many and keys never go.
class ArcShapes {
public:
  struct Shape {
    const quint16* pixels = nullptr;
    quint32 count = 0;
  };

  // The pixels stay where they are until the next add.
  bool find(quint64 key, Shape& shape) const {
    if (slots_.empty()) return false;
    for (std::size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.key == 0) return false;
      if (slot.key == key) {
        shape = {pixels_.data() + slot.first, slot.count};
        return true;
      }
    }
  }

  // Keys are never 0 (no kept box is that small). A full store starts again.
  void add(quint64 key, const quint16* pixels, quint32 count) {
    if (pixels_.size() + count > kMostKeptPixels) clear();
    if (2 * (used_ + 1) > slots_.size()) grow();
    std::size_t i = slotOf(key);
    while (slots_[i].key != 0) {
      if (slots_[i].key == key) return;
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = {key, static_cast<quint32>(pixels_.size()), count};
    ++used_;
    pixels_.insert(pixels_.end(), pixels, pixels + count);
  }

  void clear() {
    slots_.clear();
    used_ = 0;
    bits_ = 0;
    pixels_.clear();
  }

private:
  struct Slot {
    quint64 key = 0;
    quint32 first = 0;
    quint32 count = 0;
  };

  std::size_t slotOf(quint64 key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_)); }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    bits_ = std::max(bits_ + 1, 10);
    slots_.assign(std::size_t(1) << bits_, Slot{});
    for (const Slot& slot : old) {
      if (slot.key == 0) continue;
      std::size_t i = slotOf(slot.key);
      while (slots_[i].key != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  int bits_ = 0;
  std::vector<quint16> pixels_;
};

// The shapes drawn so far by every canvas: the two halves of a picture are
// painted at once, and the next picture at the same zoom has the same
// shapes. A canvas copies what it finds here into its own table, so that it
// takes the lock once per shape.
class SharedArcShapes {
public:
  static SharedArcShapes& instance() {
    static SharedArcShapes store;
    return store;
  }

  bool copyInto(quint64 key, ArcShapes& into) const {
    std::shared_lock lock(mutex_);
    ArcShapes::Shape shape;
    if (!shapes_.find(key, shape)) return false;
    into.add(key, shape.pixels, shape.count);
    return true;
  }

  // The shapes of `keys` a canvas drew, taken from its own table at once:
  // a canvas painting beside another never waits for it while it paints.
  void addAll(const ArcShapes& from, const std::vector<quint64>& keys) {
    if (keys.empty()) return;
    std::unique_lock lock(mutex_);
    for (const quint64 key : keys) {
      ArcShapes::Shape shape;
      if (from.find(key, shape)) shapes_.add(key, shape.pixels, shape.count);
    }
  }

  void clear() {
    std::unique_lock lock(mutex_);
    shapes_.clear();
  }

private:
  mutable std::shared_mutex mutex_;
  ArcShapes shapes_;
};

}  // namespace

// A small picture with a painter set up as the canvas's is for a thin
// solid pen, blank between uses.
struct QtPainterCanvas::ArcScratch {
  // A byte a pixel: what is drawn is found eight pixels at a time.
  QImage image{kScratchSide + 8, kScratchSide, QImage::Format_Grayscale8};
  QPainter painter;
  std::vector<quint16> pixels;
  // The shapes this canvas has drawn or found in the shared store, and the
  // ones it drew itself, handed to the store when the canvas is done.
  ArcShapes known;
  std::vector<quint64> drawn;

  ArcScratch() {
    image.fill(0);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::white);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
  }
  ~ArcScratch() {
    // Short of memory the shapes are only not kept: nothing is drawn wrong.
    try {
      SharedArcShapes::instance().addAll(known, drawn);
    } catch (...) {
    }
  }
};

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(kProportionalGothic, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  QFont::insertSubstitutions(kFixedGothic, {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")});
}

QString DefaultCanvasFace() { return kProportionalGothic; }

QColor ToQColor(TColor colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

TColor FromQColor(QColor colour) {
  return static_cast<TColor>(colour.red()) | (static_cast<TColor>(colour.green()) << 8) |
         (static_cast<TColor>(colour.blue()) << 16);
}

QtPainterCanvas::QtPainterCanvas(QPaintDevice& device, PixelWrites writes)
    : painter_(&device), face_(DefaultCanvasFace()) {
  if (writes == PixelWrites::Direct && device.devType() == QInternal::Image) {
    auto* image = static_cast<QImage*>(&device);
    if (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied) {
      picture_ = image;
    }
  }
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  applyPen();
  ensurePen();
  painter_.setBrush(ToQColor(brushColor_));
  qtFont_ = makeFont(font_);
}

QtPainterCanvas::~QtPainterCanvas() { flush(); }

void QtPainterCanvas::forgetKeptArcs() { SharedArcShapes::instance().clear(); }

bool QtPainterCanvas::setsPixelsAsPainted() const {
  return picture_ && painter_.isActive() && penMode_ == PenMode::Copy && !painter_.hasClipping() &&
         painter_.deviceTransform().isIdentity() && painter_.opacity() == 1.0 &&
         painter_.compositionMode() == QPainter::CompositionMode_SourceOver &&
         !painter_.testRenderHint(QPainter::Antialiasing);
}

// Where the painter writes, without the copy a shared picture's bits() would
// make.
uchar* QtPainterCanvas::pictureBits() const { return const_cast<uchar*>(picture_->constBits()); }

bool QtPainterCanvas::setKeptArc(QRect box, int from, int span) {
  const int width = box.right() - box.left();
  const int height = box.bottom() - box.top();
  if (width > kKeptArcSide || height > kKeptArcSide) return false;
  if (from < 0 || from > 0xFFFF || span < 0 || span > 0xFFFF) return false;
  if (penWidth_ > 1 || penStyle_ != TPenStyle::Solid || !setsPixelsAsPainted()) return false;
  const int left = box.left() - kArcMargin;
  const int top = box.top() - kArcMargin;
  if (left < 0 || top < 0 || left + kScratchSide > picture_->width() || top + kScratchSide > picture_->height()) {
    return false;
  }
  uchar* const bits = pictureBits();
  const qsizetype rowBytes = picture_->bytesPerLine();
  const QRgb colour = ToQColor(penColor_).rgba();
  const auto set = [&](int x, int y) {
    reinterpret_cast<QRgb*>(bits + (top + y) * rowBytes)[left + x] = colour;
  };
  if (!scratch_) scratch_ = std::make_unique<ArcScratch>();
  ArcScratch& scratch = *scratch_;
  const quint64 key = ArcShapeKey(width, height, from, span);
  ArcShapes::Shape shape;
  if (scratch.known.find(key, shape) ||
      (SharedArcShapes::instance().copyInto(key, scratch.known) && scratch.known.find(key, shape))) {
    for (quint32 i = 0; i < shape.count; ++i) set(shape.pixels[i] & 0xFF, shape.pixels[i] >> 8);
    return true;
  }
  scratch.painter.drawArc(QRectF(kArcMargin + 0.5, kArcMargin + 0.5, width - 1, height - 1), from, span);
  scratch.pixels.clear();
  // The painter keeps to the box; the margin round it is looked at too.
  uchar* const scratchBits = scratch.image.bits();
  const qsizetype scratchRow = scratch.image.bytesPerLine();
  const int across = width + 2 * kArcMargin;
  for (int y = 0; y < height + 2 * kArcMargin; ++y) {
    uchar* const row = scratchBits + y * scratchRow;
    for (int x = 0; x < across; x += 8) {
      quint64 eight;
      std::memcpy(&eight, row + x, sizeof eight);
      if (eight == 0) continue;
      for (int k = x; k < x + 8; ++k) {
        if (row[k] == 0) continue;
        row[k] = 0;
        scratch.pixels.push_back(static_cast<quint16>(k + 256 * y));
        set(k, y);
      }
    }
  }
  scratch.known.add(key, scratch.pixels.data(), static_cast<quint32>(scratch.pixels.size()));
  scratch.drawn.push_back(key);
  return true;
}

void QtPainterCanvas::flush() {
  if (pending_.isEmpty()) return;
  if (pendingSeen_) {
    ensurePen();
    painter_.drawLines(pending_);
  }
  pending_.clear();
  pendingSeen_ = false;
}

void QtPainterCanvas::applyPen() { penDirty_ = true; }

void QtPainterCanvas::ensurePen() {
  if (!penDirty_) return;
  penDirty_ = false;
  // Drawings switch between a few pens record by record: each is made once.
  const quint64 key = static_cast<quint64>(penColor_ & 0xFFFFFFFFu) |
                      (static_cast<quint64>(static_cast<int>(penStyle_)) << 32) |
                      (static_cast<quint64>(static_cast<quint32>(penWidth_)) << 40);
  const auto known = pens_.constFind(key);
  if (known != pens_.constEnd()) {
    painter_.setPen(known.value());
    return;
  }
  QPen pen(ToQColor(penColor_));
  // Styled pens are one pixel wide, as wide pens are drawn solid.
  pen.setStyle(penWidth_ > 1 && penStyle_ != TPenStyle::Clear ? Qt::SolidLine : ToQtStyle(penStyle_));
  pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
  // A flat cap leaves out the last pixel of a thin line; wide pens end round.
  pen.setCapStyle(penWidth_ <= 1 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  if (pens_.size() >= kMostPens) pens_.clear();
  pens_.insert(key, pen);
  painter_.setPen(pen);
}

void QtPainterCanvas::applyMode() {
  switch (penMode_) {
    case PenMode::Copy: painter_.setCompositionMode(QPainter::CompositionMode_SourceOver); return;
    case PenMode::Not: painter_.setCompositionMode(QPainter::RasterOp_NotDestination); return;
    case PenMode::Xor: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); return;
    case PenMode::NotXor: painter_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); return;
  }
}

void QtPainterCanvas::setPenWidth(int width) {
  if (width == penWidth_) return;
  flush();
  penWidth_ = width;
  applyPen();
}

void QtPainterCanvas::setPenColor(TColor colour) {
  if (colour == penColor_) return;
  flush();
  penColor_ = colour;
  applyPen();
}

void QtPainterCanvas::setPenStyle(TPenStyle style) {
  if (style == penStyle_) return;
  flush();
  penStyle_ = style;
  applyPen();
}

void QtPainterCanvas::setPenMode(PenMode mode) {
  if (mode == penMode_) return;
  flush();
  penMode_ = mode;
  applyMode();
}

void QtPainterCanvas::setBrushColor(TColor colour) {
  brushColor_ = colour;
  if (brushStyle_ == BrushStyle::Solid) painter_.setBrush(ToQColor(colour));
}

void QtPainterCanvas::setBrushStyle(BrushStyle style) {
  brushStyle_ = style;
  painter_.setBrush(style == BrushStyle::Solid ? QBrush(ToQColor(brushColor_)) : QBrush(Qt::NoBrush));
}

void QtPainterCanvas::moveTo(QPoint point) { position_ = point; }

void QtPainterCanvas::lineTo(QPoint point) {
  if (point != position_) {
    pending_.append(QLine(position_, point));
    pendingSeen_ = true;
  }
  position_ = point;
}

void QtPainterCanvas::unseenLineTo(QPoint point) {
  if (point != position_) pending_.append(QLine(position_, point));
  position_ = point;
}

void QtPainterCanvas::arc(QRect box, QPoint start, QPoint end) {
  flush();
  // The painter gets the pen only for an arc it draws: the pixels of a tiny
  // or a kept one are set without it.
  // The box's right and bottom are the excluded edges, as the drawing gave them.
  // Qt's aliased outline runs through pixel centres, so the path from the
  // centre of the first pixel to the centre of the last covers exactly them.
  const int width = box.right() - box.left();
  const int height = box.bottom() - box.top();
  if (width <= 2 || height <= 2) {
    // Too small for a ring: every pixel of the box belongs to the outline.
    painter_.fillRect(QRect(box.left(), box.top(), std::max(width, 1), std::max(height, 1)), ToQColor(penColor_));
    return;
  }
  const QRectF outline(box.left() + 0.5, box.top() + 0.5, width - 1, height - 1);
  const int from = RadialAngle(outline, start);
  int span = RadialAngle(outline, end) - from;
  if (span <= 0) span += 360 * 16;
  if (setKeptArc(box, from, span)) return;
  ensurePen();
  painter_.drawArc(outline, from, span);
}

void QtPainterCanvas::rectangle(QRect box) {
  flush();
  ensurePen();
  const QRect area(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top());
  if (brushStyle_ == BrushStyle::Solid) painter_.fillRect(area, ToQColor(brushColor_));
  if (penStyle_ != TPenStyle::Clear) painter_.drawRect(area.adjusted(0, 0, -1, -1));
}

void QtPainterCanvas::polyline(const QList<QPoint>& points) {
  flush();
  ensurePen();
  painter_.drawPolyline(points.constData(), static_cast<int>(points.size()));
}

void QtPainterCanvas::polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) {
  flush();
  ensurePen();
  QPainterPath path;
  path.setFillRule(rule == FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  for (const QList<QPoint>& ring : rings) {
    if (ring.isEmpty()) continue;
    path.addPolygon(QPolygonF(QPolygon(ring)));
    path.closeSubpath();
  }
  painter_.drawPath(path);
}

void QtPainterCanvas::setPixel(QPoint point, TColor colour) {
  flush();
  // An opaque pixel copied onto the picture is what the painter would set.
  if (setsPixelsAsPainted() && picture_->rect().contains(point)) {
    reinterpret_cast<QRgb*>(pictureBits() + point.y() * picture_->bytesPerLine())[point.x()] = ToQColor(colour).rgba();
    return;
  }
  ensurePen();
  const QPen saved = painter_.pen();
  painter_.setPen(QPen(ToQColor(colour), 0));
  painter_.drawPoint(point);
  painter_.setPen(saved);
}

QFont QtPainterCanvas::makeFont(const CanvasFont& font) {
  const QString key = QString::number(font.cellHeight) + QLatin1Char('/') + QString::number(font.averageWidth) +
                      QLatin1Char('/') + font.face;
  const auto known = fonts_.constFind(key);
  if (known != fonts_.constEnd()) return known.value();
  QFont qfont(font.face.isEmpty() ? face_ : font.face);
  qfont.setStyleStrategy(QFont::NoAntialias);
  if (font.cellHeight <= 0) {
    qfont.setPixelSize(12);
    fonts_.insert(key, qfont);
    return qfont;
  }
  // The cell height covers ascent and descent; Qt sizes fonts by their em.
  qfont.setPixelSize(font.cellHeight);
  const QFontMetrics natural(qfont);
  if (natural.height() > 0 && natural.height() != font.cellHeight) {
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(
                                       static_cast<double>(font.cellHeight) * font.cellHeight / natural.height()))));
  }
  if (font.averageWidth > 0) {
    const QFontMetrics sized(qfont);
    const int average = sized.averageCharWidth();
    if (average > 0) qfont.setStretch(std::clamp(100 * font.averageWidth / average, 1, 4000));
  }
  fonts_.insert(key, qfont);
  return qfont;
}

CanvasFont QtPainterCanvas::selectFont(const CanvasFont& font) {
  const CanvasFont previous = font_;
  if (!(font == font_)) {
    font_ = font;
    qtFont_ = makeFont(font);
  }
  return previous;
}

void QtPainterCanvas::setFontColor(TColor colour) { fontColor_ = colour; }

void QtPainterCanvas::textOut(QPoint topLeft, const QString& text) {
  flush();
  ensurePen();
  painter_.save();
  painter_.setFont(qtFont_);
  painter_.setPen(ToQColor(fontColor_));
  painter_.translate(topLeft);
  if (font_.escapement != 0) painter_.rotate(-font_.escapement / 10.0);
  if (font_.mirrored) painter_.scale(1, -1);
  const QFontMetrics metrics(qtFont_);
  if (brushStyle_ == BrushStyle::Solid) {
    painter_.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), ToQColor(brushColor_));
  }
  // Drawings are laid out for faces whose baseline lies at 0.855 of the cell;
  // the substitutes put theirs higher (about 0.815), so the baseline is placed
  // where the layout expects it rather than at the substitute's ascent.
  const int baseline = font_.cellHeight > 0 ? static_cast<int>(std::lround(kBaselineInCell * font_.cellHeight))
                                            : metrics.ascent();
  painter_.drawText(QPoint(0, baseline), text);
  painter_.restore();
}

int QtPainterCanvas::textWidth(const QString& text) {
  return QFontMetrics(qtFont_).horizontalAdvance(text);
}
