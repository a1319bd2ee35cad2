#include "app/main_window.h"
#include "tests/app/drawing_window.h"
#include "detail/navigation.h"
#include "platform/qt_canvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// A drawing of the test's own in a temporary folder; its path.
QString WriteDrawing(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) throw std::runtime_error("cannot write");
  return path;
}

struct DetailFixture : DrawingWindow {
  explicit DetailFixture(const QString& drawing = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"))
      : DrawingWindow(drawing) {}
  TAcadPoint world(QPoint pixel) const {
    return DetailPixelToWorld(window->view(), pixel, image->width(), image->height());
  }
  QPoint pixelOf(const TAcadPoint& p) const {
    const ViewState& v = window->view();
    const double s = ViewScale(v.FitWidth, v.FitHeight, image->width(), image->height(), v.ZoomFactor);
    return WorldToPixel({p.x - v.ViewCenter.x, p.y - v.ViewCenter.y, 0}, {image->width() / 2, image->height() / 2}, s);
  }
  void drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(image, button, modifiers, from);
    QTest::mouseMove(image, to);
    QTest::mouseRelease(image, button, modifiers, to);
  }
};

TEST(DetailView, DragDirectionsChooseTheGesture) {
  DetailFixture f;
  const ViewState opened = f.window->view();
  ASSERT_GT(opened.FitWidth, 0);
  const TAcadPoint a = f.world({10, 10});
  const TAcadPoint b = f.world({200, 150});
  f.drag(Qt::LeftButton, {10, 10}, {200, 150});  // right and down: window zoom
  EXPECT_NEAR(f.window->view().FitWidth, static_cast<double>(b.x - a.x), 1e-9);
  EXPECT_NEAR(f.window->view().FitHeight, static_cast<double>(a.y - b.y), 1e-9);
  const double zoomed = f.window->view().FitWidth;
  f.drag(Qt::RightButton, {200, 150}, {10, 10});  // left and up: zoom out
  EXPECT_NEAR(f.window->view().FitWidth, 2 * zoomed, 1e-9);
  f.drag(Qt::LeftButton, {200, 10}, {10, 150});  // left and down: the view before
  EXPECT_NEAR(f.window->view().FitWidth, zoomed, 1e-9);
  f.drag(Qt::LeftButton, {10, 150}, {200, 10});  // right and up: the whole drawing
  EXPECT_EQ(f.window->view().FitWidth, opened.FitWidth);
  EXPECT_EQ(f.window->view().ViewCenter, opened.ViewCenter);
  // 10 right and 50 down is a click: re-centred on the midpoint, size kept.
  const TAcadPoint mid = f.world({105, 125});
  f.drag(Qt::LeftButton, {100, 100}, {110, 150});
  EXPECT_EQ(f.window->view().FitWidth, opened.FitWidth);
  EXPECT_NEAR(static_cast<double>(f.window->view().ViewCenter.x), static_cast<double>(mid.x), 1e-6);
  EXPECT_FALSE(f.window->statusPanel(3)->text().isEmpty());
}

TEST(DetailView, MiddleDragPansOnRelease) {
  DetailFixture f;
  const TAcadPoint underPress = f.world({100, 100});
  f.drag(Qt::MiddleButton, {100, 100}, {150, 100});  // purely horizontal: no preview, still a pan
  const QPoint now = f.pixelOf(underPress);
  EXPECT_EQ(now, QPoint(150, 100));
}

TEST(DetailView, WheelZoomsAboutTheCursorOnlyOverTheImage) {
  DetailFixture f;
  const QPoint cursor(123, 77);
  const TAcadPoint before = f.world(cursor);
  const double width = f.window->view().FitWidth;
  f.wheel(cursor, 120);
  EXPECT_NEAR(f.window->view().FitWidth, width / 2, 1e-9);
  const TAcadPoint after = f.world(cursor);
  EXPECT_NEAR(static_cast<double>(after.x), static_cast<double>(before.x), 1e-9);
  EXPECT_NEAR(static_cast<double>(after.y), static_cast<double>(before.y), 1e-9);
  f.wheel(cursor, -120);
  EXPECT_NEAR(f.window->view().FitWidth, width, 1e-9);
  f.wheel({-5, 10}, 120);  // outside the image
  EXPECT_NEAR(f.window->view().FitWidth, width, 1e-9);
}

