// The detail view while it moves: pan frames made by moving the picture,
// wheel steps answered at once with the picture before scaled; and the
// pictures at rest afterwards, which must be those a redraw from scratch
// paints, pixel for pixel.
#include "app/main_window.h"
#include "tests/app/drawing_window.h"
#include "detail/navigation.h"
#include "platform/qt_canvas.h"
#include "render/box_index.h"
#include "render/paint_picture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>
#include <string>

namespace {

const QString kFlange = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf");

struct Window : DrawingWindow {
  explicit Window(const QString& drawing, std::optional<bool> firstPictureInHalves = std::nullopt)
      : DrawingWindow(drawing, firstPictureInHalves) {}
  // Lets the event loop run until the exact picture a wheel step waits for is there.
  void settle() {
    for (int round = 0; round < 100 && window->detailRedrawPending(); ++round) QApplication::processEvents();
  }
};

// What a redraw from scratch paints for `view` at `size`: the drawing read
// and prepared anew, no box index and no arc shapes kept from before.
QImage FromScratch(const QString& path, const ViewState& view, QSize size) {
  QtPainterCanvas::forgetKeptArcs();
  DrawingModel model;
  ViewState opened;
  RecordingMessageBoxes messages;
  QImage image(size, QImage::Format_RGB32);
  {
    QtPainterCanvas canvas(image);
    ShowDrawing(path, model, opened, canvas, size.width(), size.height(), OpeningContext{}, messages);
  }
  FigureIndexCache index;
  PaintDrawing(image, model, ViewDrawRequest(view, {.culling = Culling::CullToWindow, .figureIndex = &index}));
  return image;
}

qint64 DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return qint64{a.width()} * a.height();
  qint64 differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  }
  return differing;
}

TEST(DetailMotion, PanFramesMoveTheDrawingAndTheReleaseShowsTheExactPicture) {
  Window w(kFlange);
  const QSize size = w.image->size();
  const QImage opened = w.window->detailImage();
  const QPoint press(300, 250);
  const TAcadPoint pressWorld = DetailPixelToWorld(w.window->view(), press, size.width(), size.height());
  QTest::mousePress(w.image, Qt::MiddleButton, {}, press);
  // Small moves, each frame made from the one before; then one that uncovers
  // more than half the picture at once: the thinned preview.
  const QPoint far(press.x() - size.width() / 2 - 20, press.y() + 7);
  for (const QPoint at : {QPoint(305, 254), QPoint(320, 246), QPoint(290, 231), QPoint(291, 232), far}) {
    QTest::mouseMove(w.image, at);
    ViewState preview = w.window->view();
    preview.ViewCenter = PanPreviewCentre(preview, pressWorld,
                                          DetailPixelToWorld(w.window->view(), at, size.width(), size.height()));
    const qint64 differing = DifferingPixels(w.window->detailImage(), FromScratch(kFlange, preview, size));
    // The real drawing, give or take a pixel of a big arc or at the edge;
    // the thinned one leaves lines and texts out.
    const qint64 aPixelOff = size.width() * size.height() / 1000;
    if (at == far) {
      EXPECT_GT(differing, aPixelOff);
    } else {
      EXPECT_LE(differing, aPixelOff) << at.x() << ", " << at.y();
    }
    EXPECT_GT(DifferingPixels(w.window->detailImage(), opened), 0) << at.x() << ", " << at.y();
  }
  QTest::mouseMove(w.image, {280, 240});
  QTest::mouseRelease(w.image, Qt::MiddleButton, {}, {280, 240});
  EXPECT_FALSE(w.window->detailRedrawPending());
  EXPECT_EQ(DifferingPixels(w.window->detailImage(), FromScratch(kFlange, w.window->view(), size)), 0);
}

