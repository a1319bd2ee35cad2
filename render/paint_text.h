#pragma once

#include "model/drawing_model.h"
#include "platform/canvas.h"

// Paints one TEXT, ATTRIB or MTEXT record with a font made for it: `text` is
// the record's string after ReplaceSpecialCodes; the record's points are
// taken relative to `viewCentre`; `scale` is world units per pixel.
void PaintText(Canvas& canvas, QPoint origin, const TTextBlk& record, const QString& text,
               const TAcadPoint& viewCentre, TColor colour, double scale);
