/*
 * Turns palette numbers, true colours and linetype names into the TColor and pen style a figure is
 * drawn with, and picks colours that stand out from a background. The free functions search the
 * model's layer array on each call, while LayerLookup prepares the answers per layer and serves
 * ResolvePens for whole arrays of figures. Its tables are filled in the constructor, so a change
 * to layer names or linetypes needs a new lookup. A layer index of -1 stands for an unknown layer,
 * which counts as visible and lends no linetype.
 */
#include "render/colours.h"

#include "render/linetype_dashes.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The palette as red-green-blue, index = colour number.
constexpr std::array<std::uint32_t, 256> kAciRgb = {
    0xFFFFFF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xCC0000, 0xCC6666, 0x990000, 0x994C4C,
    0x7F0000, 0x7F3F3F, 0x4C0000, 0x4C2626, 0xFF3F00, 0xFF9F7F, 0xCC3300, 0xCC7F66,
    0x992600, 0x995F4C, 0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0xFF7F00, 0xFFBF7F,
    0xCC6600, 0xCC9966, 0x994C00, 0x99724C, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926,
    0xFFBF00, 0xFFDF7F, 0xCC9900, 0xCCB266, 0x997200, 0x99854C, 0x7F5F00, 0x7F6F3F,
    0x4C3900, 0x4C4226, 0xFFFF00, 0xFFFF7F, 0xCCCC00, 0xCCCC66, 0x999900, 0x99994C,
    0x7F7F00, 0x7F7F3F, 0x4C4C00, 0x4C4C26, 0xBFFF00, 0xDFFF7F, 0x99CC00, 0xB2CC66,
    0x729900, 0x85994C, 0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x7FFF00, 0xBFFF7F,
    0x66CC00, 0x99CC66, 0x4C9900, 0x72994C, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26,
    0x3FFF00, 0x9FFF7F, 0x33CC00, 0x7FCC66, 0x269900, 0x5F994C, 0x1F7F00, 0x4F7F3F,
    0x134C00, 0x2F4C26, 0x00FF00, 0x7FFF7F, 0x00CC00, 0x66CC66, 0x009900, 0x4C994C,
    0x007F00, 0x3F7F3F, 0x004C00, 0x264C26, 0x00FF3F, 0x7FFF9F, 0x00CC33, 0x66CC7F,
    0x009926, 0x4C995F, 0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x00FF7F, 0x7FFFBF,
    0x00CC66, 0x66CC99, 0x00994C, 0x4C9972, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39,
    0x00FFBF, 0x7FFFDF, 0x00CC99, 0x66CCB2, 0x009972, 0x4C9985, 0x007F5F, 0x3F7F6F,
    0x004C39, 0x264C42, 0x00FFFF, 0x7FFFFF, 0x00CCCC, 0x66CCCC, 0x009999, 0x4C9999,
    0x007F7F, 0x3F7F7F, 0x004C4C, 0x264C4C, 0x00BFFF, 0x7FDFFF, 0x0099CC, 0x66B2CC,
    0x007299, 0x4C8599, 0x005F7F, 0x3F6F7F, 0x00394C, 0x26424C, 0x007FFF, 0x7FBFFF,
    0x0066CC, 0x6699CC, 0x004C99, 0x4C7299, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26394C,
    0x003FFF, 0x7F9FFF, 0x0033CC, 0x667FCC, 0x002699, 0x4C5F99, 0x001F7F, 0x3F4F7F,
    0x00134C, 0x262F4C, 0x0000FF, 0x7F7FFF, 0x0000CC, 0x6666CC, 0x000099, 0x4C4C99,
    0x00007F, 0x3F3F7F, 0x00004C, 0x26264C, 0x3F00FF, 0x9F7FFF, 0x3300CC, 0x7F66CC,
    0x260099, 0x5F4C99, 0x1F007F, 0x4F3F7F, 0x13004C, 0x2F264C, 0x7F00FF, 0xBF7FFF,
    0x6600CC, 0x9966CC, 0x4C0099, 0x724C99, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39264C,
    0xBF00FF, 0xDF7FFF, 0x9900CC, 0xB266CC, 0x720099, 0x854C99, 0x5F007F, 0x6F3F7F,
    0x39004C, 0x42264C, 0xFF00FF, 0xFF7FFF, 0xCC00CC, 0xCC66CC, 0x990099, 0x994C99,
    0x7F007F, 0x7F3F7F, 0x4C004C, 0x4C264C, 0xFF00BF, 0xFF7FDF, 0xCC0099, 0xCC66B2,
    0x990072, 0x994C85, 0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0xFF007F, 0xFF7FBF,
    0xCC0066, 0xCC6699, 0x99004C, 0x994C72, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639,
    0xFF003F, 0xFF7F9F, 0xCC0033, 0xCC667F, 0x990026, 0x994C5F, 0x7F001F, 0x7F3F4F,
    0x4C0013, 0x4C262F, 0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0xFFFFFF,
};

