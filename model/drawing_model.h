#pragma once

#include "model/packed_real.h"
#include "model/point_rings.h"
#include "model/shared_name.h"
#include "platform/pen_style.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// Model coordinates keep the x87 80-bit precision the drawings were designed for.
using real80 = long double;

// The model's record arrays. They grow geometrically while a file is read and
// hold exactly their records afterwards. Every record is declared relocatable
// below, so a growing array is moved with realloc, which for large arrays
// remaps pages instead of copying them: reading a big drawing never holds an
// array twice.
template <class T>
using DynArray = QList<T>;

inline const QString kLayerZero = QStringLiteral("0");
inline const QString kByLayer = QStringLiteral("BYLAYER");
inline const QString kContinuous = QStringLiteral("CONTINUOUS");

// AutoCAD Color Index values with a meaning of their own.
inline constexpr std::int16_t kColorByBlock = 0;
inline constexpr std::int16_t kColorWhite = 7;
inline constexpr std::int16_t kColorByLayer = 256;

// A point in drawing units. Each coordinate keeps its 80 bits in ten bytes
// (see PackedReal80) and reads as a real80.
struct TAcadPoint {
  PackedReal80 x;
  PackedReal80 y;
  PackedReal80 z;
  friend bool operator==(const TAcadPoint& a, const TAcadPoint& b) {
    return real80(a.x) == real80(b.x) && real80(a.y) == real80(b.y) && real80(a.z) == real80(b.z);
  }
};
Q_DECLARE_TYPEINFO(TAcadPoint, Q_PRIMITIVE_TYPE);

using TRings = RingsOf<TAcadPoint>;

inline constexpr TAcadPoint kExtrusionUp{0, 0, 1};

struct TLayer {
  QString Name;
  SharedName ltype = SharedName::continuous();
  std::int16_t color = kColorWhite;  // negative: the layer is off
  std::int16_t code70 = 0;           // bit value 1: frozen
  bool visible = true;
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
};
Q_DECLARE_TYPEINFO(TLayer, Q_RELOCATABLE_TYPE);

struct TViewTbl {
  QString name;
  TAcadPoint center;
  double height = 0;
  double width = 0;
  std::int16_t code70 = 0;
};
Q_DECLARE_TYPEINFO(TViewTbl, Q_RELOCATABLE_TYPE);

struct TAcadLineBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint st;
  TAcadPoint ed;
  TAcadPoint code210 = kExtrusionUp;
  TColor PenColor = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t layindex = 0;
  std::int16_t code60 = 0;
  TPenStyle PenStyle = TPenStyle::Solid;
  bool construction = false;  // a piece of an XLINE or RAY: drawn, but no part of the extents
  // Added for true colour and linetypes in drawing units (ordered to fill
  // the record's padding).
  std::int16_t ltIndex = -1;    // its pattern in LtypeAry (made with the pens); -1: none
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  float ltScale = 1;            // group 48, times the scales of the references that placed it
  double ltPhase = 0;           // how far into its linetype's pattern the figure starts
};
Q_DECLARE_TYPEINFO(TAcadLineBlk, Q_RELOCATABLE_TYPE);

struct TCircleBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint center;
  TAcadPoint code210 = kExtrusionUp;
  double hankei = 0;
  TColor PenColor = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t layindex = 0;
  std::int16_t code60 = 0;
  TPenStyle PenStyle = TPenStyle::Solid;
  // Added for true colour and linetypes in drawing units (ordered to fill
  // the record's padding).
  std::int16_t ltIndex = -1;    // its pattern in LtypeAry (made with the pens); -1: none
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  float ltScale = 1;            // group 48, times the scales of the references that placed it
  double ltPhase = 0;           // how far into its linetype's pattern the figure starts
};
Q_DECLARE_TYPEINFO(TCircleBlk, Q_RELOCATABLE_TYPE);

