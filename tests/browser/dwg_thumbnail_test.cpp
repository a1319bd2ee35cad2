/*
 * Checks that the preview is read out of a DWG file's bytes and decoded into a QImage. There are
 * three outcomes: a decoded picture, success with the caller's image left untouched because there
 * is no preview of a supported kind, and a SilentAbort for damaged data. Real drawings are
 * compared with the size in their own headers, and synthetic ones let single header fields be set
 * wrong. The version taking a path is checked to agree with the one taking bytes.
 */
#include "browser/dwg_thumbnail.h"
#include "platform/silent_abort.h"
#include "tests/browser/thumbnail_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The preview's own size as its header states it: a bitmap's info header
// holds it at 4 and 8, a PNG's IHDR at 16 and 20 (big-endian).
QSize StatedSize(const QByteArray& file, int code) {
  // Two offsets are followed: the one at byte 13 leads to the preview section, and the one 31
  // bytes into that section leads to the picture, counted from the start of the file. This holds
  // only for files known to have a picture with the given code.
  const quint32 section = qFromLittleEndian<quint32>(file.constData() + 13);
  const quint32 start = qFromLittleEndian<quint32>(file.constData() + section + 31);
  if (code == 2) {
    return QSize(qFromLittleEndian<qint32>(file.constData() + start + 4),
                 qFromLittleEndian<qint32>(file.constData() + start + 8));
  }
  return QSize(qFromBigEndian<qint32>(file.constData() + start + 16), qFromBigEndian<qint32>(file.constData() + start + 20));
}

TEST(DwgThumbnail, CorpusPreviewsLoadWithTheirOwnSize) {
  struct Case {
    const char* path;
    int code;
  };
  const Case cases[] = {
      {"dwg/acadsharp/sample_AC1015.dwg", 2},  {"dwg/libredwg/example_2007.dwg", 2},
      {"dwg/crkbd/crkbd.dwg", 2},              {"dwg/libredwg/example_2018.dwg", 6},
      {"dwg/acadsharp/AecObjects.dwg", 6},
  };
  for (const Case& c : cases) {
    const QString path = CorpusPath(c.path);
    // The skip leaves the whole test, so the first missing drawing also ends the cases after it.
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "corpus not here";
    SCOPED_TRACE(c.path);
    QImage picture;
    ASSERT_TRUE(GetDwgThumbnail(path, picture));
    ASSERT_FALSE(picture.isNull());
    const QSize stated = StatedSize(ReadBytes(path), c.code);
    EXPECT_EQ(picture.width(), stated.width());
    // A bitmap header may state a negative height, which means its rows run from top to bottom;
    // the decoded image has a positive height either way.
    EXPECT_EQ(picture.height(), std::abs(stated.height()));
  }
}

// Pixel values encode their position, so an error in the palette, row order or padding changes
// them. Pixel (4, 2) must be 4 * 40 + 2 = 162; an image turned upside down would give 160.
TEST(DwgThumbnail, SyntheticBitmapGetsTheSynthesisedFileHeader) {
  const QByteArray dib = Dib8(5, 3, [](int x, int y) { return x * 40 + y; });
  QImage picture;
  ASSERT_TRUE(GetDwgThumbnailFromBytes(DwgWithPreview("AC1015", 2, 0x80, quint32(dib.size()), dib), picture));
  ASSERT_EQ(picture.size(), QSize(5, 3));
  EXPECT_EQ(qGray(picture.pixel(4, 2)), 4 * 40 + 2);
  EXPECT_EQ(qGray(picture.pixel(0, 1)), 1);
}

TEST(DwgThumbnail, VersionsUpTo1012AndOtherEntriesLeaveTheBitmapAlone) {
  struct Case {
    const char* what;
    QByteArray file;
  };
  const Case cases[] = {
      // Nothing past byte 6 exists: reading on would fail.
      {"AC1012 stamp only", QByteArray("AC1012")},
      {"AC1009 stamp only", QByteArray("AC1009")},
      {"version with a point", QByteArray("AC2.10")},
      {"version of letters", QByteArray("ACXYZW")},
      {"metafile entry (code 3)", DwgWithPreview("AC1015", 3, 0x20, 0x7fffffff)},
      {"unknown entry code", DwgWithPreview("AC1032", 9, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The red 7 x 7 image acts as a marker: the call reports success, yet size and colour must
    // survive. Callers therefore cannot take true to mean that a picture was loaded.
    QImage picture(7, 7, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_TRUE(GetDwgThumbnailFromBytes(c.file, picture));
    EXPECT_EQ(picture.size(), QSize(7, 7));
    EXPECT_EQ(picture.pixel(3, 3), qRgb(255, 0, 0));
  }
}

TEST(DwgThumbnail, DamagedHeadersFailCleanly) {
  const QByteArray dib = Dib8(2, 2, [](int, int) { return 0; });
  // The directory is built whole and then cut to 0x40 + 30 = 94 bytes, so the header still points
  // at a section that ends too early.
  QByteArray shortDirectory = DwgWithPreview("AC1015", 2, 0x80, 10);
  shortDirectory.truncate(0x40 + 30);
  struct Case {
    const char* what;
    QByteArray file;
  };
  // The rows go from the stamp inwards: version, section offset, directory, picture range, and
  // last the picture data. The explicit length 9 keeps the zero bytes, which a plain string would
  // end at. The one-byte overrun fixes the exact limit of the range check.
  const Case cases[] = {
      {"shorter than the stamp", QByteArray("AC10")},
      {"no preview offset", QByteArray("AC1015\0\0\0", 9)},
      {"preview section past the end", DwgWithPreview("AC1015", 2, 0, 0).left(0x40 + 20)},
      {"directory cut short", shortDirectory},
      {"offset past the end", DwgWithPreview("AC1015", 2, 0xfffffff0u, 16)},
      {"size of 4 GB in a small file", DwgWithPreview("AC1015", 6, 0x70, 0xffffffffu)},
      {"picture runs past the end", DwgWithPreview("AC1015", 2, 0x70, quint32(dib.size()) + 1, dib)},
      {"bitmap that does not decode", DwgWithPreview("AC1015", 2, 0x70, 64, QByteArray(64, 'x'))},
      {"PNG that does not decode", DwgWithPreview("AC1032", 6, 0x70, 64, QByteArray(64, 'x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage picture;
    EXPECT_THROW(GetDwgThumbnailFromBytes(c.file, picture), SilentAbort);
    // A failed read must not leave a half-filled picture behind.
    EXPECT_TRUE(picture.isNull());
  }
}

// Unlike MakeDwgImage, which returns false for a missing file, this call throws.
TEST(DwgThumbnail, MissingFileFailsAndAFileOnDiskReadsAsInMemory) {
  QTemporaryDir dir;
  QImage picture;
  EXPECT_THROW(GetDwgThumbnail(dir.filePath(QStringLiteral("none.dwg")), picture), SilentAbort);
  const QByteArray dib = Dib8(6, 4, [](int x, int) { return x; });
  const QString path = dir.filePath(QStringLiteral("a.dwg"));
  ASSERT_TRUE(WriteBytes(path, DwgWithPreview("AC1018", 2, 0x80, quint32(dib.size()), dib)));
  ASSERT_TRUE(GetDwgThumbnail(path, picture));
  EXPECT_EQ(picture.size(), QSize(6, 4));
}

}  // namespace
