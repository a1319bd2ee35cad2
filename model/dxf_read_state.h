#pragma once

#include "model/drawing_model.h"
#include "model/dxf_kinds_reading.h"
#include "model/dxf_numbers.h"
#include "model/spline_curve.h"
#include "platform/code_page.h"

#include <QHash>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

// A value that does not convert to its field's type; stops the read.
struct DxfConversionError : std::runtime_error {
  DxfConversionError() : std::runtime_error("DXF value does not convert") {}
};

// One group-code/value pair, trimmed; `code` is -999 when the code line is not
// an integer, which matches nothing.
struct DxfPair {
  int code = 0;
  std::string_view codeText;
  std::string_view value;

  bool is(int wantedCode, std::string_view wantedValue) const {
    return code == wantedCode && value == wantedValue;
  }
};

inline constexpr int kNoCode = -999;

enum class EntityKind {
  None,
  Line,
  Circle,
  Arc,
  LwPolyline,
  Polyline,
  Text,
  Insert,
  Ellipse,
  Solid,
  Face,
  Leader,
  Spline,
  Dimension,
  Hatch,
  Point,
  Xline,  // XLINE and RAY
  Proxy,  // any other kind: only its proxy graphics are kept
  Mesh,         // read as a polyface
  Mline,
  Multileader,
  Picture,  // a reference through a picture block: ACAD_TABLE, a dimension in a block
};

// Where a HATCH's pairs stand: its boundary paths are read edge by edge.
struct HatchReading {
  bool inPaths = false;     // after group 91
  bool afterPaths = false;  // after group 75: pattern and seed points follow
  bool polylinePath = false;
  int edgeType = 0;  // 1 line, 2 arc, 3 ellipse, 4 spline; 0 none open
  TAcadPoint p10;
  TAcadPoint p11;
  long double radius = 0;  // arc radius, or the ellipse's minor-to-major ratio
  long double start = 0;
  long double end = 360;
  bool counterClockwise = true;
  QList<TAcadPoint> controlPoints;
  // A spline edge's degree (94), knots (40), weights (42) and fit points (11/21).
  int degree = 3;
  QList<double> knots;
  QList<double> weights;
  QList<TAcadPoint> fitPoints;
};

// Where an MTEXT's column groups stand: in its embedded object, or in the
// key/value pairs of its extended data (column info and defined height).
struct MtextFrameReading {
  bool inColumnInfo = false;
  bool inDefinedHeight = false;
  int key = 0;  // the extended-data key whose value comes next; 0 none
  int heightsLeft = 0;
  bool dynamic = false;
};

// Working state of one read: the flags of the section structure, the open
// entity and the conversions of values into field types.
class DxfReadState {
public:
  DxfReadState(DrawingModel& model, TextEncoding encoding) : model(model), encoding_(encoding) {}

  DrawingModel& model;
  QString version;

  // Section structure.
  bool inHeader = false;
  bool afterAcadVer = false;
  bool afterDwgCodePage = false;
  bool afterInsUnits = false;
  bool inTable = false;
  bool inLayerTable = false;
  bool inLayerEntry = false;
  bool inViewTable = false;
  bool inViewEntry = false;
  bool inBlocks = false;
  bool inBlockHeader = false;
  bool inBlockBody = false;
  bool inEntities = false;
  QString lastBlockName;  // not cleared between blocks

  // The entity being read.
  EntityKind openKind = EntityKind::None;
  bool openInBlock = false;
  std::size_t openIndex = 0;
  void* openRecord = nullptr;  // the open record itself, while it is open
  bool vertexRun = false;  // POLYLINE vertices follow
  bool vertexRunInBlock = false;
  std::int32_t vertexRunHandle = 0;
  // Widths (40, 41) of the POLYLINE vertex being read, kept until its point
  // (group 10) makes the vertex.
  struct VertexWidths {
    bool hasPoint = false;
    double start = 0;
    double end = 0;
  } vertexWidths;
  int leaderVertexIndex = -1;
  bool inEmbeddedObject = false;  // an MTEXT's trailing embedded object
  HatchReading hatch;
  SplineChordBudget hatchSplineChords;  // what the hatches' spline edges may still make
  MtextFrameReading mtextFrame;
  bool attdefTag = false;  // the open text is an ATTDEF, shown by its tag
  // Bytes of proxy graphics still to come in the 310 groups that follow a
  // group 92 or 160; 0 when none are being read.
  qsizetype proxyBytesLeft = 0;
  bool proxyPastEntityGroups = false;  // a subclass other than AcDbEntity began
  // The LTYPE table and $LTSCALE.
  bool inLtypeTable = false;
  bool inLtypeEntry = false;
  bool afterLtScale = false;
  KindsReading kinds;  // polyface faces, MESH, MLINE, MULTILEADER, pictures, OBJECTS

  // Conversions; each throws DxfConversionError when the value does not convert.
  std::int16_t toInt16(std::string_view value) const;
  long double toReal80(std::string_view value) const {
    const std::optional<long double> number = ParseDxfReal(value);
    if (!number) throw DxfConversionError();
    return *number;
  }
  // The finiteness rule holds for the value as stored: 1e400 fits 80 bits but
  // would become infinity in a 64-bit field.
  double toReal64(std::string_view value) const {
    const auto narrowed = static_cast<double>(toReal80(value));
    if (!std::isfinite(narrowed)) throw DxfConversionError();
    return narrowed;
  }
  QString toText(std::string_view value) const { return DecodeText(value, encoding_); }
  // Names repeat all over a drawing: decode each once and share the text.
  const SharedName& toName(std::string_view value);
  const SharedName& toUpperName(std::string_view value);
  // The name of the block being read as its records name it: made once
  // for the block, not once for each of its records.
  const SharedName& blockName(const QString& name) {
    if (!(blockName_ == name)) blockName_ = SharedName(name);
    return blockName_;
  }

  // LayerColorOf, with a memory of where names were found.
  std::int16_t layerColor(const QString& layerName);
  // The layer's true colour (group 420), -1 when it has none; the layer
  // must have been listed (layerColor) before.
  std::int32_t layerTrueColor(const QString& layerName);
  // Call when a layer's name changes.
  void layerNamesChanged() { layerIndexValid_ = false; }

private:
  struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using NameTable = std::unordered_map<std::string, SharedName, BytesHash, std::equal_to<>>;

  const SharedName& intern(NameTable& table, std::string_view value, bool upper);
  void rebuildLayerIndex();

  TextEncoding encoding_;
  NameTable names_;
  NameTable upperNames_;
  SharedName blockName_;
  QHash<QString, qsizetype> layerIndex_;
  bool layerIndexValid_ = false;
};
