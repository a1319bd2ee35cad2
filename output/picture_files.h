#pragma once

#include "platform/canvas.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// The kinds of picture file Korvale writes.
enum class PictureFormat { Png, Bmp, Svg, Pdf, Emf, Wmf };

// By the file name's extension, in any case; none for other names.
std::optional<PictureFormat> PictureFormatOf(const QString& path);

// Paints one picture on whatever canvas it is handed.
using PicturePainter = std::function<void(Canvas&)>;

// What raster pictures show where nothing is painted.
enum class RasterGround { White, Transparent };

// A picture of `size` pixels drawn on a 32-bit image.
QImage RenderRaster(QSize size, const PicturePainter& paint, RasterGround ground);

// The bytes of a picture of `size` pixels in `format` (96 pixels to the inch
// for the formats that have a physical size).
QByteArray EncodePicture(PictureFormat format, QSize size, const PicturePainter& paint,
                         RasterGround ground = RasterGround::White);

// Writes `bytes` to `path` through a temporary file in the same folder that
// replaces the old file only when everything is written, so a failure never
// leaves a partial file. Returns why it failed, or an empty text.
QString WritePictureFile(const QString& path, const QByteArray& bytes);