constexpr TColor kWhite = 0xFFFFFF;

// Swaps the red and blue bytes, since TColor keeps red in its low byte: palette entry 20,
// 0xFF3F00, becomes 0x003FFF.
TColor RgbToColor(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

bool StartsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (text.startsWith(QLatin1String(prefix))) return true;
  }
  return false;
}

}  // namespace

TColor AciToColor(int colourNumber) {
  const int n = std::abs(colourNumber);
  // The sign is ignored, so -20 gives the colour of 20. Numbers 0, 7 and those from 255 up give
  // white without reading the table, which also keeps the index below within its bounds.
  if (n < 1 || n > 254 || n == 7) return kWhite;
  return RgbToColor(kAciRgb[static_cast<std::size_t>(n)]);
}

// The mask drops a high byte that would otherwise upset the subtraction; 0x0000FF gives 0xFFFF00.
TColor InvertColor(TColor colour) { return 0xFFFFFF - (colour & 0xFFFFFF); }

TColor TrueColourToColor(std::int32_t rgb) { return RgbToColor(static_cast<std::uint32_t>(rgb) & 0xFFFFFF); }

TPenStyle LinetypeToPenStyle(const QString& linetype) {
  const QString name = linetype.toUpper();
  if (StartsWithAny(name, {"CON"})) return TPenStyle::Solid;
  // Only the start of a name counts, so HIDDEN2 is treated like HIDDEN. The fifth letter parts
  // DASHED, drawn as Dot, from DASHDOT, drawn as DashDot; a bare DASH matches neither and ends as
  // Solid.
  if (StartsWithAny(name, {"HID", "DASHE"})) return TPenStyle::Dot;
  if (StartsWithAny(name, {"CEN", "BOR", "DASHD"})) return TPenStyle::DashDot;
  // DIVIDE is the common dash-dot-dot linetype; DEV is kept for the old name.
  if (StartsWithAny(name, {"DIV", "DEV", "PHA"})) return TPenStyle::DashDotDot;
  if (StartsWithAny(name, {"DOT"})) return TPenStyle::Dot;
  return TPenStyle::Solid;
}

namespace {

// BYLAYER or no name takes the linetype of the layer at layerIndex, if any.
TPenStyle PenStyleOnLayer(const DrawingModel& model, const QString& linetype, int layerIndex) {
  const bool byLayer = linetype.isEmpty() || linetype == kByLayer;
  // Without a known layer an empty name goes on to LinetypeToPenStyle and comes back Solid. Only
  // negative indexes are caught here, so the index must come from a search of this same model.
  if (byLayer && layerIndex >= 0) return LinetypeToPenStyle(model.LayerAry[layerIndex].ltype);
  return LinetypeToPenStyle(linetype);
}

}  // namespace

TPenStyle EntityPenStyle(const DrawingModel& model, const QString& linetype, const QString& layer) {
  return PenStyleOnLayer(model, linetype, LayerIndexOf(model, layer));
}

int LayerIndexOf(const DrawingModel& model, const QString& layer) {
  for (qsizetype i = 0; i < model.LayerAry.size(); ++i) {
    // The comparison is case-sensitive and the first of equal names wins, the same rule
    // LayerLookup keeps in its own table.
    if (model.LayerAry[i].Name == layer) return static_cast<int>(i);
  }
  return -1;
}

bool LayerVisibleAt(const DrawingModel& model, int index) {
  if (index < 0 || index >= model.LayerAry.size()) return true;
  return model.LayerAry[index].visible;
}

bool LayerVisibleByName(const DrawingModel& model, const QString& layer) {
  return LayerVisibleAt(model, LayerIndexOf(model, layer));
}

void SetLayerVisible(DrawingModel& model, const QString& layer, bool visible) {
  // With repeated names only the first entry changes, which is also the one LayerVisibleByName
  // reads. An unknown name changes nothing.
  const int index = LayerIndexOf(model, layer);
  if (index >= 0) model.LayerAry[index].visible = visible;
}

