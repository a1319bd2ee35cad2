/*
 * Makes a file manager picture from one drawing, or a null picture with a reason.
 * MakeDesktopThumbnail sniffs the file's start to choose a route: a DWG shows its embedded
 * preview, and the other kinds, an unrecognised one included, are tried as a DXF. Both routes draw
 * with default options on a canvas sized by DesktopThumbnailSize.
 */
#include "tools/desktop_thumbnail.h"

#include "browser/dwg_image.h"
#include "browser/dwg_thumbnail.h"
#include "browser/thumbnail_maker.h"
#include "model/drawing_model.h"
#include "model/drawing_kind.h"
#include "model/header_probes.h"
#include "platform/silent_abort.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <new>

namespace {

constexpr QSize kListPicture{200, 136};

// Needs a non-empty picture with 32-bit pixels, since the scan lines are read as QRgb.
bool IsUniform(const QImage& picture) {
  const QRgb first = picture.pixel(0, 0);
  for (int y = 0; y < picture.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if (line[x] != first) return false;
    }
  }
  return true;
}

DesktopThumbnail Nothing(const char* reason) { return {QImage(), QString::fromUtf8(reason)}; }

DesktopThumbnail DxfThumbnail(const QString& path, int size) {
  QImage picture(DesktopThumbnailSize(size), QImage::Format_RGB32);
  // QImage reports a failed allocation with a null image, not an exception; a size of 0 ends here
  // too.
  if (picture.isNull()) throw std::bad_alloc();
  const ThumbnailOptions options;  // the list's defaults
  DrawingModel model;
  if (!MakeDxfImage(path, model, picture, options, ThumbnailHooks{}, 0, DrawingUse::Tool)) {
    return Nothing("not a text DXF with a readable header");
  }
  // A drawing with nothing visible gets the file manager's own icon instead.
  if (IsUniform(picture)) return Nothing("nothing to draw");
  return {picture, QString()};
}

DesktopThumbnail DwgThumbnail(const QString& path, int size) {
  QImage preview;
  GetDwgThumbnail(path, preview);
  if (preview.isNull()) return Nothing("no bitmap or PNG preview in this DWG");
  QImage picture(DesktopThumbnailSize(size), QImage::Format_RGB32);
  if (picture.isNull()) throw std::bad_alloc();
  const ThumbnailOptions options;
  // A new QImage has uninitialised pixels, so the background goes down before the preview.
  picture.fill(Qt::black);
  FitPreview(preview, picture, qRgb(0, 0, 0), options.dwgMode, options.dwgCrop);
  return {picture, QString()};
}

}  // namespace

QSize DesktopThumbnailSize(int size) {
  // For example 256 gives 256 * 136 / 200 = 174.08, so 174 rows.
  const int shorter = static_cast<int>(std::lround(double(size) * kListPicture.height() / kListPicture.width()));
  return QSize(size, std::max(1, shorter));
}

DesktopThumbnail MakeDesktopThumbnail(const QString& name, const QString& readPath, int size) {
  try {
    QString signature;
    ReadSignature(readPath, signature);
    QByteArray firstBytes;
    ReadFirstBytes(readPath, kJwwStartLength, firstBytes);
    switch (DrawingKindOfFile(name, signature, firstBytes)) {
      case DrawingKind::None:
      case DrawingKind::Dxf:
      case DrawingKind::Jww:
        return DxfThumbnail(readPath, size);
      case DrawingKind::Dwg:
        return DwgThumbnail(readPath, size);
    }
  } catch (const SilentAbort&) {
    return Nothing("the file cannot be read");
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would turn it into a reason.
    throw;
  } catch (const std::exception& error) {
    return {QImage(), QString::fromUtf8(error.what())};
  }
  return Nothing("unknown kind");
}
