// Replays every DWG the preview fuzzer once failed on: each must load or fail
// with SilentAbort, without a crash, a sanitizer report or a huge allocation.
#include "browser/dwg_image.h"
#include "browser/dwg_thumbnail.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const QString kFolder = QStringLiteral(KORVALE_FUZZ_REGRESSIONS "/dwg");

TEST(DwgFuzzRegressions, EachInputLoadsOrFailsQuietly) {
  const QStringList names = QDir(kFolder).entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile file(QDir(kFolder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QImage preview;
    try {
      GetDwgThumbnailFromBytes(bytes, preview);
      GetDwgThumbnail(file.fileName(), preview);
    } catch (const SilentAbort&) {
      continue;
    }
    QImage target(200, 136, QImage::Format_RGB32);
    FitPreview(preview, target, qRgb(0, 0, 0), StretchMode::WhiteWins, true);
  }
}

}  // namespace
