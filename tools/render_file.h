#pragma once

#include "model/drawing_model.h"
#include "model/open_drawing.h"
#include "platform/canvas.h"
#include "platform/message_boxes.h"
#include "platform/pen_style.h"
#include "render/view.h"
#include "tools/read_status.h"

#include <QImage>
#include <QString>

struct RenderRequest {
  QString input;
  int width = 1024;
  int height = 768;
  int colourMode = 0;
  TColor background = 0;  // black
};

// One drawing read and prepared, fitted to its extents.
struct PreparedDrawing {
  DrawingModel model;
  ViewState view;
  QString errorReport;  // the reader's, or why nothing was read
  bool expansionStopped = false;  // block expansion stopped at its budget
  ReadStatus status = ReadStatus::Nothing;
};

// What the thumbnail maker does before drawing: probe, read with the encoding
// its version calls for, prepare and fit the view to the extents. A DWG or
// binary DXF is not read: the model stays empty and the report says so, as
// for a missing file, one that is not a regular file or one holding no DXF.
// With a converter, a DWG is converted and read as the tools read it.
PreparedDrawing PrepareDrawingFile(const QString& input, MessageBoxes& messages,
                                   const DrawingConverter& converter = {});

// Clears the canvas to the background and draws the whole drawing centred on
// its extents; returns the number of entities drawn.
int PaintPreparedDrawing(PreparedDrawing& drawing, const RenderRequest& request, Canvas& canvas);

struct RenderOutcome {
  QImage image;
  QString errorReport;  // the reader's, or why nothing was read
  int drawn = 0;        // entities drawn
  bool expansionStopped = false;  // block expansion stopped at its budget
  ReadStatus status = ReadStatus::Nothing;
};

// The drawing as a thumbnail picture (never converted).
RenderOutcome RenderDrawingFile(const RenderRequest& request, MessageBoxes& messages);
