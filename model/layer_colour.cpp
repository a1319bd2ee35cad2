/*
 * Finds layers by a linear, case-sensitive search in which the first match wins. LayerColorOf
 * builds on that search and adds the layer when it is missing, so asking for a colour can change
 * the model.
 */
#include "model/layer_colour.h"

int FindLayerIndex(const DrawingModel& model, const QString& layerName) {
  const auto& layers = model.LayerAry;
  for (qsizetype i = 0; i < layers.size(); ++i) {
    if (layers[i].Name == layerName) return static_cast<int>(i);
  }
  return -1;
}

// Does not look for an existing layer of that name; a caller that wants no duplicates searches
// first.
void AppendDefaultLayer(DrawingModel& model, const QString& layerName) {
  TLayer layer;
  layer.Name = layerName;
  model.LayerAry.push_back(std::move(layer));
}

std::int16_t LayerColorOf(DrawingModel& model, const QString& layerName) {
  const int index = FindLayerIndex(model, layerName);
  if (index >= 0) return model.LayerAry[static_cast<std::size_t>(index)].color;
  AppendDefaultLayer(model, layerName);
  return kColorWhite;
}
