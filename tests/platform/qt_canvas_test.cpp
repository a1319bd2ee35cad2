#include "platform/qt_canvas.h"

#include <gtest/gtest.h>
#include <random>

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

QImage Blank(int w = 40, int h = 40, QRgb colour = qRgb(0, 0, 0)) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

int CountPixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  }
  return n;
}

TEST(QtPainterCanvas, LinesLeaveOutTheirLastPixel) {
  QImage image = Blank();
  {
    QtPainterCanvas canvas(image);
    canvas.setPenColor(0xFFFFFF);
    canvas.moveTo({5, 10});
    canvas.lineTo({15, 10});
  }
  EXPECT_EQ(image.pixel(5, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(14, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(15, 10), qRgb(0, 0, 0));
  EXPECT_EQ(CountPixels(image, qRgb(255, 255, 255)), 10);
}

TEST(QtPainterCanvas, XorAndNotDrawnTwiceRestoreThePicture) {
  for (const PenMode mode : {PenMode::Xor, PenMode::Not, PenMode::NotXor}) {
    QImage image = Blank(60, 60, qRgb(10, 200, 30));
    {
      QtPainterCanvas canvas(image);
      canvas.setPenColor(0x0000FF);
      canvas.moveTo({1, 1});
      canvas.lineTo({50, 40});
      canvas.arc(QRect(QPoint(5, 5), QPoint(45, 45)), {45, 25}, {45, 25});
    }
    const QImage before = image.copy();
    QImage drawn;
    {
      QtPainterCanvas canvas(image);
      canvas.setPenColor(0x808080);  // not-xor with white would change nothing
      canvas.setPenMode(mode);
      canvas.setPenStyle(TPenStyle::DashDotDot);
      canvas.moveTo({0, 30});
      canvas.lineTo({59, 30});
      canvas.moveTo({30, 0});
      canvas.lineTo({30, 59});
      canvas.setPenWidth(7);
      canvas.moveTo({10, 50});
      canvas.lineTo({50, 10});
      canvas.flush();
      drawn = image.copy();
      canvas.setPenWidth(1);
      canvas.moveTo({0, 30});
      canvas.lineTo({59, 30});
      canvas.moveTo({30, 0});
      canvas.lineTo({30, 59});
      canvas.setPenWidth(7);
      canvas.moveTo({10, 50});
      canvas.lineTo({50, 10});
    }
    EXPECT_NE(drawn, before) << static_cast<int>(mode);
    EXPECT_EQ(image, before) << static_cast<int>(mode);
  }
}

TEST(QtPainterCanvas, ArcsRunCounterClockwise) {
  QImage image = Blank(41, 41);
  {
    QtPainterCanvas canvas(image);
    canvas.setPenColor(0xFFFFFF);
    // From the right radial up to the top one: the upper-right quarter.
    canvas.arc(QRect(QPoint(0, 0), QPoint(41, 41)), {40, 20}, {20, 0});
  }
  int upperRight = 0;
  int elsewhere = 0;
  for (int y = 0; y < 41; ++y) {
    for (int x = 0; x < 41; ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) continue;
      (x >= 19 && y <= 21 ? upperRight : elsewhere) += 1;
    }
  }
  EXPECT_GT(upperRight, 20);
  EXPECT_LT(elsewhere, 3);
}

QRect LitBox(const QImage& image, QRgb colour) {
  QRect lit;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == colour) lit |= QRect(x, y, 1, 1);
    }
  }
  return lit;
}