// Touchpads turn the wheel in parts of a notch (120): the parts add up, and
// each whole notch of their sum zooms once in its direction.
TEST(DetailView, PartialWheelTurnsAddUpToNotches) {
  const struct {
    const char* what;
    QList<int> deltas;
    double widthFactor;
  } cases[] = {
      {"one notch", {120}, 0.5},
      {"eight eighths", {15, 15, 15, 15, 15, 15, 15, 15}, 0.5},
      {"two halves", {60, 60}, 0.5},
      {"not yet a notch", {60, 45}, 1},
      {"back and forth", {60, -30, 90}, 0.5},
      {"four halves down", {-60, -60, -60, -60}, 4},
      {"two notches at once", {240}, 0.25},
  };
  for (const auto& c : cases) {
    DetailFixture f;
    const double width = f.window->view().FitWidth;
    for (const int delta : c.deltas) f.wheel({123, 77}, delta);
    EXPECT_NEAR(f.window->view().FitWidth, width * c.widthFactor, 1e-9 * width) << c.what;
  }
}

// A new size repaints the same region with the culled redraw: what lies
// wholly outside the picture is not drawn.
TEST(DetailView, ResizeRepaintsCulled) {
  DetailFixture f;
  f.drag(Qt::LeftButton, {10, 150}, {200, 10});  // the whole drawing, drawn in full
  const int whole = f.window->detailEntitiesDrawn();
  ASSERT_GT(whole, 0);
  for (int notch = 0; notch < 3; ++notch) f.wheel({5, 5}, 120);  // into a corner
  const ViewState zoomed = f.window->view();
  f.window->resize(700, 500);
  QApplication::processEvents();
  ASSERT_EQ(f.window->detailImage().size(), f.image->size());
  EXPECT_LT(f.window->detailEntitiesDrawn(), whole);
  EXPECT_EQ(f.window->view().ViewCenter, zoomed.ViewCenter);
  EXPECT_EQ(f.window->view().FitWidth, zoomed.FitWidth);
}

TEST(DetailView, ShiftClicksMeasureLines) {
  QTemporaryDir dir;
  DetailFixture f(WriteDrawing(dir, "parallel.dxf",
                               "0\nSECTION\n2\nENTITIES\n"
                               "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n100\n21\n0\n"
                               "0\nLINE\n8\nA\n10\n0\n20\n5\n11\n100\n21\n5\n"
                               "0\nCIRCLE\n8\nA\n10\n50\n20\n40\n40\n10\n"
                               "0\nENDSEC\n0\nEOF\n"));
  const QPoint first = f.pixelOf({50, -0.5L, 0});
  QTest::mousePress(f.image, Qt::LeftButton, Qt::ShiftModifier, first);
  QTest::mouseRelease(f.image, Qt::LeftButton, Qt::ShiftModifier, first);
  EXPECT_EQ(f.window->statusPanel(0)->text(), QStringLiteral("[A] 長さ = 100.000"));
  const QPoint second = f.pixelOf({50, 5.5L, 0});
  QTest::mousePress(f.image, Qt::LeftButton, Qt::ShiftModifier, second);
  QTest::mouseRelease(f.image, Qt::LeftButton, Qt::ShiftModifier, second);
  EXPECT_EQ(f.window->statusPanel(0)->text(), QStringLiteral("[A] 長さ = 100.000 相互距離 = 5.000"));
  const QPoint nearCircle = f.pixelOf({50, 51, 0});
  const QImage before = f.window->detailImage();
  QTest::mousePress(f.image, Qt::LeftButton, Qt::ShiftModifier, nearCircle);
  EXPECT_EQ(f.window->statusPanel(0)->text(), QStringLiteral("[A] 円半径 = 10.000"));
  EXPECT_NE(f.window->detailImage(), before);  // highlighted while held
  QTest::mouseRelease(f.image, Qt::LeftButton, Qt::ShiftModifier, nearCircle);
  EXPECT_EQ(f.window->detailImage(), before);  // and gone after
  EXPECT_EQ(f.window->lastMeasuredLine().st.y, 5.0L);
}

// Message boxes that fail when the reader reports a bad value, so that
// opening stops part-way with the model holding a partial read.
class FailingReaderMessages final : public MessageBoxes {
public:
  MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons) override {
    if (caption == QStringLiteral("Pelthorne")) throw std::runtime_error("message box failed");
    return shown.show(text, caption, icon, buttons);
  }
  RecordingMessageBoxes shown;
};

// Pixels with red in them: the white of a drawn line, where the black
// background, the aqua cross and the green crosshair have none.
int DrawnPixels(const QImage& image) {
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qRed(image.pixel(x, y)) != 0;
  }
  return drawn;
}