struct TArcBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint center;
  TAcadPoint code210 = kExtrusionUp;
  double hankei = 0;
  double st = 0;  // degrees
  double ed = 0;  // degrees
  TColor PenColor = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t layindex = 0;
  std::int16_t code60 = 0;
  TPenStyle PenStyle = TPenStyle::Solid;
  // Added for true colour and linetypes in drawing units (ordered to fill
  // the record's padding).
  std::int16_t ltIndex = -1;    // its pattern in LtypeAry (made with the pens); -1: none
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  float ltScale = 1;            // group 48, times the scales of the references that placed it
  double ltPhase = 0;           // how far into its linetype's pattern the figure starts
  bool ltReverse = false;       // the pattern runs from the end angle back to the start
};
Q_DECLARE_TYPEINFO(TArcBlk, Q_RELOCATABLE_TYPE);

// TEXT, MTEXT and ATTRIB.
// The columns an MTEXT flows into (none: count 0 or 1): each `width` wide
// and `gutter` apart, `height` tall (0: no limit) unless `heights` gives each
// column its own (0: the rest of the text).
struct TMtextColumns {
  std::int16_t count = 0;
  double width = 0;
  double gutter = 0;
  double height = 0;
  QList<double> heights;
};

struct TTextBlk {
  SharedName bname;
  SharedName layer;
  QString str;
  TAcadPoint pt10;
  TAcadPoint pt11;
  TAcadPoint code210 = kExtrusionUp;
  double code40 = 0;
  double code41 = 1.0;
  double code44 = 1.0;
  double code50 = 0;
  TColor PenColor = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code72 = 0;
  std::int16_t code73 = 0;
  std::int16_t code70 = 0;
  std::int16_t code71 = 0;
  std::int16_t code67 = 0;
  std::int16_t layindex = 0;
  std::int16_t code60 = 0;
  bool mtflag = false;
  bool atflag = false;
  // MTEXT frame: the reference width (code41) wraps lines only when the text
  // gave one; the text flows into columns when it has more than one.
  bool wraps = false;
  TMtextColumns columns;
  // Mirrors a placement or a plane seen from behind added, as a TEXT's own
  // flags (group 71) hold them: 2 backward, 4 upside down.
  std::int16_t mirror = 0;
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
};
Q_DECLARE_TYPEINFO(TTextBlk, Q_RELOCATABLE_TYPE);

// An XLINE (both ways without end) or a RAY (from its base point on).
struct TXlineBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint base;
  TAcadPoint direction{1, 0, 0};
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
  bool ray = false;
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48
};
Q_DECLARE_TYPEINFO(TXlineBlk, Q_RELOCATABLE_TYPE);

struct TInsertBlk {
  QString name;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  QString dimBlkName;
  TAcadPoint base;
  TAcadPoint scale{1, 1, 1};
  TAcadPoint code210 = kExtrusionUp;
  double rotate = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code66 = 0;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
};
Q_DECLARE_TYPEINFO(TInsertBlk, Q_RELOCATABLE_TYPE);

struct TBlockBlk {
  QString name;
  SharedName layer;
  SharedName ltype;
  TAcadPoint base;
  DynArray<TInsertBlk> InsertAry;
  QString recordHandle;  // the handle of its BLOCK_RECORD (group 330), by which other objects name it
};
Q_DECLARE_TYPEINFO(TBlockBlk, Q_RELOCATABLE_TYPE);

struct TLwpVer {
  TAcadPoint code10;
  double code42 = 0;
  std::int32_t ihand = 0;
  std::int16_t code70 = 0;  // POLYLINE VERTEX flags: 128 without 64 marks a polyface's face record
};
Q_DECLARE_TYPEINFO(TLwpVer, Q_PRIMITIVE_TYPE);

// LWPOLYLINE and POLYLINE headers; their vertices sit in the matching vertex array.
struct TLwpBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint code210 = kExtrusionUp;
  double code38 = 0;
  std::int32_t ihand = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code70 = 0;
  std::int16_t code71 = 0;
  std::int16_t code72 = 0;
  std::int16_t code73 = 0;
  std::int16_t code74 = 0;
  std::int16_t code60 = 0;
  double width = 0;  // constant width (LWPOLYLINE 43, POLYLINE 40)
  // Default end width of every segment (POLYLINE 41; for an LWPOLYLINE its
  // constant width again), and the start and end widths (groups 40, 41) of
  // the segment from each vertex, in vertex order: empty while every segment
  // runs from `width` to `endWidth`.
  double endWidth = 0;
  QList<std::array<double, 2>> vertexWidths;
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
  // A polyface's faces (POLYLINE flag 64, and MESH): each its corner count,
  // then its corners as 1-based numbers of the vertices that are no face
  // records; a negative number hides the edge from that corner to the next.
  QList<std::int32_t> faces;
};
Q_DECLARE_TYPEINFO(TLwpBlk, Q_RELOCATABLE_TYPE);

