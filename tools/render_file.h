#pragma once

#include "platform/message_boxes.h"
#include "platform/pen_style.h"

#include <QImage>
#include <QString>

struct RenderRequest {
  QString input;
  int width = 1024;
  int height = 768;
  int colourMode = 0;
  TColor background = 0;  // black
};

struct RenderOutcome {
  QImage image;
  QString errorReport;  // the reader's, or why nothing was read
  int drawn = 0;        // entities drawn
  bool expansionStopped = false;  // block expansion stopped at its budget
};

// What the thumbnail maker does for one drawing: probe, read with the encoding
// its version calls for, prepare, clear the picture and draw the whole
// drawing centred on its extents. A DWG or binary DXF is not read: the picture
// stays clear and the report says so.
RenderOutcome RenderDrawingFile(const RenderRequest& request, MessageBoxes& messages);