TEST(DetailMotion, WheelStepsShowTheScaledPictureAtOnceThenTheExactOne) {
  Window w(kFlange);
  const QSize size = w.image->size();
  const QImage opened = w.window->detailImage();
  const QPoint cursor(400, 280);
  w.wheel(cursor, 120);
  // At once: the picture before, twice the size about the cursor; the exact
  // one waits for the event loop.
  EXPECT_TRUE(w.window->detailRedrawPending());
  const QImage scaled = w.window->detailImage();
  EXPECT_EQ(scaled.size(), size);
  EXPECT_EQ(scaled.pixel(cursor), opened.pixel(cursor));
  EXPECT_GT(DifferingPixels(scaled, opened), 0);
  EXPECT_EQ(w.window->statusPanel(1)->text(), VisibleSizeText(w.window->view(), size.width(), size.height()));
  // Further steps before it replace the waiting redraw; one exact picture
  // comes, of the view after the last step.
  w.wheel(cursor, 120);
  w.wheel({150, 120}, -120);
  w.wheel({600, 400}, 120);
  EXPECT_TRUE(w.window->detailRedrawPending());
  w.settle();
  EXPECT_FALSE(w.window->detailRedrawPending());
  EXPECT_EQ(DifferingPixels(w.window->detailImage(), FromScratch(kFlange, w.window->view(), size)), 0);
  // A pan pressed while a step waits starts from the exact picture.
  w.wheel(cursor, -120);
  QTest::mousePress(w.image, Qt::MiddleButton, {}, {200, 200});
  EXPECT_FALSE(w.window->detailRedrawPending());
  EXPECT_EQ(DifferingPixels(w.window->detailImage(), FromScratch(kFlange, w.window->view(), size)), 0);
  QTest::mouseMove(w.image, {230, 214});
  QTest::mouseRelease(w.image, Qt::MiddleButton, {}, {230, 214});
  EXPECT_EQ(DifferingPixels(w.window->detailImage(), FromScratch(kFlange, w.window->view(), size)), 0);
}

// A big drawing's first picture painted in two halves at once (as with four
// cores or more) is the picture the opening paints on one thread, pixel for
// pixel, arcs stored end before start included (the halves store them back
// once, after both).
TEST(DetailMotion, ABigDrawingsFirstPictureIsTheOnePaintedOnOneThread) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.dxf"));
  {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    char entity[256];
    for (int i = 0; i < 24000; ++i) {
      const double x = (i * 37) % 1000;
      const double y = (i * 91) % 700;
      const int layer = i % 5;
      if (i % 3 == 0) {
        std::snprintf(entity, sizeof entity, "0\nARC\n8\nL%d\n62\n%d\n10\n%.3f\n20\n%.3f\n40\n%.3f\n50\n%d\n51\n%d\n",
                      layer, 1 + i % 7, x, y, 1 + (i % 13) * 0.7, (i * 7) % 360, (i * 11) % 360);
      } else {
        std::snprintf(entity, sizeof entity, "0\nLINE\n8\nL%d\n62\n%d\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n",
                      layer, 1 + i % 7, x, y, x + (i % 17) - 8, y + (i % 11) - 5);
      }
      text += entity;
    }
    text += "0\nENDSEC\n0\nEOF\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }
  Window w(path, true);
  const QImage opened = w.window->detailImage();
  ASSERT_FALSE(opened.isNull());
  QtPainterCanvas::forgetKeptArcs();
  DrawingModel model;
  ViewState view;
  RecordingMessageBoxes messages;
  QImage alone(opened.size(), QImage::Format_RGB32);
  {
    QtPainterCanvas canvas(alone);
    ShowDrawing(path, model, view, canvas, alone.width(), alone.height(), OpeningContext{}, messages);
  }
  EXPECT_EQ(DifferingPixels(opened, alone), 0);
  // The arc shapes the halves kept serve the redraws that follow.
  Window again(path, true);
  again.wheel({300, 200}, 120);
  again.settle();
  again.wheel({300, 200}, -120);
  again.settle();
  const QImage back = again.window->detailImage();
  EXPECT_EQ(DifferingPixels(back, FromScratch(path, again.window->view(), back.size())), 0);
}

}  // namespace
