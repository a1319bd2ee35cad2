#pragma once

#include "model/drawing_model.h"
#include "platform/pen_style.h"

#include <QHash>

// AutoCAD Color Index to screen colour (0x00BBGGRR); uses |n|, and every
// number outside 1..254 (BYBLOCK, BYLAYER, 7, 255, ...) gives white.
TColor AciToColor(int colourNumber);
TColor InvertColor(TColor colour);
// A true colour as group 420 holds it (0xRRGGBB) to a screen colour.
TColor TrueColourToColor(std::int32_t rgb);

// The cosmetic pen style that stands for a linetype name.
TPenStyle LinetypeToPenStyle(const QString& linetype);
// BYLAYER (or no name) takes the layer's linetype first.
TPenStyle EntityPenStyle(const DrawingModel& model, const QString& linetype, const QString& layer);

// Fills PenColor, PenStyle and layindex of the entity lines, arcs and circles,
// and PenColor and layindex of the entity texts.
void ResolvePens(DrawingModel& model);

int LayerIndexOf(const DrawingModel& model, const QString& layer);

// The layers by name, for passes that look up every record's layer: the same
// answers as LayerIndexOf and LayerVisibleByName, from a table made once.
class LayerLookup {
public:
  explicit LayerLookup(const DrawingModel& model);
  int indexOf(const QString& layer) const {
    // Layer names of a read drawing share their text, so the same name is
    // most often the very same characters as the last one asked for.
    if (layer.constData() == lastName_ && layer.size() == lastSize_) return lastIndex_;
    lastName_ = layer.constData();
    lastSize_ = layer.size();
    lastIndex_ = indexes_.value(layer, -1);
    return lastIndex_;
  }
  bool visible(const QString& layer) const;
  // The pen style of a record's linetype on its layer (BYLAYER resolved).
  TPenStyle penStyle(const QString& linetype, int layerIndex);
  // The index in LtypeAry of the pattern the linetype draws with (BYLAYER
  // resolved), -1 when it has none: it is then drawn with its pen style.
  int patternIndex(const QString& linetype, int layerIndex);

private:
  const DrawingModel& model_;
  QHash<QString, int> indexes_;
  mutable const QChar* lastName_ = nullptr;
  mutable qsizetype lastSize_ = -1;
  mutable int lastIndex_ = -1;
  QList<TPenStyle> layerStyles_;
  QString lastLinetype_;
  TPenStyle lastStyle_ = TPenStyle::Solid;
  bool hasLast_ = false;
  QHash<QString, int> patterns_;
  QList<int> layerPatterns_;
  QString lastPatternName_;
  int lastPattern_ = -1;
  bool hasLastPattern_ = false;
};
bool LayerVisibleAt(const DrawingModel& model, int index);
bool LayerVisibleByName(const DrawingModel& model, const QString& layer);
void SetLayerVisible(DrawingModel& model, const QString& layer, bool visible);

// How entity colours are drawn: as they are, all in the background's opposite,
// or each inverted.
enum class ColourMode { Colour = 0, Monochrome = 1, Inverted = 2 };
TColor EntityDrawColor(TColor penColor, TColor background, int colourMode);

double ChannelToLinear(int channel);
double RelativeLuminance(TColor colour);
// The palette colour that stands out most on the given background.
TColor ContrastColor(TColor background);

// The pens of one line, arc or circle record.
// A true colour comes before the colour number.
template <class Record>
TColor RecordColour(const Record& r) {
  if constexpr (requires { r.trueColor; }) {
    if (r.trueColor >= 0) return TrueColourToColor(r.trueColor);
  }
  return AciToColor(r.color);
}

template <class Record>
void ResolveRecordPens(Record& r, LayerLookup& layers) {
  r.PenColor = RecordColour(r);
  const int index = layers.indexOf(r.layer);
  r.layindex = static_cast<std::int16_t>(index);
  r.PenStyle = layers.penStyle(r.ltype, index);
  if constexpr (requires { r.ltIndex; }) {
    // A linetype with a pattern is drawn in dashes of solid pen.
    r.ltIndex = static_cast<std::int16_t>(layers.patternIndex(r.ltype, index));
    if (r.ltIndex >= 0) r.PenStyle = TPenStyle::Solid;
  }
}

inline void ResolveTextPens(TTextBlk& text, const LayerLookup& layers) {
  text.PenColor = RecordColour(text);
  text.layindex = static_cast<std::int16_t>(layers.indexOf(text.layer));
}
