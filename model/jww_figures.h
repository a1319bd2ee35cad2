#pragma once

#include "model/drawing_model.h"
#include "model/jww_archive.h"
#include "model/jww_pens.h"

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Reads the figure list and the block definitions of a Jw_cad drawing, object
// by object as CArchive wrote them (each tagged with its class, new classes
// named once), into the model's arrays. A JwwStop leaves every record read
// before it in place; finish() then completes what was read.
class JwwFigureReader {
public:
  JwwFigureReader(JwwArchive& archive, const JwwHeader& header, DrawingModel& model);

  void readFigureList();
  // The block definitions after the figure list (none in a file that ends there).
  void readBlockDefinitions();
  // Names each reference's block and lists the layers that hold figures.
  void finish();

  // Nesting of block definitions deeper than any drawing has stops reading.
  static constexpr int kMaxBlockDepth = 64;

private:
  enum class FigureClass { Line, Round, Point, Text, Solid, Dimension, BlockReference, BlockDefinition };

  // What every figure starts with.
  struct Base {
    int lineType = 1;
    int pen = 1;
    int layer = 0;  // group * 16 + layer
  };
  // Where a figure's records go: the drawing, or a block definition.
  struct Place {
    bool inBlock = false;
    SharedName blockName;
    qsizetype blockIndex = -1;
  };
  struct PendingReference {
    qsizetype blockIndex = -1;  // -1: a reference of the drawing itself
    qsizetype index = 0;
    std::uint32_t number = 0;
  };

  // The next object's class; false for a null object or one read before.
  bool readTag(FigureClass& figureClass);
  void readFigure(const Place& place, int depth);
  Base readBase();
  void readLine(const Place& place, const Base& base);
  void readRound(const Place& place, const Base& base);
  void readPoint(const Place& place, const Base& base);
  void readText(const Place& place, const Base& base);
  void readSolid(const Place& place, const Base& base);
  void readDimension(const Place& place, const Base& base);
  void readBlockReference(const Place& place, const Base& base);
  void readBlockDefinition(const Base& base, int depth);
  int timeSize();

  template <class Record>
  Record& append(DynArray<Record>& entities, DynArray<Record>& blocks, const Place& place, const Base& base);
  void addEllipse(const Place& place, const Base& base, const double (&v)[7], bool full);
  void addCircleSolid(const Place& place, const Base& base, const double (&v)[8], std::int16_t colour);
  QString blockNameFor(std::uint32_t number, const QString& stored);

  JwwArchive& a_;
  const JwwHeader& header_;
  DrawingModel& model_;
  JwwPens pens_;
  std::array<SharedName, 256> layerNames_;
  std::array<bool, 256> layerUsed_{};
  // The archive's map: a class per class slot, kNoClass for an object.
  std::vector<int> map_;
  std::vector<FigureClass> classes_;
  std::vector<PendingReference> references_;
  QHash<std::uint32_t, QString> blockNames_;
  int timeSize_ = 0;
};
