/*
 * Converts pair values for one read of a drawing and remembers names and layers already met.
 * Decoded names are kept under their raw bytes, so a repeated name costs one lookup. Layer
 * positions are kept by name and rebuilt at the first lookup after layerNamesChanged.
 */
#include "model/dxf_read_state.h"

#include "model/dxf_numbers.h"

// With the wrap below, 40000 comes back as -25536; only text that does not parse as an integer
// throws.
std::int16_t DxfReadState::toInt16(std::string_view value) const {
  const std::optional<std::int32_t> number = ParseDxfInteger(value);
  if (!number) throw DxfConversionError();
  // Out-of-range values wrap, as a 16-bit field takes a 32-bit integer.
  return static_cast<std::int16_t>(*number);
}

// The key is the undecoded text, so plain and upper-case forms need separate tables. The returned
// reference survives later insertions, because unordered_map does not move its elements.
const SharedName& DxfReadState::intern(NameTable& table, std::string_view value, bool upper) {
  const auto found = table.find(value);
  if (found != table.end()) return found->second;
  QString text = toText(value);
  if (upper) text = text.toUpper();
  return table.emplace(std::string(value), SharedName(text)).first->second;
}

const SharedName& DxfReadState::toName(std::string_view value) { return intern(names_, value, false); }

const SharedName& DxfReadState::toUpperName(std::string_view value) {
  return intern(upperNames_, value, true);
}

void DxfReadState::rebuildLayerIndex() {
  layerIndex_.clear();
  for (qsizetype i = 0; i < model.LayerAry.size(); ++i) {
    // The first layer of a name wins.
    if (!layerIndex_.contains(model.LayerAry[i].Name)) layerIndex_.insert(model.LayerAry[i].Name, i);
  }
  layerIndexValid_ = true;
}

// An unlisted name gives -1 as well and, unlike in layerColor, adds no layer.
std::int32_t DxfReadState::layerTrueColor(const QString& layerName) {
  if (!layerIndexValid_) rebuildLayerIndex();
  const auto found = layerIndex_.find(layerName);
  return found != layerIndex_.end() ? model.LayerAry[found.value()].trueColor : -1;
}

std::int16_t DxfReadState::layerColor(const QString& layerName) {
  if (!layerIndexValid_) rebuildLayerIndex();
  const auto found = layerIndex_.find(layerName);
  if (found != layerIndex_.end()) return model.LayerAry[found.value()].color;
  // A name that no layer has yet gets a layer of its own, so the next lookup finds it.
  TLayer layer;
  layer.Name = layerName;
  model.LayerAry.push_back(std::move(layer));
  // The new position goes straight into the index, which stays valid without a rebuild.
  layerIndex_.insert(layerName, model.LayerAry.size() - 1);
  return kColorWhite;
}
