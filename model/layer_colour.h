#pragma once

#include "model/drawing_model.h"

// The colour of the first layer named exactly `layerName`. A layer that the
// model lacks is added (colour 7, "CONTINUOUS", visible) and 7 returned. The
// result is negative for a layer that is off.
std::int16_t LayerColorOf(DrawingModel& model, const QString& layerName);

// Index of the first layer named exactly `layerName`, or -1.
int FindLayerIndex(const DrawingModel& model, const QString& layerName);

// Appends a layer with the defaults of a layer nobody described.
void AppendDefaultLayer(DrawingModel& model, const QString& layerName);