// An opening that fails after its message leaves the name of the file it
// tried on the label and nothing that redraws the half-read model.
TEST(DetailView, AFailedOpeningRedrawsNothingOfIt) {
  QTemporaryDir dir;
  FailingReaderMessages messages;
  TForm1::Options options;
  options.settingsPath = dir.filePath(QStringLiteral("Korvale2025.ini"));
  options.conversionFolder = dir.filePath(QStringLiteral("converted"));
  options.messages = &messages;
  TForm1 window(options);
  window.resize(900, 600);
  window.show();
  window.ShowDrawingFile(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"));
  QApplication::processEvents();
  QWidget* image = window.detailImageWidget();
  const auto world = [&](QPoint pixel) {
    const TAcadPoint p = DetailPixelToWorld(window.view(), pixel, image->width(), image->height());
    return QByteArray::number(static_cast<double>(p.x), 'f', 6) + "\n" +
           QByteArray::number(static_cast<double>(p.y), 'f', 6) + "\n";
  };
  // A line across the picture as it stands, then a value that stops the read.
  const QString broken = dir.filePath(QStringLiteral("broken.dxf"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n" + world({50, 50}) + "11\n" + world({400, 300}) +
             "0\nLINE\n10\nx,y\n0\nENDSEC\n0\nEOF\n");
  file.close();
  window.ShowDrawingFile(broken);
  ASSERT_EQ(messages.shown.shown().size(), 1u);
  EXPECT_EQ(messages.shown.shown()[0].caption, QStringLiteral("情報"));
  EXPECT_EQ(window.shownDrawingLabel()->text(), QStringLiteral("broken.dxf"));
  const QImage placeholder = window.detailImage();
  EXPECT_EQ(placeholder.pixel(image->width() / 3, image->height() / 3) & 0xFFFFFF, 0x00FFFFu);  // the aqua cross
  // A pan preview, a measuring click, a wheel turn: none draws the partial line.
  QTest::mousePress(image, Qt::MiddleButton, {}, {200, 200});
  QTest::mouseMove(image, {260, 240});
  EXPECT_EQ(DrawnPixels(window.detailImage()), 0);
  QTest::mouseRelease(image, Qt::MiddleButton, {}, {260, 240});
  QTest::mousePress(image, Qt::LeftButton, Qt::ShiftModifier, {225, 175});
  EXPECT_EQ(DrawnPixels(window.detailImage()), 0);
  QTest::mouseRelease(image, Qt::LeftButton, Qt::ShiftModifier, {225, 175});
  QWheelEvent wheel(QPointF(225, 175), QPointF(image->mapToGlobal(QPoint(225, 175))), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(image, &wheel);
  EXPECT_EQ(DrawnPixels(window.detailImage()), 0);
}

TEST(DetailPanels, TextFilterAndJump) {
  DetailFixture f(QStringLiteral(KORVALE_SAMPLES_DIR "/r2018_office_utf8.dxf"));
  QListWidget* texts = f.window->textList();
  ASSERT_EQ(texts->count(), 2);
  f.window->textFilter()->setText(QStringLiteral("該当なし"));
  EXPECT_EQ(texts->count(), 0);
  f.window->textFilter()->clear();
  ASSERT_EQ(texts->count(), 2);
  EXPECT_EQ(texts->item(0)->text(), QStringLiteral("会議室 あい"));
  // Left-aligned single-line text: centred on its insertion point.
  QTest::mouseClick(texts->viewport(), Qt::LeftButton, {}, texts->visualItemRect(texts->item(0)).center());
  EXPECT_EQ(f.window->view().ViewCenter, (TAcadPoint{1000, 3000, 0}));
  // The MTEXT: on its insertion point too.
  QTest::mouseClick(texts->viewport(), Qt::LeftButton, {}, texts->visualItemRect(texts->item(1)).center());
  EXPECT_EQ(f.window->view().ViewCenter, (TAcadPoint{5500, 3500, 0}));
}

// The arrow keys move through the lists as clicks do; filling a list
// moves nothing; a click on the row already chosen acts again.
TEST(DetailPanels, ArrowKeysActLikeClicks) {
  DetailFixture f(QStringLiteral(KORVALE_SAMPLES_DIR "/r2018_office_utf8.dxf"));
  const ViewState opened = f.window->view();
  QListWidget* texts = f.window->textList();
  ASSERT_EQ(texts->count(), 2);
  EXPECT_EQ(f.window->view().ViewCenter, opened.ViewCenter);  // filling the list jumped nowhere
  QTest::keyClick(texts, Qt::Key_Down);
  EXPECT_EQ(f.window->view().ViewCenter, (TAcadPoint{5500, 3500, 0}));
  QTest::keyClick(texts, Qt::Key_Up);
  EXPECT_EQ(f.window->view().ViewCenter, (TAcadPoint{1000, 3000, 0}));
  f.wheel({10, 10}, 120);  // away from the text
  ASSERT_NE(f.window->view().ViewCenter, (TAcadPoint{1000, 3000, 0}));
  QTest::mouseClick(texts->viewport(), Qt::LeftButton, {}, texts->visualItemRect(texts->item(0)).center());
  EXPECT_EQ(f.window->view().ViewCenter, (TAcadPoint{1000, 3000, 0}));
  QTest::mouseClick(texts->viewport(), Qt::LeftButton, {}, texts->visualItemRect(texts->item(1)).center());
  EXPECT_EQ(f.window->view().ViewCenter, (TAcadPoint{5500, 3500, 0}));
  f.wheel({10, 10}, 120);
  const TAcadPoint before = f.window->view().ViewCenter;
  f.window->textFilter()->setText(QStringLiteral("会"));  // refills the list quietly
  f.window->textFilter()->clear();
  EXPECT_EQ(f.window->view().ViewCenter, before);

  // A layer chosen with the keys blinks as a clicked one does.
  DetailFixture flange;
  QListWidget* layers = flange.window->layerList();
  flange.window->blinkSwitch()->setChecked(true);
  QTest::keyClick(layers, Qt::Key_Down);  // layer "0": nothing of its own to blink
  ASSERT_EQ(layers->currentRow(), 0);
  const QImage shown = flange.window->detailImage();
  bool flashed = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { flashed = flashed || flange.window->detailImage() != shown; });
  watch.start(0);
  QTest::keyClick(layers, Qt::Key_Down);  // the centre lines
  watch.stop();
  EXPECT_EQ(layers->currentItem()->text(), QStringLiteral("中心線"));
  EXPECT_TRUE(flashed);
  EXPECT_EQ(flange.window->detailImage(), shown);
}

TEST(DetailPanels, ViewBox) {
  DetailFixture f(QStringLiteral(KORVALE_SAMPLES_DIR "/r2018_office_utf8.dxf"));
  QComboBox* views = f.window->viewBox();
  ASSERT_EQ(views->count(), 3);
  const int named = views->findText(QStringLiteral("会議室"));
  views->setCurrentIndex(named);
  emit views->activated(named);
  EXPECT_EQ(f.window->view().FitWidth, 4000);
  views->setCurrentIndex(0);
  emit views->activated(0);
  emit views->activated(0);
  EXPECT_EQ(f.window->view().PrevFitWidth, f.window->view().FitWidth);  // the previous view is the whole drawing
  DetailFixture plain;
  EXPECT_EQ(plain.window->viewBox()->count(), 1);
  EXPECT_EQ(plain.window->viewBox()->itemText(0), QStringLiteral("NoView"));
}

// The pictures the detail view is painted with, in order, each one once
// however often it is painted in a row.
class PaintedPictures final : public QObject {
public:
  PaintedPictures(const TForm1& window, QWidget* image) : window_(window) { image->installEventFilter(this); }
  std::vector<QImage> pictures;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    const QImage& shown = window_.detailImage();
    if (pictures.empty() || pictures.back() != shown) pictures.push_back(shown.copy());
    return false;
  }

private:
  const TForm1& window_;
};

// Pixels of `a` that differ from `b`.
std::vector<QPoint> ChangedPixels(const QImage& a, const QImage& b) {
  std::vector<QPoint> changed;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) changed.emplace_back(x, y);
    }
  }
  return changed;
}

