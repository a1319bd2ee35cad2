/*
 * Turns the drawing calls of the base canvas into WMF records appended to one byte array. The
 * constructor writes both headers, with zeros for the totals, and the opening records. The write
 * methods then add their records between begin() and end(), which fill in a record's length and
 * track the longest one. finish() adds the closing record and the totals, so it must come after
 * the last figure. Figures that 16 bits cannot hold are cut to area_ or dropped, and position_
 * remembers where the reader's pen stands.
 */
#include "output/wmf_canvas.h"

#include "output/figure_clipping.h"
#include "platform/code_page.h"

#include <algorithm>

namespace {

constexpr int kCoordinateLimit = 32767;
// How far beyond the picture figures are kept when they must be cut.
constexpr int kMargin = 1024;
// The count fields of the polyline and text records are signed 16-bit numbers; the same limit is
// used for rings and their points.
constexpr int kMaxPoints = 32767;

// Clamps before the cast, so 40000 becomes 32767 at the edge instead of wrapping round to -25536
// on the other side.
std::int16_t Short(int value) { return static_cast<std::int16_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)); }

bool Fits16(const QPoint& p) {
  return p.x() >= -kCoordinateLimit && p.x() <= kCoordinateLimit && p.y() >= -kCoordinateLimit &&
         p.y() <= kCoordinateLimit;
}

bool AllFit16(const QList<QPoint>& points) {
  return std::all_of(points.begin(), points.end(), [](const QPoint& p) { return Fits16(p); });
}

// Every k-th point, for rings longer than a record can count.
QList<QPoint> Thinned(const QList<QPoint>& ring) {
  if (ring.size() <= kMaxPoints) return ring;
  // The division rounds up so that the result cannot exceed the limit: 70000 points give a step of
  // 3 and keep 23334.
  const qsizetype step = (ring.size() + kMaxPoints - 1) / kMaxPoints;
  QList<QPoint> kept;
  for (qsizetype i = 0; i < ring.size(); i += step) kept.append(ring[i]);
  return kept;
}

}  // namespace

WmfCanvas::WmfCanvas(int width, int height) : MetafileCanvas(width, height, 0) {
  const int right = std::clamp(width, 0, kCoordinateLimit);
  const int bottom = std::clamp(height, 0, kCoordinateLimit);
  // For a picture of 800 x 600 this spans -1024 to 1824 across and -1024 to 1624 down, both ends
  // included. The outer limits keep its corners within 16 bits.
  area_ = QRect(QPoint(std::max(-kMargin, -kCoordinateLimit), std::max(-kMargin, -kCoordinateLimit)),
                QPoint(std::min(right + kMargin, kCoordinateLimit), std::min(bottom + kMargin, kCoordinateLimit)));

  // Placeable header: the picture's box in units of 1/96 inch.
  out_.u32(wmf::kPlaceableKey);
  out_.u16(0);
  out_.i16(0);
  out_.i16(0);
  out_.i16(static_cast<std::int16_t>(right));
  out_.i16(static_cast<std::int16_t>(bottom));
  out_.u16(96);
  out_.u32(0);
  std::uint16_t checksum = 0;
  for (int i = 0; i < 10; ++i) {
    // The checksum is the xor of the ten 16-bit words written so far, low byte first. Going
    // through an unsigned byte keeps a byte of 0x80 or more from spreading its sign into the high
    // half.
    checksum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes_[2 * i]) |
                                           (static_cast<std::uint8_t>(bytes_[2 * i + 1]) << 8));
  }
  out_.u16(checksum);

  // The metafile header; its size, object count and largest record are
  // filled in by finish().
  out_.u16(1);  // in memory
  // Nine words are the 18 bytes of this header; finish() patches its fields by their offsets, so
  // their order and widths must stay.
  out_.u16(9);  // header words
  out_.u16(0x0300);
  out_.u32(0);
  out_.u16(0);
  out_.u32(0);
  out_.u16(0);

  qsizetype start = begin(wmf::kSetWindowOrg);
  out_.i16(0);
  out_.i16(0);
  end(start);
  start = begin(wmf::kSetWindowExt);
  // WMF records hold their parameters in the reverse of the GDI call's order, hence height before
  // width here and y before x in most records below.
  out_.i16(static_cast<std::int16_t>(bottom));
  out_.i16(static_cast<std::int16_t>(right));
  end(start);
  // With this setting the reference point given to writeText() is taken as a point on the
  // baseline.
  writeValueRecord(wmf::kSetTextAlign, gdi::kTaBaseline);
  // Figures beyond the picture's edge are cut there, as on the screen.
  start = begin(wmf::kIntersectClipRect);
  out_.i16(static_cast<std::int16_t>(bottom));
  out_.i16(static_cast<std::int16_t>(right));
  out_.i16(0);
  out_.i16(0);
  end(start);
}

