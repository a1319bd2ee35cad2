#pragma once

#include "render/draw_pass.h"

#include <QImage>

// How PaintDrawing uses the machine's two cores: one thread; two always;
// two when the drawing is big enough for it to pay.
enum class PaintThreads { One, Two, AsItPays };

// Clears `image` to the background and paints the whole prepared model into
// it about its middle, as ClearCanvas and DrawDxf over a QtPainterCanvas on
// it would, pixel for pixel, with the same count and arcs. A big drawing is
// painted in two halves at once, each on a picture of its own with the
// figures that may reach its rows, and the halves are joined. The request's
// origin and size are the image's; its layer is not used.
int PaintDrawing(QImage& image, DrawingModel& model, const DrawRequest& request,
                 PaintThreads threads = PaintThreads::AsItPays);