// Whether a pixel lies within `reach` pixels of one of `marked`.
bool Near(const QImage& marked, QPoint p, int reach) {
  for (int y = std::max(0, p.y() - reach); y <= std::min(marked.height() - 1, p.y() + reach); ++y) {
    for (int x = std::max(0, p.x() - reach); x <= std::min(marked.width() - 1, p.x() + reach); ++x) {
      if (marked.pixelIndex(x, y) != 0) return true;
    }
  }
  return false;
}

// Checks one blink of the centre lines as painted: three flashes of the same
// picture, each followed by the picture it flashed over; a flash inverts the
// lines (`lines`: where they are drawn) with a broad pen and nothing away
// from them.
void ExpectThreeFlashesOfTheLines(std::vector<QImage> painted, const QImage& under, const QImage& lines) {
  while (!painted.empty() && painted.front() == under) painted.erase(painted.begin());
  ASSERT_EQ(painted.size(), 6u) << "three flashes, each put back";
  const QImage& flash = painted[0];
  for (int i = 0; i < 6; i += 2) {
    EXPECT_TRUE(painted[size_t(i)] == flash) << "flash " << i / 2 + 1;
    EXPECT_TRUE(painted[size_t(i) + 1] == under) << "after flash " << i / 2 + 1;
  }
  const std::vector<QPoint> flashed = ChangedPixels(flash, under);
  ASSERT_FALSE(flashed.empty());
  int inverted = 0;
  int nearLines = 0;
  for (const QPoint p : flashed) {
    inverted += ((flash.pixel(p) ^ under.pixel(p)) & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0;
    nearLines += Near(lines, p, 4) ? 1 : 0;
  }
  EXPECT_EQ(inverted, int(flashed.size()));
  EXPECT_EQ(nearLines, int(flashed.size()));
  int covered = 0;
  int drawn = 0;
  for (int y = 0; y < lines.height(); ++y) {
    for (int x = 0; x < lines.width(); ++x) {
      if (lines.pixelIndex(x, y) == 0) continue;
      ++drawn;
      covered += flash.pixel(x, y) != under.pixel(x, y) ? 1 : 0;
    }
  }
  // Nearly every pixel of the lines flashes (a joint inverted twice may not),
  // and the broad pen flashes several times as many as the lines have.
  EXPECT_GE(covered, drawn * 9 / 10);
  EXPECT_GT(int(flashed.size()), 3 * drawn);
}

TEST(DetailPanels, LayerChecksAndBlink) {
  DetailFixture f;
  QListWidget* layers = f.window->layerList();
  ASSERT_EQ(layers->count(), 4);
  EXPECT_EQ(layers->item(1)->text(), QStringLiteral("中心線"));
  // A click on a row's name, as the mouse gives it.
  const auto click = [layers](int row) {
    const QRect name = layers->visualItemRect(layers->item(row));
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, {}, QPoint(name.right() - 4, name.center().y()));
    QApplication::processEvents();
  };
  const QImage before = f.window->detailImage();
  // Where the centre lines are drawn, as a mask: the picture with only them
  // switched on against the one with nothing on.
  std::vector<Qt::CheckState> opened;
  for (int row = 0; row < layers->count(); ++row) opened.push_back(layers->item(row)->checkState());
  const auto showOnly = [layers](int shown) {
    for (int row = 0; row < layers->count(); ++row) {
      layers->item(row)->setCheckState(row == shown ? Qt::Checked : Qt::Unchecked);
    }
  };
  showOnly(-1);
  const QImage blank = f.window->detailImage();
  showOnly(1);
  QImage lines(before.size(), QImage::Format_Mono);
  lines.fill(0);
  for (const QPoint p : ChangedPixels(f.window->detailImage(), blank)) lines.setPixel(p, 1);
  for (int row = 0; row < layers->count(); ++row) layers->item(row)->setCheckState(opened[size_t(row)]);
  EXPECT_EQ(f.window->detailImage(), before);
  layers->item(1)->setCheckState(Qt::Unchecked);  // switch the centre lines off
  const QImage without = f.window->detailImage();
  EXPECT_NE(without, before);
  layers->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(f.window->detailImage(), before);

  f.window->blinkSwitch()->setChecked(true);
  {
    // Layer "0" has no entity of its own (the bolts inserted on 外形 took
    // that layer): blinking it leaves the picture alone.
    PaintedPictures painted(*f.window, f.image);
    click(0);
    for (const QImage& picture : painted.pictures) EXPECT_TRUE(picture == before) << "a picture painted meanwhile";
    EXPECT_EQ(f.window->detailImage(), before);
  }
  {
    // The centre lines flash three times and the picture is drawn again as it was.
    PaintedPictures painted(*f.window, f.image);
    click(1);
    ExpectThreeFlashesOfTheLines(painted.pictures, before, lines);
    EXPECT_EQ(f.window->detailImage(), before);
  }
  {
    // Switched off, they still flash, and the picture stays without them.
    layers->item(1)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(f.window->detailImage(), without);
    PaintedPictures painted(*f.window, f.image);
    click(1);  // the row chosen already
    ExpectThreeFlashesOfTheLines(painted.pictures, without, lines);
    EXPECT_EQ(f.window->detailImage(), without);
  }
  {
    // With the switch off a click only chooses the layer.
    f.window->blinkSwitch()->setChecked(false);
    PaintedPictures painted(*f.window, f.image);
    click(1);
    for (const QImage& picture : painted.pictures) EXPECT_TRUE(picture == without) << "a picture painted meanwhile";
    EXPECT_EQ(layers->item(1)->checkState(), Qt::Unchecked);
  }
}

