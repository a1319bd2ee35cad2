#pragma once

#include "output/little_endian.h"
#include "output/metafile_canvas.h"

#include <optional>

// Writes an enhanced metafile (EMF) of a picture of width x height pixels
// (96 to the inch): every canvas call becomes its GDI record, objects are made
// and deleted as the figures need them, and `finish` completes the header.
class EmfCanvas final : public MetafileCanvas {
public:
  EmfCanvas(int width, int height);

  // Deletes the objects still made, ends the metafile and returns its bytes.
  // Later calls return the same bytes.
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
  void selectDefaultObjects() override;

private:
  qsizetype begin(std::uint32_t type);
  void end(qsizetype start);
  void writeValueRecord(std::uint32_t type, std::uint32_t value);
  void writeRect(int left, int top, int right, int bottom);
  void writeBounds(const QList<QPoint>& points);

  QByteArray bytes_;
  LittleEndianWriter out_{bytes_};
  std::uint32_t records_ = 0;
  std::optional<QPoint> position_;
  bool finished_ = false;
};

// Record types and header values, for the writer and its checks.
namespace emf {
inline constexpr std::uint32_t kHeader = 1;
inline constexpr std::uint32_t kPolyline = 4;
inline constexpr std::uint32_t kPolyPolygon = 8;
inline constexpr std::uint32_t kEof = 14;
inline constexpr std::uint32_t kSetPixelV = 15;
inline constexpr std::uint32_t kSetBkMode = 18;
inline constexpr std::uint32_t kSetPolyFillMode = 19;
inline constexpr std::uint32_t kSetRop2 = 20;
inline constexpr std::uint32_t kSetTextAlign = 22;
inline constexpr std::uint32_t kSetTextColor = 24;
inline constexpr std::uint32_t kSetBkColor = 25;
inline constexpr std::uint32_t kMoveToEx = 27;
inline constexpr std::uint32_t kIntersectClipRect = 30;
inline constexpr std::uint32_t kSelectObject = 37;
inline constexpr std::uint32_t kCreatePen = 38;
inline constexpr std::uint32_t kCreateBrushIndirect = 39;
inline constexpr std::uint32_t kDeleteObject = 40;
inline constexpr std::uint32_t kRectangle = 43;
inline constexpr std::uint32_t kArc = 45;
inline constexpr std::uint32_t kLineTo = 54;
inline constexpr std::uint32_t kExtCreateFontIndirectW = 82;
inline constexpr std::uint32_t kExtTextOutW = 84;
inline constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
inline constexpr std::uint32_t kStockObject = 0x80000000;
inline constexpr std::uint32_t kWhiteBrush = 0;
inline constexpr std::uint32_t kBlackPen = 7;
inline constexpr std::uint32_t kSystemFont = 13;
inline constexpr int kHeaderSize = 108;
}  // namespace emf
