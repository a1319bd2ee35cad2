/*
 * Checks how a drawing's preview becomes a picture on a background of a chosen colour, first piece
 * by piece and then as a whole. The early tests cover the vote on the background colour, the swap
 * of black and white, the box around the content and the stretch modes. FitPreview is then checked
 * on painted images, with and without cropping, and MakeDwgImage on files written to a temporary
 * folder. The images are built from a few pure colours, so most results can be compared exactly,
 * while scaled sizes are given a tolerance.
 */
#include "browser/dwg_image.h"
#include "platform/silent_abort.h"
#include "tests/browser/thumbnail_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

QImage Filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The box around the pixels that are not `background`.
QRect Drawn(const QImage& image, QRgb background) {
  // A default QRect is empty, and uniting it with a pixel gives just that pixel, so the box grows
  // from the first hit. It stays empty when the image holds nothing but background.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The alpha byte is forced to opaque before comparing, because the colours made by qRgb are
      // opaque too.
      if ((image.pixel(x, y) | 0xff000000u) != background) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// On a tie the colour met first wins, in the order top-left, top-right, bottom-left, bottom-right.
// Red, black, black, red is two against two and gives red.
TEST(DwgImage, BackgroundIsTheCornerColourMostCornersShare) {
  struct Case {
    const char* what;
    QRgb topLeft, topRight, bottomLeft, bottomRight, expected;
  };
  const Case cases[] = {
      {"all four", kWhite, kWhite, kWhite, kWhite, kWhite},
      {"three of four", kRed, kWhite, kWhite, kWhite, kWhite},
      {"two against one and one", kRed, kBlack, kWhite, kBlack, kBlack},
      {"two and two: the first in order", kRed, kBlack, kBlack, kRed, kRed},
      {"all different: top-left", kRed, kBlack, kWhite, qRgb(1, 2, 3), kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The filler grey differs from each corner colour, so a vote that also read inner or edge
    // pixels would show up.
    QImage image = Filled(4, 3, qRgb(9, 9, 9));
    image.setPixel(0, 0, c.topLeft);
    image.setPixel(3, 0, c.topRight);
    image.setPixel(0, 2, c.bottomLeft);
    image.setPixel(3, 2, c.bottomRight);
    EXPECT_EQ(VotedBackground(image), c.expected);
  }
}

TEST(DwgImage, WhiteBackgroundSwapsOnlyExactBlackAndWhite) {
  QImage image = Filled(3, 1, kWhite);
  image.setPixel(1, 0, kBlack);
  // One step off pure white in a single channel is enough to be left alone.
  image.setPixel(2, 0, qRgb(254, 255, 255));
  SwapBlackAndWhite(image);
  EXPECT_EQ(image.pixel(0, 0), kBlack);
  EXPECT_EQ(image.pixel(1, 0), kWhite);
  EXPECT_EQ(image.pixel(2, 0), qRgb(254, 255, 255));
}

// The drawn cross covers columns 5 to 12 and rows 3 to 7. Left and top move out by one pixel to 4
// and 2, while right and bottom stay on the last drawn pixel, 12 and 7. The box is therefore
// inclusive, and its width is 12 - 4 + 1 = 9.
TEST(DwgImage, ContentBoxHasAMarginOnTheLeftAndTop) {
  QImage image = Filled(20, 10, kBlack);
  for (int x = 5; x <= 12; ++x) image.setPixel(x, 3, kRed);
  for (int y = 3; y <= 7; ++y) image.setPixel(9, y, kRed);
  const ContentBox box = FindContentBox(image, kBlack);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 12);
  EXPECT_EQ(box.bottom, 7);
  // Content at the edges keeps them.
  QImage full = Filled(6, 5, kRed);
  // There is no room for the margin here, so left and top stop at 0 instead of going to -1.
  const ContentBox whole = FindContentBox(full, kBlack);
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.right, 5);
  EXPECT_EQ(whole.bottom, 4);
}

// Four pixels, one white and three black, are merged into one. WhiteWins keeps the single white
// pixel, which saves thin light lines when shrinking; BlackWins lets black through in the same
// way. Halftone mixes them, so only a value strictly between the two is required.
TEST(DwgImage, StretchModesCombineMergedPixels) {
  QImage image = Filled(2, 2, kBlack);
  image.setPixel(0, 0, kWhite);
  EXPECT_EQ(StretchCopy(image, QRect(0, 0, 2, 2), QSize(1, 1), StretchMode::WhiteWins).pixel(0, 0), kWhite);
  EXPECT_EQ(StretchCopy(image, QRect(0, 0, 2, 2), QSize(1, 1), StretchMode::BlackWins).pixel(0, 0), kBlack);
  const QRgb average = StretchCopy(image, QRect(0, 0, 2, 2), QSize(1, 1), StretchMode::Halftone).pixel(0, 0);
  EXPECT_GT(qRed(average), 0);
  EXPECT_LT(qRed(average), 255);
  EXPECT_EQ(StretchModeOf(0), StretchMode::Halftone);
  EXPECT_EQ(StretchModeOf(1), StretchMode::WhiteWins);
  // 7 stands for a number that is neither 0 nor 1; it gives BlackWins.
  EXPECT_EQ(StretchModeOf(7), StretchMode::BlackWins);
}

