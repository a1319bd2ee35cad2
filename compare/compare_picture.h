#pragma once

#include "compare/drawing_compare.h"
#include "model/open_drawing.h"
#include "platform/message_boxes.h"
#include "render/draw_pass.h"
#include "render/view.h"

#include <QString>
#include <QStringList>

// The colours of the compare picture (red in the lowest byte): what only the
// first drawing has, what only the second has, and what both have, dimmed.
inline constexpr TColor kOnlyFirstColour = 0x3C3CFF;
inline constexpr TColor kOnlySecondColour = 0x3CDC3C;
inline constexpr TColor kBothColour = 0x5A5A5A;

// One of the two drawings, read and prepared for the comparison.
struct CompareSide {
  OpenedDrawing opened;
  DrawingModel model;
  WorldBox extents;
  bool expansionStopped = false;  // block expansion stopped at its budget
};

// Reads and prepares the drawing at `path` (blocks expanded, curves broken down).
CompareSide OpenCompareSide(const QString& path, DrawingUse use, MessageBoxes& messages,
                            const OpenDrawingOptions& options = {});

// What both drawings' figures are drawn as, in two models for the drawing
// pass, each figure on one shown layer with its colour: what both drawings
// have (once), and over it the changes. Takes the figures out of the two
// models, which are left without them: describe the changes before.
struct ComparePicture {
  DrawingModel both;
  DrawingModel changes;
};
ComparePicture MakeComparePicture(DrawingModel& first, DrawingModel& second, const DrawingComparison& comparison);

// Paints both models of the picture with `request`, the changes over the rest.
int PaintComparePicture(ComparePicture& picture, Canvas& canvas, const DrawRequest& request);

// A view of the comparison fitted to the extents of both drawings.
ViewState CompareView(const DrawingComparison& comparison);

// Two files compared: both sides as read, the comparison, its changes told
// line by line (DescribeChange), and the picture.
struct FileComparison {
  CompareSide first;
  CompareSide second;
  bool compared = false;  // both were read
  DrawingComparison comparison;
  QStringList lines;
  ComparePicture picture;
};

FileComparison CompareFiles(const QString& first, const QString& second, DrawingUse use, MessageBoxes& messages,
                            const OpenDrawingOptions& options = {});