// Returns the record's offset, which end() needs; the zero written first holds the place of the
// length.
qsizetype WmfCanvas::begin(std::uint16_t function) {
  const qsizetype start = out_.size();
  out_.u32(0);
  out_.u16(function);
  return start;
}

void WmfCanvas::end(qsizetype start) {
  // Records are whole words long. Text of 5 bytes makes a record of 6 + 8 + 5 = 19 bytes, padded
  // to 20 and counted as 10 words, with length and function included.
  out_.align(2);
  const auto words = static_cast<std::uint32_t>((out_.size() - start) / 2);
  out_.patchU32(start, words);
  maxRecordWords_ = std::max(maxRecordWords_, words);
}

void WmfCanvas::writeValueRecord(std::uint16_t function, std::uint16_t value) {
  const qsizetype start = begin(function);
  out_.u16(value);
  out_.u16(0);
  end(start);
}

void WmfCanvas::writeColourRecord(std::uint16_t function, TColor colour) {
  const qsizetype start = begin(function);
  out_.u32(colour);
  end(start);
}

void WmfCanvas::writePoint(QPoint p) {
  out_.i16(Short(p.x()));
  out_.i16(Short(p.y()));
}

QByteArray WmfCanvas::finish() {
  if (finished_) return bytes_;
  finished_ = true;
  // The delete records have to stand before the closing record, where a reader stops.
  releaseObjects();
  const qsizetype eof = begin(wmf::kEof);
  end(eof);
  // Sizes and offsets in the metafile header do not count the placeable header in front of it.
  const qsizetype header = wmf::kPlaceableSize;
  out_.patchU32(header + 6, static_cast<std::uint32_t>((bytes_.size() - header) / 2));
  // A reader sets up its object table from this number, so it is the highest count of objects
  // alive at once, not of all made.
  out_.patchU16(header + 10, static_cast<std::uint16_t>(objects_.peak()));
  out_.patchU32(header + 12, maxRecordWords_);
  return bytes_;
}

// The handle is not written: a reader puts each new object in the lowest free slot of its table.
// The handles passed to writeSelectObject() and writeDeleteObject() must follow the same rule.
void WmfCanvas::writeCreatePen(int, const PenObject& pen) {
  const qsizetype start = begin(wmf::kCreatePenIndirect);
  out_.u16(static_cast<std::uint16_t>(pen.style));
  out_.i16(Short(pen.width));
  // The width is stored as a point, of which only x counts.
  out_.i16(0);
  out_.u32(pen.colour);
  end(start);
}

void WmfCanvas::writeCreateBrush(int, const BrushObject& brush) {
  const qsizetype start = begin(wmf::kCreateBrushIndirect);
  out_.u16(static_cast<std::uint16_t>(brush.style));
  out_.u32(brush.colour);
  out_.u16(0);
  end(start);
}

