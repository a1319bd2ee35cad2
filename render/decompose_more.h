#pragma once

#include "model/drawing_model.h"
#include "render/text_layout.h"

class LayerLookup;

// XLINEs and RAYs as lines across a frame around the drawing's extents (three
// times their size, so that they run on past the drawing when it is zoomed
// out), pens resolved, marked so that the extents leave them out. With empty
// extents the frame is laid around their base points. Empties the source.
void AddConstructionLines(DrawingModel& model, const WorldBox& extents, LayerLookup& layers);
