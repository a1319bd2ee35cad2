// Any bytes as a DWG file: the preview reader must neither crash, hang nor
// allocate beyond the input's size, and whatever it loads must fit a cell.
// Inputs that once failed are kept in regressions/dwg/ and replayed by the tests.
#include "browser/dwg_image.h"
#include "browser/dwg_thumbnail.h"
#include "platform/silent_abort.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QImage preview;
  try {
    GetDwgThumbnailFromBytes(bytes, preview);
  } catch (const SilentAbort&) {
    return 0;
  }
  QImage target(200, 136, QImage::Format_RGB32);
  FitPreview(preview, target, qRgb(0, 0, 0), StretchMode::WhiteWins, true);
  return 0;
}
