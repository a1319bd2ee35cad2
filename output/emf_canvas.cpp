/*
 * Builds an EMF byte stream in memory, record by record, through the little-endian writer out_
 * that fills bytes_. The constructor writes a header with placeholders and the initial state, the
 * write functions append one record or more for each drawing step, and finish() closes the stream
 * and patches the header at fixed offsets. Each record is framed by begin() and end(), which keep
 * sizes, alignment and the record count right. The header has to be the first record, because
 * those patches count from the start of the buffer.
 */
#include "output/emf_canvas.h"

#include <cmath>

namespace {

// The reference device: a screen of 96 pixels to the inch, so that one
// logical unit of the picture is one pixel and 2540 / 96 hundredths of a mm.
constexpr int kDeviceWidth = 1920;
constexpr int kDeviceHeight = 1440;
// 1920 pixels at 96 to the inch are 20 inches, or 508 mm; 1440 pixels are 15 inches, or 381 mm.
// The pixel and millimetre sizes have to change together, or the picture's scale shifts.
constexpr int kDeviceWidthMm = 508;
constexpr int kDeviceHeightMm = 381;
constexpr double kHundredthsMmPerPixel = 2540.0 / 96.0;
constexpr int kGmCompatible = 1;
// Bytes of the font description after the handle: 92 are written field by field, and zeros make up
// the other 228.
constexpr int kLogFontPanoseSize = 320;

// Rounds to the nearest unit: 96 pixels give 2540, and 100 pixels give 2646.
std::int32_t HundredthsMm(int pixels) {
  return static_cast<std::int32_t>(std::lround(pixels * kHundredthsMmPerPixel));
}

}  // namespace

EmfCanvas::EmfCanvas(int width, int height) : MetafileCanvas(width, height, 1) {
  // The header; bounds, size, record and handle counts are filled in by finish().
  const qsizetype start = begin(emf::kHeader);
  // An empty rectangle, right and bottom being less than left and top; it stays so if nothing is
  // drawn.
  writeRect(0, 0, -1, -1);
  // The frame is in hundredths of a millimetre, unlike the bounds before it, which are in pixels.
  writeRect(0, 0, HundredthsMm(width), HundredthsMm(height));
  out_.u32(emf::kSignature);
  out_.u32(0x00010000);
  out_.u32(0);  // bytes
  out_.u32(0);  // records
  out_.u16(0);  // handles
  out_.u16(0);
  out_.u32(0);  // no description
  out_.u32(0);
  out_.u32(0);  // no palette
  out_.i32(kDeviceWidth);
  out_.i32(kDeviceHeight);
  out_.i32(kDeviceWidthMm);
  out_.i32(kDeviceHeightMm);
  out_.u32(0);  // no pixel format
  out_.u32(0);
  out_.u32(0);  // no OpenGL
  // The device size once more, in micrometres.
  out_.u32(kDeviceWidthMm * 1000);
  out_.u32(kDeviceHeightMm * 1000);
  end(start);

  // Text reference points lie on the baseline from here on.
  writeValueRecord(emf::kSetTextAlign, gdi::kTaBaseline);
  // Figures beyond the picture's edge are cut there, as on the screen.
  const qsizetype clip = begin(emf::kIntersectClipRect);
  writeRect(0, 0, width, height);
  end(clip);
}

// Opens a record with its type and a size of 0, and returns its offset, which the matching end()
// needs to fill in the size. Records must not be nested.
qsizetype EmfCanvas::begin(std::uint32_t type) {
  const qsizetype start = out_.size();
  out_.u32(type);
  out_.u32(0);
  return start;
}

void EmfCanvas::end(qsizetype start) {
  // Padding comes before the size is taken, because an EMF record's size includes it and must be a
  // multiple of four. The next record then starts aligned too.
  out_.align(4);
  out_.patchU32(start + 4, static_cast<std::uint32_t>(out_.size() - start));
  ++records_;
}

void EmfCanvas::writeValueRecord(std::uint32_t type, std::uint32_t value) {
  const qsizetype start = begin(type);
  out_.u32(value);
  end(start);
}

void EmfCanvas::writeRect(int left, int top, int right, int bottom) {
  out_.i32(left);
  out_.i32(top);
  out_.i32(right);
  out_.i32(bottom);
}

// Needs at least one point, as front() of an empty list is undefined.
void EmfCanvas::writeBounds(const QList<QPoint>& points) {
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
  writeRect(left, top, right, bottom);
}