struct TFaceBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  std::array<TAcadPoint, 4> pt{};
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code70 = 0;
  std::int16_t count = 3;
  std::int16_t code60 = 0;
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
};
Q_DECLARE_TYPEINFO(TFaceBlk, Q_RELOCATABLE_TYPE);

struct TEllipseBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint center;
  TAcadPoint endpoint;
  TAcadPoint code210 = kExtrusionUp;
  double henpei = 0;
  double kaisi = 0;
  double owari = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code60 = 0;
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
};
Q_DECLARE_TYPEINFO(TEllipseBlk, Q_RELOCATABLE_TYPE);

struct TSolidBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint p1;
  TAcadPoint p2;
  TAcadPoint p3;
  TAcadPoint p4;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
};
Q_DECLARE_TYPEINFO(TSolidBlk, Q_RELOCATABLE_TYPE);

struct TLeaderBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint p1;
  TAcadPoint p2;
  TAcadPoint p3;
  double code41 = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code76 = 0;
  std::int16_t code60 = 0;
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
};
Q_DECLARE_TYPEINFO(TLeaderBlk, Q_RELOCATABLE_TYPE);

struct TDimensionBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  QString dimblkName;
  TAcadPoint p0;
  TAcadPoint p1;
  TAcadPoint p2;
  TAcadPoint p3;
  TAcadPoint p4;
  TAcadPoint P5;
  TAcadPoint P6;
  TAcadPoint code210 = kExtrusionUp;
  double code40 = 0;
  double code50 = 0;
  double code51 = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t dimtype = 0;
  std::int16_t code60 = 0;
};
Q_DECLARE_TYPEINFO(TDimensionBlk, Q_RELOCATABLE_TYPE);

struct TSplineBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  DynArray<TAcadPoint> code10Ary;
  DynArray<double> code40Ary;
  DynArray<double> code41Ary;
  DynArray<TAcadPoint> code11Ary;  // fit points: what a spline given without control points is drawn through
  std::int16_t color = kColorByLayer;
  std::int16_t code70 = 0;  // bit value 8: planar
  std::int16_t code71 = 0;
  std::int16_t code72 = 0;
  std::int16_t code73 = 0;
  std::int16_t code74 = 0;
  std::int16_t code60 = 0;
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
};
Q_DECLARE_TYPEINFO(TSplineBlk, Q_RELOCATABLE_TYPE);

// One line family of a hatch pattern (HATCH groups 53, 43-46, 79, 49), in the
// hatch's plane and already turned and scaled by the hatch as the file gives
// it: lines through base + k·offset for every whole k, running along
// `direction`, dashed from there on. A dash is a length in lengths of
// `direction`: positive drawn, negative a gap, zero a dot; none: solid.
struct THatchPatternLine {
  TAcadPoint base;
  TAcadPoint direction{1, 0, 0};
  TAcadPoint offset;
  QList<double> dashes;
};
Q_DECLARE_TYPEINFO(THatchPatternLine, Q_RELOCATABLE_TYPE);

// HATCH: its boundary loops as vertices with bulges (edges of arcs, ellipses
// and splines already turned into such vertices), in the hatch's own plane.
struct THatchBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  QList<QList<TLwpVer>> loops;
  TAcadPoint code210 = kExtrusionUp;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
  bool solid = false;  // group 70 = 1: filled
  QList<THatchPatternLine> pattern;  // a pattern hatch's line families, in file order
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
};
Q_DECLARE_TYPEINFO(THatchBlk, Q_RELOCATABLE_TYPE);