// A whole ellipse covers its box exactly, the right and bottom edges left out:
// a 58..142 box lights columns 58 to 141.
TEST(QtPainterCanvas, EllipsesCoverExactlyTheirBox) {
  const struct {
    QRect box;
  } cases[] = {{QRect(QPoint(58, 58), QPoint(142, 142))}, {QRect(QPoint(3, 3), QPoint(4, 4))},
               {QRect(QPoint(3, 3), QPoint(5, 5))},       {QRect(QPoint(3, 4), QPoint(6, 7))},
               {QRect(QPoint(10, 20), QPoint(90, 41))},   {QRect(QPoint(7, 7), QPoint(8, 40))},
               {QRect(QPoint(0, 0), QPoint(149, 149))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1,%2 %3,%4").arg(c.box.left()).arg(c.box.top()).arg(c.box.right()).arg(c.box.bottom()).toStdString());
    QImage image = Blank(150, 150);
    {
      QtPainterCanvas canvas(image);
      canvas.setPenColor(0xFFFFFF);
      canvas.arc(c.box, {c.box.right(), c.box.center().y()}, {c.box.right(), c.box.center().y()});
    }
    const QRect lit = LitBox(image, qRgb(255, 255, 255));
    EXPECT_EQ(lit.left(), c.box.left());
    EXPECT_EQ(lit.top(), c.box.top());
    EXPECT_EQ(lit.right(), c.box.right() - 1);
    EXPECT_EQ(lit.bottom(), c.box.bottom() - 1);
  }
}

// The baseline lies at 0.855 of the cell: for a 130-pixel cell output at row
// 100, on row 211. The proportional face's Latin capitals stand a pixel or two
// above it (the fixed face's stand higher, so it cannot show the baseline).
TEST(QtPainterCanvas, TextBaselineAtTheLayoutsFraction) {
  QImage image = Blank(400, 300);
  {
    QtPainterCanvas canvas(image);
    CanvasFont font;
    font.cellHeight = 130;
    font.face = QStringLiteral("ＭＳ Ｐゴシック");
    canvas.selectFont(font);
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.setFontColor(0xFFFFFF);
    canvas.textOut({10, 100}, QStringLiteral("HE"));
  }
  EXPECT_NEAR(LitBox(image, qRgb(255, 255, 255)).bottom(), 209, 1);
}

TEST(QtPainterCanvas, RectanglesPixelsAndColours) {
  QImage image = Blank(20, 20, qRgb(255, 255, 255));
  {
    QtPainterCanvas canvas(image);
    canvas.setBrushColor(0x0000FF);  // red, with red in the lowest byte
    canvas.setPenColor(0x0000FF);
    canvas.rectangle(QRect(QPoint(0, 0), QPoint(10, 10)));
    canvas.setPixel({15, 15}, 0xFF0000);
  }
  EXPECT_EQ(image.pixel(9, 9), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(15, 15), qRgb(0, 0, 255));
  EXPECT_EQ(FromQColor(ToQColor(0x123456)), 0x123456u);
}

TEST(QtPainterCanvas, JapaneseTextWithItsCellAndWidth) {
  if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic"))) GTEST_SKIP() << "IPA fonts missing";
  QImage image = Blank(200, 60);
  int narrow = 0;
  int wide = 0;
  {
    QtPainterCanvas canvas(image);
    canvas.selectFont({24, 0, 0, QString()});
    narrow = canvas.textWidth(QStringLiteral("配管図"));
    canvas.selectFont({24, 24, 0, QString()});
    wide = canvas.textWidth(QStringLiteral("配管図"));
    canvas.setFontColor(0xFFFFFF);
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.textOut({10, 10}, QStringLiteral("配管図"));
  }
  EXPECT_GT(wide, narrow);  // the average width stretches the face
  EXPECT_GT(CountPixels(image, qRgb(255, 255, 255)), 50);
  // Nothing above the cell's top edge.
  for (int x = 0; x < 200; ++x) EXPECT_EQ(image.pixel(x, 8), qRgb(0, 0, 0));
}

// Small arcs are set from kept pixels; they must be the painter's own, for
// the first arc of a shape and for the same shape elsewhere, with arcs near
// the picture's edge (left to the painter) and along it.
TEST(QtPainterCanvas, KeptArcsHaveThePixelsThePainterGives) {
  std::mt19937 random(7);
  const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  QImage painted(640, 480, QImage::Format_RGB32);
  QImage kept(640, 480, QImage::Format_RGB32);
  int differing = 0;
  for (int t = 0; t < 600; ++t) {
    const int w = 3 + below(70);
    const int h = 3 + below(70);
    const QPoint start(below(w + 1), below(h + 1));
    // Every fifth a whole circle (start and end on one pixel).
    const QPoint end = t % 5 == 0 ? start : QPoint(below(w + 1), below(h + 1));
    painted.fill(Qt::black);
    kept.fill(Qt::black);
    {
      QtPainterCanvas byPainter(painted, PixelWrites::ByPainter);
      QtPainterCanvas fromKept(kept, PixelWrites::Direct);
      // Three places: anywhere, then again elsewhere, then astride an edge.
      for (const QPoint at : {QPoint(below(640 - w), below(480 - h)), QPoint(below(640 - w), below(480 - h)),
                              QPoint(640 - w / 2 - below(8), below(480 - h))}) {
        const QRect box(at, at + QPoint(w, h));
        for (QtPainterCanvas* canvas : {&byPainter, &fromKept}) {
          canvas->setPenColor(0x30C0F0);
          canvas->arc(box, at + start, at + end);
        }
      }
    }
    if (painted != kept) {
      ++differing;
      ADD_FAILURE() << w << " x " << h << " from " << start.x() << "," << start.y() << " to " << end.x() << ","
                    << end.y();
    }
  }
  EXPECT_EQ(differing, 0);
}

// Single pixels set directly, inside and on every edge of the picture, and
// outside it (nothing), as the painter sets them.
TEST(QtPainterCanvas, PixelsSetDirectlyAreThoseThePainterSets) {
  QImage painted(64, 48, QImage::Format_RGB32);
  QImage direct(64, 48, QImage::Format_RGB32);
  painted.fill(Qt::black);
  direct.fill(Qt::black);
  {
    QtPainterCanvas byPainter(painted, PixelWrites::ByPainter);
    QtPainterCanvas set(direct, PixelWrites::Direct);
    for (QtPainterCanvas* canvas : {&byPainter, &set}) {
      canvas->setPenColor(0x0000FF);
      for (const QPoint at : {QPoint(10, 10), QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(63, 47),
                              QPoint(-1, 5), QPoint(64, 5), QPoint(5, -1), QPoint(5, 48)}) {
        canvas->setPixel(at, 0x30C0F0);
      }
      // A line collected before the pixel is drawn first.
      canvas->moveTo({20, 20});
      canvas->lineTo({30, 20});
      canvas->setPixel({25, 20}, 0x00FF00);
    }
  }
  EXPECT_TRUE(painted == direct);
  EXPECT_EQ(direct.pixel(25, 20), qRgb(0, 0xFF, 0));
  // A white pixel and a small whole circle whose box starts at `corner`.
  const auto dotAndCircle = [](QtPainterCanvas& canvas, QPoint dot, QPoint corner) {
    canvas.setPixel(dot, 0xFFFFFF);
    canvas.setPenColor(0xFFFFFF);
    canvas.arc(QRect(corner, QSize(12, 12)), corner + QPoint(12, 6), corner + QPoint(12, 6));
  };
  // A picture for a screen of twice the density: the painter scales, and so
  // the pixels are its own to set.
  QImage dense(128, 96, QImage::Format_RGB32);
  dense.setDevicePixelRatio(2);
  dense.fill(Qt::black);
  QImage densePainted = dense.copy();
  {
    QtPainterCanvas canvas(dense, PixelWrites::Direct);
    dotAndCircle(canvas, {10, 10}, {20, 20});
    QtPainterCanvas byPainter(densePainted, PixelWrites::ByPainter);
    dotAndCircle(byPainter, {10, 10}, {20, 20});
  }
  EXPECT_TRUE(dense == densePainted);
  EXPECT_EQ(dense.pixel(20, 20), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(dense.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_NE(dense.pixel(64, 52), qRgb(0xFF, 0xFF, 0xFF));
  // A second canvas on a picture another is painting gets no painter: it
  // sets nothing either.
  QImage shared(64, 48, QImage::Format_RGB32);
  shared.fill(Qt::black);
  {
    QtPainterCanvas first(shared, PixelWrites::Direct);
    QtPainterCanvas second(shared, PixelWrites::Direct);
    dotAndCircle(second, {5, 5}, {10, 10});
  }
  EXPECT_EQ(shared.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(shared.pixel(10, 16), qRgb(0, 0, 0));
  EXPECT_EQ(direct.pixel(63, 47), qRgb(0xF0, 0xC0, 0x30));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