TEST(DwgImage, WhitePreviewIsShownBlackWithWhiteLines) {
  QImage preview = Filled(100, 80, kWhite);
  for (int x = 10; x < 90; ++x) preview.setPixel(x, 40, kBlack);
  QImage target(200, 136, QImage::Format_RGB32);
  // The white corners win the vote, and since the wanted background is black, the preview's black
  // and white are exchanged before it is drawn.
  FitPreview(preview, target, kBlack, StretchMode::WhiteWins, false);
  EXPECT_EQ(target.pixel(0, 0), kBlack);
  EXPECT_EQ(target.pixel(100, 20), kBlack);  // the old white background
  EXPECT_FALSE(Drawn(target, kBlack).isEmpty());
  // The only thing drawn is one horizontal line, so the centre of its box falls on the line
  // whatever the scale.
  EXPECT_EQ(target.pixel(Drawn(target, kBlack).center()), kWhite);  // the old black line
}

// The same preview is fitted twice and only the crop flag differs. Red is neither black nor white,
// so the swap that turns the background black leaves the square visible to Drawn.
TEST(DwgImage, CropMakesASmallDrawingFillNinetyPercent) {
  // A 10 x 10 square in the middle of a 100 x 100 white preview.
  QImage preview = Filled(100, 100, kWhite);
  for (int y = 45; y < 55; ++y) {
    for (int x = 45; x < 55; ++x) preview.setPixel(x, y, kRed);
  }
  QImage whole(200, 200, QImage::Format_RGB32);
  FitPreview(preview, whole, kBlack, StretchMode::BlackWins, false);
  QImage cropped(200, 200, QImage::Format_RGB32);
  FitPreview(preview, cropped, kBlack, StretchMode::BlackWins, true);
  // Whole: 100 px scaled by 1.8 -> the square is about 18 px wide.
  EXPECT_NEAR(Drawn(whole, kBlack).width(), 18, 2);
  // Cropped: the square with its margin (11 px) fills 180 px.
  EXPECT_GT(Drawn(cropped, kBlack).width(), 150);
  // The square itself is 10 of the 11 cropped pixels, so it comes out near 180 * 10 / 11 = 164
  // wide. The margin on the left and top also shifts it slightly off centre, hence the tolerance
  // of 10 below.
  EXPECT_LE(Drawn(cropped, kBlack).width(), 180);
  // Centred.
  EXPECT_NEAR(Drawn(cropped, kBlack).center().x(), 100, 10);
}

TEST(DwgImage, ThinContentIsScaledWholeEvenWithCropOn) {
  QImage preview = Filled(100, 100, kBlack);
  for (int x = 20; x < 80; ++x) {
    for (int y = 50; y < 53; ++y) preview.setPixel(x, y, kRed);  // three rows high
  }
  QImage withCrop(200, 200, QImage::Format_RGB32);
  QImage without(200, 200, QImage::Format_RGB32);
  FitPreview(preview, withCrop, kBlack, StretchMode::WhiteWins, true);
  FitPreview(preview, without, kBlack, StretchMode::WhiteWins, false);
  // Equal images show that the crop was skipped for content 60 pixels wide but only three high.
  EXPECT_EQ(withCrop, without);
}

// Four outcomes share one target and one pair of sizes: a missing file returns false, a file too
// old for a preview succeeds with a blank background and the target's size, a good preview reports
// its own size, and a damaged one throws. The caller has to be ready for both the false result and
// the exception.
TEST(DwgImage, MakeDwgImageReportsThePreviewSizeOrTheTargetSize) {
  QTemporaryDir dir;
  QImage target(200, 136, QImage::Format_RGB32);
  int w = 0;
  int h = 0;
  EXPECT_FALSE(MakeDwgImage(dir.filePath(QStringLiteral("gone.dwg")), target, kBlack, StretchMode::WhiteWins, w, h, true));

  const QString old = dir.filePath(QStringLiteral("old.dwg"));
  ASSERT_TRUE(WriteBytes(old, "AC1012"));
  ASSERT_TRUE(MakeDwgImage(old, target, kBlack, StretchMode::WhiteWins, w, h, true));
  EXPECT_EQ(QSize(w, h), QSize(200, 136));
  EXPECT_TRUE(Drawn(target, kBlack).isEmpty());

  // Black on the diagonal and white elsewhere, so the corners still disagree enough to test a real
  // vote, and something remains to be drawn.
  const QByteArray dib = Dib8(64, 48, [](int x, int y) { return x == y ? 0 : 255; });
  const QString drawn = dir.filePath(QStringLiteral("drawn.dwg"));
  ASSERT_TRUE(WriteBytes(drawn, DwgWithPreview("AC1015", 2, 0x80, quint32(dib.size()), dib)));
  ASSERT_TRUE(MakeDwgImage(drawn, target, kBlack, StretchMode::WhiteWins, w, h, true));
  EXPECT_EQ(QSize(w, h), QSize(64, 48));
  EXPECT_FALSE(Drawn(target, kBlack).isEmpty());

  const QString broken = dir.filePath(QStringLiteral("broken.dwg"));
  // The stated picture size of 0x7fffffff bytes is far more than the file holds.
  ASSERT_TRUE(WriteBytes(broken, DwgWithPreview("AC1015", 2, 0x7fffffff, 100)));
  EXPECT_THROW(MakeDwgImage(broken, target, kBlack, StretchMode::WhiteWins, w, h, true), SilentAbort);
}

}  // namespace