struct TPointBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TAcadPoint pt;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
  // Added for true colour and linetypes in drawing units.
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48, times the scales of the references that placed it
};
Q_DECLARE_TYPEINFO(TPointBlk, Q_RELOCATABLE_TYPE);

// A filled area made by preparation (solids, traces, filled hatches, wide
// polylines): closed rings in world coordinates. `winding` fills by the
// non-zero rule (bands whose pieces overlap), otherwise odd-even (holes).
// A band narrower than `minimumWidth` on screen is left to its centre lines.
struct TFillBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  TRings rings;
  double minimumWidth = 0;
  TColor PenColor = 0;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t layindex = 0;
  std::int16_t code60 = 0;
  TPenStyle PenStyle = TPenStyle::Solid;
  bool winding = false;
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
};
Q_DECLARE_TYPEINFO(TFillBlk, Q_RELOCATABLE_TYPE);

// An entity known only by the graphics it carries for programs that do not
// know it (ACAD_PROXY_ENTITY and other applications' kinds): the bytes of its
// proxy graphics (groups 92 or 160, then 310), broken down by preparation.
struct TProxyBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  QByteArray graphics;
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
};
Q_DECLARE_TYPEINFO(TProxyBlk, Q_RELOCATABLE_TYPE);
// One entry of the LTYPE table: its pattern in drawing units, dashes
// positive, gaps negative, dots zero (groups 49), and their total (group 40).
struct TLinetype {
  QString name;  // upper-cased
  QList<double> elements;
  double length = 0;
};
Q_DECLARE_TYPEINFO(TLinetype, Q_RELOCATABLE_TYPE);

// MLINE: its vertices (11) with the direction of the segment from each (12)
// and the miter there (13); each element's parameters at a vertex (41), the
// first the distance along the miter to the element's line. Drawn by its style.
struct TMlineVertex {
  TAcadPoint point;
  TAcadPoint direction;
  TAcadPoint miter;
  QList<QList<double>> params;  // one list per element
};
struct TMlineBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  QString styleName;    // group 2
  QString styleHandle;  // group 340
  QList<TMlineVertex> vertices;
  double scale = 1;
  std::int16_t justification = 0;  // 0 top, 1 zero, 2 bottom
  std::int16_t code71 = 0;         // bit value 2: closed
  std::int16_t color = kColorByLayer;
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
  std::int32_t trueColor = -1;  // group 420 (0xRRGGBB); -1: none, the colour number holds
  double ltScale = 1;           // group 48
};
Q_DECLARE_TYPEINFO(TMlineBlk, Q_RELOCATABLE_TYPE);
// MLINESTYLE (OBJECTS): its elements' offsets (49), colours (62) and
// linetypes (6), and the caps and miters its flags (70) ask for.
struct TMlineElement {
  double offset = 0;
  std::int16_t color = kColorByLayer;
  SharedName ltype = SharedName::byLayer();
};
struct TMlineStyle {
  QString name;
  QString handle;
  std::int16_t code70 = 0;
  QList<TMlineElement> elements;
};
Q_DECLARE_TYPEINFO(TMlineStyle, Q_RELOCATABLE_TYPE);
// MULTILEADER, from its context data: leader lines (each from its arrow tip
// through its vertices to its leader's landing point), each leader's dogleg,
// the arrowheads' size and the content, an MTEXT or a block reference.
struct TMleaderBlk {
  SharedName bname;
  SharedName layer = SharedName::layerZero();
  SharedName ltype = SharedName::byLayer();
  QList<QList<TAcadPoint>> lines;
  QList<std::array<TAcadPoint, 2>> doglegs;
  bool hasDogleg = true;  // group 291
  double arrowSize = 0;
  bool hasText = false;
  QString text;
  TAcadPoint textPoint;
  TAcadPoint textDirection{1, 0, 0};
  double textHeight = 0;
  double textWidth = 0;
  std::int16_t textAttachment = 1;  // MTEXT attachment, 1 top left ... 9 bottom right
  bool hasBlock = false;
  QString blockHandle;  // group 341 of the context: the block's BLOCK_RECORD
  TAcadPoint blockPoint;
  TAcadPoint blockScale{1, 1, 1};
  double blockRotation = 0;  // radians
  std::int16_t lineType = 1;  // 0 none, 1 straight, 2 spline
  std::int16_t color = kColorByLayer;
  std::int16_t lineColor = kColorByBlock;  // of the leader lines: BYBLOCK follows the multileader
  std::int16_t code67 = 0;
  std::int16_t code60 = 0;
};
Q_DECLARE_TYPEINFO(TMleaderBlk, Q_RELOCATABLE_TYPE);
// The one drawing held in memory. Arrays prefixed Blk hold entities read inside
// block definitions (tied to their block by bname); Ent those of ENTITIES.
struct DrawingModel {
  DynArray<TLayer> LayerAry;
  DynArray<TViewTbl> ViewAry;
  DynArray<TBlockBlk> BlockAry;