LayerLookup::LayerLookup(const DrawingModel& model) : model_(model) {
  // The first entry of a name wins; an index must fit a record's field.
  for (qsizetype i = 0; i < model.LtypeAry.size() && i < 32767; ++i) {
    const TLinetype& linetype = model.LtypeAry[i];
    // A linetype that cannot be drawn is stored as -1 rather than left out, so a later one of the
    // same name does not take its place. Lookups pass an upper-case name, so they rely on the
    // names here being upper case too.
    if (!patterns_.contains(linetype.name)) patterns_.insert(linetype.name, PatternIsDrawable(linetype) ? int(i) : -1);
  }
  // Must follow the loop above, because layerPatterns_ is filled from patterns_.
  for (qsizetype i = 0; i < model.LayerAry.size(); ++i) {
    const TLayer& layer = model.LayerAry[i];
    if (!indexes_.contains(layer.Name)) indexes_.insert(layer.Name, static_cast<int>(i));
    // Pushed for repeated layer names as well, so that positions here stay equal to those in
    // LayerAry.
    layerStyles_.push_back(LinetypeToPenStyle(layer.ltype));
    layerPatterns_.push_back(patterns_.value(layer.ltype.toUpper(), -1));
  }
}

bool LayerLookup::visible(const QString& layer) const {
  return LayerVisibleAt(model_, indexOf(layer));
}

TPenStyle LayerLookup::penStyle(const QString& linetype, int layerIndex) {
  const bool byLayer = linetype.isEmpty() || linetype == kByLayer;
  if (byLayer && layerIndex >= 0) return layerStyles_[layerIndex];
  // Remembers just the last name, which pays off when neighbouring records share a linetype.
  // hasLast_ is needed because an empty name could equal the initial lastLinetype_ before a style
  // was worked out. The cache is written without a lock, so threads must not share one lookup.
  if (!hasLast_ || linetype != lastLinetype_) {
    lastLinetype_ = linetype;
    lastStyle_ = LinetypeToPenStyle(linetype);
    hasLast_ = true;
  }
  return lastStyle_;
}

int LayerLookup::patternIndex(const QString& linetype, int layerIndex) {
  if (patterns_.isEmpty()) return -1;
  const bool byLayer = linetype.isEmpty() || linetype == kByLayer;
  if (byLayer && layerIndex >= 0) return layerPatterns_[layerIndex];
  // Kept apart from the cache in penStyle, since either method may be called without the other. A
  // name with no drawable pattern is remembered too, as -1.
  if (!hasLastPattern_ || linetype != lastPatternName_) {
    lastPatternName_ = linetype;
    lastPattern_ = patterns_.value(linetype.toUpper(), -1);
    hasLastPattern_ = true;
  }
  return lastPattern_;
}

void ResolvePens(DrawingModel& model) {
  // One lookup serves all five arrays, so the layer tables are built once per call.
  LayerLookup layers(model);
  for (TAcadLineBlk& line : model.EntLineAry) ResolveRecordPens(line, layers);
  for (TArcBlk& arc : model.EntArcAry) ResolveRecordPens(arc, layers);
  for (TCircleBlk& circle : model.EntCircleAry) ResolveRecordPens(circle, layers);
  for (TFillBlk& fill : model.EntFillAry) ResolveRecordPens(fill, layers);
  for (TTextBlk& text : model.EntTextAry) ResolveTextPens(text, layers);
}

TColor EntityDrawColor(TColor penColor, TColor background, int colourMode) {
  switch (colourMode) {
    case static_cast<int>(ColourMode::Monochrome): return InvertColor(background);
    case static_cast<int>(ColourMode::Inverted): return InvertColor(penColor);
    // A pen that would vanish is turned over: white on white becomes 0. The match is exact, so a
    // merely similar colour stays as it is.
    default: return penColor == background ? InvertColor(background) : penColor;
  }
}

double ChannelToLinear(int channel) {
  const double x = static_cast<double>(channel) / 255;
  // The sRGB curve, linear near black: channel 10 (0.0392) is still divided by 12.92, channel 11
  // (0.0431) takes the power.
  if (x > 0.03928) return std::pow((x + 0.055) / 1.055, 2.4);
  return x / 12.92;
}

double RelativeLuminance(TColor colour) {
  const int red = static_cast<int>(colour & 0xFF);
  const int green = static_cast<int>((colour >> 8) & 0xFF);
  const int blue = static_cast<int>((colour >> 16) & 0xFF);
  // The weights add up to 1, so results run from 0 for black to 1 for white.
  return 0.2126 * ChannelToLinear(red) + 0.7152 * ChannelToLinear(green) + 0.0722 * ChannelToLinear(blue);
}

TColor ContrastColor(TColor background) {
  const double luminance = RelativeLuminance(background);
  double best = 0;
  TColor result = 0;
  for (int n = 0; n <= 256; ++n) {
    const TColor candidate = AciToColor(n);
    const double difference = std::fabs(luminance - RelativeLuminance(candidate));
    // The farthest luminance is at one end of the palette, so the result is either white or its
    // darkest entry. The table holds no black: a white background gives number 178, 0x4C0000 as a
    // TColor, a dark blue. On a tie the lower number stays.
    if (difference > best) {
      best = difference;
      result = candidate;
    }
  }
  return result;
}