void WmfCanvas::writeCreateFont(int, const CanvasFont& font) {
  const qsizetype start = begin(wmf::kCreateFontIndirect);
  out_.i16(Short(font.cellHeight));
  out_.i16(Short(font.averageWidth));
  out_.i16(Short(font.escapement));
  // The second value is the orientation of the single characters, kept equal to the slope of the
  // line.
  out_.i16(Short(font.escapement));
  out_.i16(gdi::kFwNormal);
  out_.u8(0);  // italic
  out_.u8(0);  // underline
  out_.u8(0);  // strike-out
  out_.u8(gdi::kShiftJisCharset);
  out_.u8(0);  // default output precision
  out_.u8(0);  // default clip precision
  out_.u8(0);  // default quality
  out_.u8(0);  // default pitch and family
  // The face in the font's own character set, ending in a zero byte.
  QByteArray face = EncodeCp932(font.face);
  // The face field is 32 bytes wide, so cutting at 31 leaves room for the closing zero.
  if (face.size() > 31) face.truncate(31);
  out_.raw(face.constData(), face.size());
  out_.zeros(32 - face.size());
  end(start);
}

void WmfCanvas::writeSelectObject(int handle) {
  const qsizetype start = begin(wmf::kSelectObject);
  out_.u16(static_cast<std::uint16_t>(handle));
  end(start);
}

void WmfCanvas::writeDeleteObject(int handle) {
  const qsizetype start = begin(wmf::kDeleteObject);
  out_.u16(static_cast<std::uint16_t>(handle));
  end(start);
}

void WmfCanvas::writeSetRop2(int mode) { writeValueRecord(wmf::kSetRop2, static_cast<std::uint16_t>(mode)); }

void WmfCanvas::writeSetPolyFillMode(int mode) {
  writeValueRecord(wmf::kSetPolyFillMode, static_cast<std::uint16_t>(mode));
}

void WmfCanvas::writeSetTextColor(TColor colour) { writeColourRecord(wmf::kSetTextColor, colour); }

void WmfCanvas::writeSetBkMode(int mode) { writeValueRecord(wmf::kSetBkMode, static_cast<std::uint16_t>(mode)); }

void WmfCanvas::writeSetBkColor(TColor colour) { writeColourRecord(wmf::kSetBkColor, colour); }

void WmfCanvas::writeLine(QPoint from, QPoint to) {
  if (!area_.contains(from) || !area_.contains(to)) {
    QPointF a = from;
    QPointF b = to;
    // The rectangle is built from the corner points because converting the QRect directly would
    // put its right and bottom edges one pixel further out.
    if (!ClipSegment(a, b, QRectF(QPointF(area_.left(), area_.top()), QPointF(area_.right(), area_.bottom())))) {
      return;
    }
    from = a.toPoint();
    to = b.toPoint();
    // After cutting and rounding, a line that only touches the area can shrink to a point.
    if (from == to) return;
  }
  // Joined lines need one move only: (0,0)-(10,0) followed by (10,0)-(10,5) gives one move and two
  // line records. position_ starts empty, so the first line writes its move, and a dropped line
  // leaves it as the reader has it.
  if (position_ != from) {
    const qsizetype move = begin(wmf::kMoveTo);
    out_.i16(Short(from.y()));
    out_.i16(Short(from.x()));
    end(move);
  }
  const qsizetype line = begin(wmf::kLineTo);
  out_.i16(Short(to.y()));
  out_.i16(Short(to.x()));
  end(line);
  position_ = to;
}

void WmfCanvas::writeArc(QRect box, QPoint startRadial, QPoint endRadial) {
  if (!Fits16(box.topLeft()) || !Fits16(box.bottomRight())) {
    // Too large for the format: the visible part as chords.
    for (const QList<QPoint>& piece : ArcAsPolylines(box, startRadial, endRadial, area_)) writePolyline(piece);
    return;
  }
  const qsizetype start = begin(wmf::kArc);
  out_.i16(Short(endRadial.y()));
  out_.i16(Short(endRadial.x()));
  out_.i16(Short(startRadial.y()));
  out_.i16(Short(startRadial.x()));
  out_.i16(Short(box.bottom()));
  out_.i16(Short(box.right()));
  out_.i16(Short(box.top()));
  out_.i16(Short(box.left()));
  end(start);
}