QByteArray EmfCanvas::finish() {
  if (finished_) return bytes_;
  finished_ = true;
  // Before the end record, so that the deletions are still part of the picture.
  releaseObjects();
  const qsizetype eof = begin(emf::kEof);
  out_.u32(0);   // no palette entries
  out_.u32(16);  // where they would start
  // Eight bytes of type and size and three values of four bytes make 20.
  out_.u32(20);  // this record's size, again
  end(eof);

  const QRect drawn = drawnBounds();
  // The offsets 8 to 20 are the header's four bounds, right behind its type and size.
  if (!drawn.isEmpty()) {
    out_.patchU32(8, static_cast<std::uint32_t>(drawn.left()));
    out_.patchU32(12, static_cast<std::uint32_t>(drawn.top()));
    out_.patchU32(16, static_cast<std::uint32_t>(drawn.right()));
    out_.patchU32(20, static_cast<std::uint32_t>(drawn.bottom()));
  }
  // Taken after the end record, so the size covers the whole stream; the record count likewise
  // includes the header and the end record.
  out_.patchU32(48, static_cast<std::uint32_t>(bytes_.size()));
  out_.patchU32(52, records_);
  // One more than the peak, because EMF reserves handle 0 for the metafile itself.
  out_.patchU16(56, static_cast<std::uint16_t>(objects_.peak() + 1));
  return bytes_;
}

// The high bit marks a stock object, which needs no create record. The black pen, for example, is
// selected as 0x80000007; the casts to int and back keep that bit.
void EmfCanvas::selectDefaultObjects() {
  writeSelectObject(static_cast<int>(emf::kStockObject | emf::kBlackPen));
  writeSelectObject(static_cast<int>(emf::kStockObject | emf::kWhiteBrush));
  writeSelectObject(static_cast<int>(emf::kStockObject | emf::kSystemFont));
}

void EmfCanvas::writeCreatePen(int handle, const PenObject& pen) {
  const qsizetype start = begin(emf::kCreatePen);
  out_.u32(static_cast<std::uint32_t>(handle));
  out_.u32(static_cast<std::uint32_t>(pen.style));
  out_.i32(pen.width);
  // The pen's width is stored as a point, of which only x counts.
  out_.i32(0);
  out_.u32(pen.colour);
  end(start);
}

void EmfCanvas::writeCreateBrush(int handle, const BrushObject& brush) {
  const qsizetype start = begin(emf::kCreateBrushIndirect);
  out_.u32(static_cast<std::uint32_t>(handle));
  out_.u32(static_cast<std::uint32_t>(brush.style));
  out_.u32(brush.colour);
  out_.u32(0);  // hatch
  end(start);
}

void EmfCanvas::writeCreateFont(int handle, const CanvasFont& font) {
  const qsizetype start = begin(emf::kExtCreateFontIndirectW);
  out_.u32(static_cast<std::uint32_t>(handle));
  // Marks where the font description starts, so that the padding below is measured without the
  // record head and the handle.
  const qsizetype logFont = out_.size();
  out_.i32(font.cellHeight);  // positive: the height of the cell
  out_.i32(font.averageWidth);
  out_.i32(font.escapement);
  out_.i32(font.escapement);  // orientation follows the escapement
  out_.i32(gdi::kFwNormal);
  out_.u8(0);  // italic
  out_.u8(0);  // underline
  out_.u8(0);  // strike-out
  out_.u8(gdi::kShiftJisCharset);
  out_.u8(0);  // default output precision
  out_.u8(0);  // default clip precision
  out_.u8(0);  // default quality
  out_.u8(0);  // default pitch and family
  // At most 31 characters, so that the last of the 32 fixed places is always a zero terminator.
  const QString face = font.face.left(31);
  for (qsizetype i = 0; i < 32; ++i) out_.u16(i < face.size() ? face[i].unicode() : 0);
  // The rest of the panose form that readers expect: names, version and
  // panose numbers, all left empty.
  out_.zeros(kLogFontPanoseSize - (out_.size() - logFont));
  end(start);
}

void EmfCanvas::writeSelectObject(int handle) { writeValueRecord(emf::kSelectObject, static_cast<std::uint32_t>(handle)); }

void EmfCanvas::writeDeleteObject(int handle) { writeValueRecord(emf::kDeleteObject, static_cast<std::uint32_t>(handle)); }

void EmfCanvas::writeSetRop2(int mode) { writeValueRecord(emf::kSetRop2, static_cast<std::uint32_t>(mode)); }

void EmfCanvas::writeSetPolyFillMode(int mode) {
  writeValueRecord(emf::kSetPolyFillMode, static_cast<std::uint32_t>(mode));
}

void EmfCanvas::writeSetTextColor(TColor colour) { writeValueRecord(emf::kSetTextColor, colour); }

void EmfCanvas::writeSetBkMode(int mode) { writeValueRecord(emf::kSetBkMode, static_cast<std::uint32_t>(mode)); }

