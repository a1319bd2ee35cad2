#pragma once

#include "output/little_endian.h"
#include "output/metafile_canvas.h"

#include <optional>

// Writes a placeable Windows metafile (WMF) of a picture of width x height
// pixels (96 to the inch). Text goes out in code page 932 with fonts of the
// Shift-JIS character set. Coordinates are 16 bits: figures reaching far
// beyond the picture are cut to an area around it first.
class WmfCanvas final : public MetafileCanvas {
public:
  WmfCanvas(int width, int height);

  // Deletes the objects still made, ends the metafile and returns its bytes
  // with the placeable header. Later calls return the same bytes.
  QByteArray finish();

protected:
  void writeCreatePen(int handle, const PenObject& pen) override;
  void writeCreateBrush(int handle, const BrushObject& brush) override;
  void writeCreateFont(int handle, const CanvasFont& font) override;
  void writeSelectObject(int handle) override;
  void writeDeleteObject(int handle) override;
  void writeSetRop2(int mode) override;
  void writeSetPolyFillMode(int mode) override;
  void writeSetTextColor(TColor colour) override;
  void writeSetBkMode(int mode) override;
  void writeSetBkColor(TColor colour) override;
  void writeLine(QPoint from, QPoint to) override;
  void writeArc(QRect box, QPoint start, QPoint end) override;
  void writeRectangle(QRect box) override;
  void writePolyline(const QList<QPoint>& points) override;
  void writePolyPolygon(const QList<QList<QPoint>>& rings) override;
  void writeSetPixel(QPoint point, TColor colour) override;
  void writeText(QPoint reference, const QString& text, const std::vector<int>& advances) override;

private:
  qsizetype begin(std::uint16_t function);
  void end(qsizetype start);
  void writeValueRecord(std::uint16_t function, std::uint16_t value);
  void writeColourRecord(std::uint16_t function, TColor colour);
  void writePoint(QPoint p);
  bool fits(const QRect& box) const;

  QByteArray bytes_;
  LittleEndianWriter out_{bytes_};
  std::uint32_t maxRecordWords_ = 0;
  std::optional<QPoint> position_;
  QRect area_;  // what is kept of figures reaching beyond the picture
  bool finished_ = false;
};

// Record functions and header values, for the writer and its checks.
namespace wmf {
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr int kPlaceableSize = 22;
inline constexpr int kHeaderSize = 18;
inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kSetBkColor = 0x0201;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetRop2 = 0x0104;
inline constexpr std::uint16_t kSetPolyFillMode = 0x0106;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kIntersectClipRect = 0x0416;
inline constexpr std::uint16_t kArc = 0x0817;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kSetPixel = 0x041F;
inline constexpr std::uint16_t kPolyline = 0x0325;
inline constexpr std::uint16_t kPolyPolygon = 0x0538;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr std::uint16_t kCreateFontIndirect = 0x02FB;
inline constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr std::uint16_t kExtTextOut = 0x0A32;
}  // namespace wmf
