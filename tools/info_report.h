#pragma once

#include "model/open_drawing.h"
#include "platform/message_boxes.h"

#include <QJsonObject>
#include <QString>

// What korvale-info tells about one drawing file: signature, version and its
// label, $DWGCODEPAGE, the reader's error report, the counts of the read model,
// layer names, text strings and the read time, and how much was read ("read":
// "whole", "partial" or "none"). A DWG or binary DXF is reported, not read.
enum class Preparation { ReadOnly, Prepared };
// With Prepared, the read drawing is also prepared for display and the object
// gets "prepared": the four entity counts, the extents and the time taken.
// With a converter, a DWG is converted and reported as read ("converted": true).
QJsonObject InspectDrawing(const QString& path, MessageBoxes& messages,
                           Preparation preparation = Preparation::ReadOnly, const DrawingConverter& converter = {});

// The exit status of korvale-info for one file: 0 read whole, 3 in part,
// 1 not at all.
int InfoExitStatus(const QJsonObject& info);

// One "key=value" line (without layers and texts) for the plain output.
QString FormatInfoLine(const QJsonObject& info);