void EmfCanvas::writeSetBkColor(TColor colour) { writeValueRecord(emf::kSetBkColor, colour); }

void EmfCanvas::writeLine(QPoint from, QPoint to) {
  // LineTo starts at the current position, so a move is written only when the line does not
  // continue the last one. Lines from (0,0) to (10,0) and on to (10,5) take one move and two
  // LineTo records. Before the first line position_ is empty and compares unequal to any point. A
  // new record type that moves the current position would have to update position_ as well.
  if (position_ != from) {
    const qsizetype move = begin(emf::kMoveToEx);
    out_.i32(from.x());
    out_.i32(from.y());
    end(move);
  }
  const qsizetype line = begin(emf::kLineTo);
  out_.i32(to.x());
  out_.i32(to.y());
  end(line);
  position_ = to;
}

void EmfCanvas::writeArc(QRect box, QPoint startRadial, QPoint endRadial) {
  const qsizetype start = begin(emf::kArc);
  // The record's box includes its right and bottom edges.
  writeRect(box.left(), box.top(), box.right() - 1, box.bottom() - 1);
  out_.i32(startRadial.x());
  out_.i32(startRadial.y());
  out_.i32(endRadial.x());
  out_.i32(endRadial.y());
  end(start);
}

void EmfCanvas::writeRectangle(QRect box) {
  const qsizetype start = begin(emf::kRectangle);
  writeRect(box.left(), box.top(), box.right() - 1, box.bottom() - 1);
  end(start);
}

// Needs at least one point, because the bounds are taken from the list.
void EmfCanvas::writePolyline(const QList<QPoint>& points) {
  const qsizetype start = begin(emf::kPolyline);
  writeBounds(points);
  out_.u32(static_cast<std::uint32_t>(points.size()));
  for (const QPoint& p : points) {
    out_.i32(p.x());
    out_.i32(p.y());
  }
  end(start);
}

void EmfCanvas::writePolyPolygon(const QList<QList<QPoint>>& rings) {
  const qsizetype start = begin(emf::kPolyPolygon);
  // The rings are joined because the record holds all ring sizes first and then all points in one
  // run; the sizes tell a reader where each ring ends. At least one ring must have a point for the
  // bounds.
  QList<QPoint> all;
  for (const QList<QPoint>& ring : rings) all.append(ring);
  writeBounds(all);
  out_.u32(static_cast<std::uint32_t>(rings.size()));
  out_.u32(static_cast<std::uint32_t>(all.size()));
  for (const QList<QPoint>& ring : rings) out_.u32(static_cast<std::uint32_t>(ring.size()));
  for (const QPoint& p : all) {
    out_.i32(p.x());
    out_.i32(p.y());
  }
  end(start);
}

void EmfCanvas::writeSetPixel(QPoint point, TColor colour) {
  const qsizetype start = begin(emf::kSetPixelV);
  out_.i32(point.x());
  out_.i32(point.y());
  out_.u32(colour);
  end(start);
}

void EmfCanvas::writeText(QPoint reference, const QString& text, const std::vector<int>& advances) {
  const qsizetype start = begin(emf::kExtTextOutW);
  writeRect(0, 0, -1, -1);  // bounds: not used by readers
  out_.u32(kGmCompatible);
  out_.f32(static_cast<float>(kHundredthsMmPerPixel));
  out_.f32(static_cast<float>(kHundredthsMmPerPixel));
  // The text part: reference, count, where the string and spacing lie.
  constexpr std::uint32_t kStringOffset = 76;
  // Offsets count from the start of the record, and 76 bytes of fixed fields come before the
  // string. Three characters take 6 bytes, rounded up to 8, so their spacing starts at 84.
  const std::uint32_t stringBytes = static_cast<std::uint32_t>(text.size()) * 2;
  const std::uint32_t dxOffset = kStringOffset + ((stringBytes + 3) & ~3u);
  out_.i32(reference.x());
  out_.i32(reference.y());
  out_.u32(static_cast<std::uint32_t>(text.size()));
  out_.u32(kStringOffset);
  out_.u32(0);  // options: no clipping, background by the background mode
  // The clipping or background rectangle, without effect as the options are 0.
  writeRect(0, 0, 0, 0);
  out_.u32(dxOffset);
  for (const QChar c : text) out_.u16(c.unicode());
  // Has to pad just as dxOffset was rounded, or readers would look for the spacing in the wrong
  // place.
  out_.align(4);
  // Readers expect one advance for each UTF-16 unit of the text, so a surrogate pair needs two.
  for (const int advance : advances) out_.i32(advance);
  end(start);
}