  DynArray<TAcadLineBlk> BlkLineAry;
  DynArray<TCircleBlk> BlkCircleAry;
  DynArray<TArcBlk> BlkArcAry;
  DynArray<TTextBlk> BlkTextAry;
  DynArray<TSolidBlk> BlkSolidAry;
  DynArray<TLwpBlk> BlkLwpAry;
  DynArray<TLwpVer> BlkLwpVerAry;
  DynArray<TEllipseBlk> BlkEllipseAry;
  DynArray<TSplineBlk> BlkSplineAry;
  DynArray<TFaceBlk> BlkFaceAry;
  DynArray<TLeaderBlk> BlkLeaderAry;
  DynArray<THatchBlk> BlkHatchAry;
  DynArray<TPointBlk> BlkPointAry;
  DynArray<TFillBlk> BlkFillAry;  // made by preparation from wide polylines

  DynArray<TAcadLineBlk> EntLineAry;
  DynArray<TCircleBlk> EntCircleAry;
  DynArray<TArcBlk> EntArcAry;
  DynArray<TTextBlk> EntTextAry;
  DynArray<TSolidBlk> EntSolidAry;
  DynArray<TEllipseBlk> EntEllipseAry;
  DynArray<TLwpBlk> EntLwpAry;
  DynArray<TLwpVer> EntLwpVerAry;
  DynArray<TInsertBlk> EntInsertAry;

  DynArray<TSplineBlk> EntSplineAry;
  DynArray<TFaceBlk> FaceAry;
  DynArray<TLeaderBlk> LeaderAry;
  DynArray<TDimensionBlk> DimensionAry;
  DynArray<THatchBlk> EntHatchAry;
  DynArray<TPointBlk> EntPointAry;
  DynArray<TFillBlk> EntFillAry;  // made by preparation

  DynArray<TInsertBlk> BlkInsertAry;

  DynArray<TXlineBlk> EntXlineAry;  // XLINE and RAY, drawn across the extents

  QString DwgCodePage;  // $DWGCODEPAGE, empty when the drawing has none
  int InsUnits = 0;     // $INSUNITS: 0 unitless, 1 inch, 4 mm, 5 cm, 6 m, ...

  // Changes whenever preparation changes the figures, and differs between
  // any two preparations in the process: what is kept about the figures
  // elsewhere (the renderer's box index) knows by it whether it is still theirs.
  quint64 figuresStamp = 0;

  // Proxy graphics of blocks and of ENTITIES, until preparation breaks them down.
  DynArray<TProxyBlk> BlkProxyAry;
  DynArray<TProxyBlk> EntProxyAry;
  DynArray<TLinetype> LtypeAry;  // the LTYPE table in file order
  double LtScale = 1;            // $LTSCALE
  // MLINEs and MULTILEADERs of blocks (bname set) and of ENTITIES, broken
  // down before the expansion; the MLINE styles of OBJECTS.
  DynArray<TMlineBlk> MlineAry;
  DynArray<TMleaderBlk> MleaderAry;
  DynArray<TMlineStyle> MlineStyleAry;
};

// Gives the model's figures a stamp no preparation has had before.
void StampNewFigures(DrawingModel& model);

// Empties every array and the header value, releasing their memory.
void ClearDrawingModel(DrawingModel& model);