// A layer switched off in the file and ticked in the list is part of the
// whole drawing from then on: Home shows it.
TEST(DetailPanels, TickingALayerWidensTheWholeDrawing) {
  QTemporaryDir dir;
  DetailFixture f(WriteDrawing(dir, "far.dxf",
                               "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                               "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                               "0\nLAYER\n2\nFAR\n70\n0\n62\n-3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
                               "0\nSECTION\n2\nENTITIES\n"
                               "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n"
                               "0\nLINE\n8\nFAR\n10\n100\n20\n100\n11\n200\n21\n150\n0\nENDSEC\n0\nEOF\n"));
  EXPECT_EQ(f.window->view().FitWidth, 10);
  QListWidget* layers = f.window->layerList();
  const QList<QListWidgetItem*> found = layers->findItems(QStringLiteral("FAR"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  ASSERT_EQ(found[0]->checkState(), Qt::Unchecked);
  found[0]->setCheckState(Qt::Checked);
  f.image->setFocus();
  QTest::keyClick(f.image, Qt::Key_Home);
  EXPECT_EQ(f.window->view().FitWidth, 200);
  EXPECT_EQ(f.window->view().FitHeight, 150);
  // Switched off again, the whole drawing is the near line's.
  found[0]->setCheckState(Qt::Unchecked);
  QTest::keyClick(f.image, Qt::Key_Home);
  EXPECT_EQ(f.window->view().FitWidth, 10);
}

// The text list is one list: what it holds at opening is what it holds after
// a filter is typed and cleared, the drawing's texts and its blocks' texts
// as drawn, without MTEXT codes.
TEST(DetailPanels, TheTextListIsTheSameAtOpeningAndAfterFiltering) {
  const QString drawing =
      QStringLiteral(KORVALE_CORPUS_DIR) + QStringLiteral("/dxf/jw_cad-jdu/E022-118　踏板　F-24035.dxf");
  if (!QFileInfo::exists(drawing)) GTEST_SKIP() << "the corpus is absent";
  DetailFixture f(drawing);
  QListWidget* texts = f.window->textList();
  const auto rows = [texts] {
    QStringList out;
    for (int row = 0; row < texts->count(); ++row) out << texts->item(row)->text();
    return out;
  };
  const QStringList opened = rows();
  EXPECT_GT(opened.size(), 4);  // the title block's texts too
  EXPECT_TRUE(opened.contains(QStringLiteral("株式会社ダイサン")));
  for (const QString& text : opened) EXPECT_FALSE(text.contains(QLatin1Char('\\'))) << text.toStdString();
  f.window->textFilter()->setText(QStringLiteral("x"));
  f.window->textFilter()->clear();
  EXPECT_EQ(rows(), opened);
}

TEST(DetailPanels, PageSwitchEnablesTheMenus) {
  DetailFixture f;
  EXPECT_FALSE(f.window->action(QStringLiteral("N13"))->isEnabled());
  EXPECT_TRUE(f.window->action(QStringLiteral("N24"))->isEnabled());
  f.window->pages()->setCurrentIndex(0);
  EXPECT_TRUE(f.window->action(QStringLiteral("N13"))->isEnabled());
  EXPECT_FALSE(f.window->action(QStringLiteral("WMF1"))->isEnabled());
  // The list page was not built for this folder: it is now, and panel 3 shows how long it took.
  EXPECT_TRUE(f.window->statusPanel(3)->text().contains(QLatin1Char('.')));
  const ViewState before = f.window->view();
  f.wheel({50, 50}, 120);  // the wheel does nothing on the list page
  EXPECT_EQ(f.window->view().ZoomFactor, before.ZoomFactor);
  EXPECT_EQ(f.window->view().FitWidth, before.FitWidth);
  f.window->pages()->setCurrentIndex(1);
  EXPECT_FALSE(f.window->action(QStringLiteral("N13"))->isEnabled());
  EXPECT_TRUE(f.window->action(QStringLiteral("N24"))->isEnabled());
  EXPECT_TRUE(f.window->action(QStringLiteral("WMF1"))->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