void WmfCanvas::writeRectangle(QRect box) {
  if (!Fits16(box.topLeft()) || !Fits16(box.bottomRight())) {
    // The cut sides lie in the margin around the picture, so their outline is not mistaken for
    // part of the figure.
    box = QRect(box.topLeft(), box.bottomRight()).intersected(area_);
    if (box.isEmpty()) return;
  }
  const qsizetype start = begin(wmf::kRectangle);
  out_.i16(Short(box.bottom()));
  out_.i16(Short(box.right()));
  out_.i16(Short(box.top()));
  out_.i16(Short(box.left()));
  end(start);
}

void WmfCanvas::writePolyline(const QList<QPoint>& points) {
  if (!AllFit16(points)) {
    // The pieces must fit 16 bits, or this call to itself would not end.
    for (const QList<QPoint>& piece : ClipPolyline(points, area_)) writePolyline(piece);
    return;
  }
  // Long polylines go out in pieces that share their joining point.
  for (qsizetype first = 0; first + 1 < points.size(); first += kMaxPoints - 1) {
    // With 40000 points the first record takes points 0 to 32766 and the second starts again at
    // 32766 with the remaining 7234. Fewer than two points write nothing.
    const qsizetype count = std::min<qsizetype>(kMaxPoints, points.size() - first);
    const qsizetype start = begin(wmf::kPolyline);
    out_.i16(static_cast<std::int16_t>(count));
    for (qsizetype i = first; i < first + count; ++i) writePoint(points[i]);
    end(start);
  }
}

// All rings go into a single record because the fill rule works across them; separate records
// would fill the holes.
void WmfCanvas::writePolyPolygon(const QList<QList<QPoint>>& rings) {
  QList<QList<QPoint>> kept;
  for (const QList<QPoint>& ring : rings) {
    QList<QPoint> usable = AllFit16(ring) ? ring : ClipRing(ring, area_);
    if (usable.size() >= 2) kept.append(Thinned(usable));
    if (kept.size() == kMaxPoints) break;
  }
  if (kept.isEmpty()) return;
  const qsizetype start = begin(wmf::kPolyPolygon);
  out_.u16(static_cast<std::uint16_t>(kept.size()));
  // The format wants the point counts of all rings first, then the points of all rings in the same
  // order.
  for (const QList<QPoint>& ring : kept) out_.u16(static_cast<std::uint16_t>(ring.size()));
  for (const QList<QPoint>& ring : kept) {
    for (const QPoint& p : ring) writePoint(p);
  }
  end(start);
}

void WmfCanvas::writeSetPixel(QPoint point, TColor colour) {
  if (!area_.contains(point)) return;
  const qsizetype start = begin(wmf::kSetPixel);
  out_.u32(colour);
  out_.i16(Short(point.y()));
  out_.i16(Short(point.x()));
  end(start);
}

void WmfCanvas::writeText(QPoint reference, const QString& text, const std::vector<int>&) {
  // Spacing is left to the reader: the format counts it per byte, which
  // readers of double-byte text take in different ways.
  if (!area_.contains(reference)) return;
  QByteArray bytes = EncodeCp932(text);
  if (bytes.size() > kMaxPoints) bytes.truncate(kMaxPoints);
  const qsizetype start = begin(wmf::kExtTextOut);
  out_.i16(Short(reference.y()));
  out_.i16(Short(reference.x()));
  // This counts bytes, not characters: two kanji count as 4. The padding byte that end() may add
  // is not included.
  out_.i16(static_cast<std::int16_t>(bytes.size()));
  out_.u16(0);  // no clipping or opaque rectangle
  out_.raw(bytes.constData(), bytes.size());
  end(start);
}
