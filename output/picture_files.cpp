/*
 * Turns a painting callback into the bytes of one picture file and puts such bytes on disk.
 * EncodePicture picks the route by format: PNG and BMP paint on a QImage that is then encoded, SVG
 * and PDF paint through a Qt paint device writing into a memory buffer, and EMF and WMF collect
 * records in their own canvas until finish() hands them over. The callback only sees a canvas, so
 * one painter serves every format. WritePictureFile is separate and takes finished bytes.
 */
#include "output/picture_files.h"

#include "output/emf_canvas.h"
#include "output/wmf_canvas.h"
#include "platform/qt_canvas.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

std::optional<PictureFormat> PictureFormatOf(const QString& path) {
  // suffix() takes what follows the last dot, so "plan.v2.PDF" gives "pdf".
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return PictureFormat::Png;
  if (suffix == QLatin1String("bmp")) return PictureFormat::Bmp;
  if (suffix == QLatin1String("svg")) return PictureFormat::Svg;
  if (suffix == QLatin1String("pdf")) return PictureFormat::Pdf;
  if (suffix == QLatin1String("emf")) return PictureFormat::Emf;
  if (suffix == QLatin1String("wmf")) return PictureFormat::Wmf;
  return std::nullopt;
}

QImage RenderRaster(QSize size, const PicturePainter& paint, RasterGround ground) {
  const bool transparent = ground == RasterGround::Transparent;
  QImage image(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the ground must be filled in before painting.
  image.fill(transparent ? Qt::transparent : Qt::white);
  QtPainterCanvas canvas(image);
  paint(canvas);
  // The canvas is still alive at the return, so it is flushed before the image is handed over.
  canvas.flush();
  return image;
}

namespace {

QByteArray ImageBytes(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray SvgBytes(QSize size, const PicturePainter& paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  // The view box equals the size, so one SVG unit is one canvas pixel.
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setResolution(96);
  generator.setTitle(QStringLiteral("Korvale"));
  {
    // The inner block destroys the canvas before the bytes are returned; Qt's generator writes out
    // its document when painting ends.
    QtPainterCanvas canvas(generator);
    paint(canvas);
  }
  return bytes;
}

QByteArray PdfBytes(QSize size, const PicturePainter& paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setCreator(QStringLiteral("Korvale"));
  writer.setResolution(96);
  // One page exactly the picture's size: 96 pixels are 72 points.
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size.width() * 0.75, size.height() * 0.75), QPageSize::Point),
                                   QPageLayout::Portrait, QMarginsF()));
  {
    // Scoped as for SVG: the PDF is completed only when painting on the writer ends.
    QtPainterCanvas canvas(writer);
    paint(canvas);
  }
  return bytes;
}

}  // namespace

QByteArray EncodePicture(PictureFormat format, QSize size, const PicturePainter& paint, RasterGround ground) {
  switch (format) {
    case PictureFormat::Png: return ImageBytes(RenderRaster(size, paint, ground), "PNG");
    // BMP is drawn on white whatever ground the caller asked for.
    case PictureFormat::Bmp: return ImageBytes(RenderRaster(size, paint, RasterGround::White), "BMP");
    case PictureFormat::Svg: return SvgBytes(size, paint);
    case PictureFormat::Pdf: return PdfBytes(size, paint);
    case PictureFormat::Emf: {
      EmfCanvas canvas(size.width(), size.height());
      paint(canvas);
      return canvas.finish();
    }
    case PictureFormat::Wmf: {
      WmfCanvas canvas(size.width(), size.height());
      paint(canvas);
      return canvas.finish();
    }
  }
  return {};
}

QString WritePictureFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    // The reason is fetched before cancelWriting(), after which the target keeps its old content.
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  // Only commit() puts the new file in place of the old one, so its failure is reported too.
  if (!file.commit()) return file.errorString();
  return {};
}
