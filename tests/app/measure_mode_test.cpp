#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "app/main_window.h"
#include "tests/app/drawing_window.h"
#include "detail/navigation.h"

namespace {

// A 100 x 100 square outline from the origin and a circle of radius 30
// beside it, in millimetres.
const char kDrawing[] =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n100\n20\n0\n10\n100\n20\n100\n10\n0\n20\n100\n"
    "0\nCIRCLE\n8\n0\n10\n200\n20\n50\n40\n30\n"
    "0\nENDSEC\n0\nEOF\n";

struct MeasureFixture : DrawingWindow {
  QPlainTextEdit* panel = nullptr;

  MeasureFixture() {
    const QString path = dir.filePath(QStringLiteral("room.dxf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(kDrawing) != qint64(sizeof kDrawing - 1)) {
      throw std::runtime_error("cannot write");
    }
    file.close();
    open(path);
    panel = window->findChild<QPlainTextEdit*>(QStringLiteral("MeasurePanel"));
  }
  QPoint pixelOf(real80 x, real80 y) const {
    const ViewState& v = window->view();
    const double s = ViewScale(v.FitWidth, v.FitHeight, image->width(), image->height(), v.ZoomFactor);
    return WorldToPixel({x - v.ViewCenter.x, y - v.ViewCenter.y, 0}, {image->width() / 2, image->height() / 2}, s);
  }
  void click(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseMove(image, at);
    QTest::mouseClick(image, Qt::LeftButton, modifiers, at);
  }
  QString text() const { return panel->toPlainText(); }
};

TEST(MeasureMode, PointsSnapAndThePanelReadsDistanceAngleAndAreas) {
  MeasureFixture f;
  ASSERT_NE(f.panel, nullptr);
  auto* button = f.window->findChild<QToolButton*>(QStringLiteral("MeasureButton"));
  ASSERT_NE(button, nullptr);
  QAction* item = f.window->action(QStringLiteral("Measure1"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(f.panel->isVisibleTo(f.window.get()));

  // M on the detail view enters the mode: button, menu item and panel follow.
  f.image->setFocus();
  QTest::keyClick(f.image, Qt::Key_M);
  EXPECT_TRUE(button->isChecked());
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(f.panel->isVisibleTo(f.window.get()));
  EXPECT_TRUE(f.panel->isReadOnly());

  // Clicks a few pixels off the corners land on them; the view stays.
  const ViewState before = f.window->view();
  f.click(f.pixelOf(0, 0) + QPoint(3, -2));
  EXPECT_TRUE(f.text().contains(QStringLiteral("点 1 (端点): X= 0.000  Y= 0.000"))) << f.text().toStdString();
  EXPECT_TRUE(f.text().startsWith(QStringLiteral("単位: mm\n")));
  f.click(f.pixelOf(100, 100) + QPoint(-2, 3));
  EXPECT_TRUE(f.text().contains(QStringLiteral("距離 = 141.421 mm"))) << f.text().toStdString();
  EXPECT_TRUE(f.text().contains(QStringLiteral("ΔX = 100.000 mm  ΔY = 100.000 mm")));
  EXPECT_TRUE(f.text().contains(QStringLiteral("角度 = 45.000°")));
  EXPECT_EQ(f.window->view().ViewCenter, before.ViewCenter);
  EXPECT_EQ(f.window->view().FitWidth, before.FitWidth);

  // A third point on the square's side's midpoint, then Enter closes the chain.
  f.click(f.pixelOf(0, 50) + QPoint(2, 2));
  EXPECT_TRUE(f.text().contains(QStringLiteral("点 3 (中点): X= 0.000  Y= 50.000"))) << f.text().toStdString();
  QTest::keyClick(f.image, Qt::Key_Return);
  EXPECT_TRUE(f.text().contains(QStringLiteral("面積 = 2500.000 mm²"))) << f.text().toStdString();

  // A double click closes a chain too.
  f.click(f.pixelOf(0, 0));
  f.click(f.pixelOf(100, 0));
  f.click(f.pixelOf(100, 100));
  QTest::mouseDClick(f.image, Qt::LeftButton, {}, f.pixelOf(0, 100));
  EXPECT_TRUE(f.text().contains(QStringLiteral("面積 = 10000.000 mm²"))) << f.text().toStdString();
  EXPECT_TRUE(f.text().contains(QStringLiteral("周長 = 400.000 mm")));

  // Ctrl+click: the circle's and the closed outline's area.
  f.click(f.pixelOf(230, 50) + QPoint(1, 0), Qt::ControlModifier);
  EXPECT_TRUE(f.text().contains(QStringLiteral("円\n面積 = 2827.433 mm²\n周長 = 188.496 mm")))
      << f.text().toStdString();
  f.click(f.pixelOf(60, 0) + QPoint(0, 2), Qt::ControlModifier);
  EXPECT_TRUE(f.text().contains(QStringLiteral("閉じた外形\n面積 = 10000.000 mm²\n周長 = 400.000 mm")))
      << f.text().toStdString();

  // The text can be copied.
  f.panel->selectAll();
  f.panel->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), f.text());
  // Esc there leaves the mode as on the picture; the button enters it again.
  f.panel->setFocus();
  QTest::keyClick(f.panel, Qt::Key_Escape);
  EXPECT_FALSE(button->isChecked());
  button->click();
  EXPECT_TRUE(button->isChecked());

  // Shift+click still picks as before.
  const QPoint onCircle = f.pixelOf(200, 80);
  QTest::mousePress(f.image, Qt::LeftButton, Qt::ShiftModifier, onCircle);
  QTest::mouseRelease(f.image, Qt::LeftButton, Qt::ShiftModifier, onCircle);
  EXPECT_EQ(f.window->statusPanel(0)->text(), QStringLiteral("[0] 円半径 = 30.000"));

  // Esc leaves the mode; a click re-centres again.
  f.image->setFocus();
  QTest::keyClick(f.image, Qt::Key_Escape);
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(f.panel->isVisibleTo(f.window.get()));
  f.click(f.pixelOf(0, 0));
  EXPECT_NE(f.window->view().ViewCenter, before.ViewCenter);
}

TEST(MeasureMode, TheMenuItemAndTheButtonSwitchTheMode) {
  MeasureFixture f;
  QAction* item = f.window->action(QStringLiteral("Measure1"));
  auto* button = f.window->findChild<QToolButton*>(QStringLiteral("MeasureButton"));
  item->trigger();
  EXPECT_TRUE(button->isChecked());
  button->click();
  EXPECT_FALSE(item->isChecked());
  // Outside the mode M is the only measuring key: Enter and Esc do nothing to it.
  f.image->setFocus();
  QTest::keyClick(f.image, Qt::Key_Escape);
  EXPECT_FALSE(button->isChecked());
  // The marks are drawn over the picture, never into it: none of their
  // colours is in the picture after points were placed and a snap shown.
  button->click();
  f.click(f.pixelOf(0, 0));
  f.click(f.pixelOf(100, 0));
  QTest::mouseMove(f.image, f.pixelOf(50, 0) + QPoint(1, 1));
  EXPECT_TRUE(f.text().contains(QStringLiteral("距離 = 100.000 mm")));
  const QImage shown = f.window->detailImage().convertToFormat(QImage::Format_RGB32);
  int marked = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb pixel = shown.pixel(x, y) & 0xFFFFFF;
      marked += pixel == 0x00C8FF || pixel == 0xFFDC00;
    }
  }
  EXPECT_EQ(marked, 0);
}

}  // namespace
