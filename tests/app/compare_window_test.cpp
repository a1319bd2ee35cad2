// 表示 → 図面比較...: the file dialog, the compare window, its list of
// changes and the picture it centres on one of them.
#include "tests/app/browser_window_fixture.h"

#include "app/compare_window.h"
#include "compare_fixture.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// The test is a plain function pointer, so Reddish and Greenish are passed by name. Each pixel is
// visited once, and a null image has width and height 0, so it counts as 0.
int CountPixels(const QImage& image, bool (*test)(const QColor&)) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += test(image.pixelColor(x, y)) ? 1 : 0;
  }
  return count;
}
// The limits are strict and all three channels matter: (255,0,0) passes, while white and yellow
// fail on their green of 255 and a half-bright (128,0,0) fails on its red. Greenish mirrors this,
// so no pixel can count as both.
bool Reddish(const QColor& c) { return c.red() > 200 && c.green() < 100 && c.blue() < 100; }
bool Greenish(const QColor& c) { return c.green() > 200 && c.red() < 100 && c.blue() < 100; }

struct CompareWindowTest : ::testing::Test {
  BrowserWindow w;
  void SetUp() override {
    ASSERT_TRUE(w.files.file("a.dxf", Bytes(Drawing(Concat({Line(0, 0, 100, 0), Circle(50, 40, 10), Text(10, 10, "ROOM 1")})))));
    ASSERT_TRUE(w.files.file("b.dxf", Bytes(Drawing(Concat({Line(0, 5, 100, 5), Circle(50, 40, 10), Text(10, 10, "ROOM 2"),
                                                            Circle(80, 60, 5)})))));
  }
  QString path(const char* name) const { return QFile::decodeName(w.files.path(name)); }
  // Searches the main window's children by object name on each call, so it returns nullptr before
  // a comparison opens and again once the window is deleted.
  CompareWindow* compareWindow() const { return w.window->findChild<CompareWindow*>(QStringLiteral("CompareForm")); }
};

TEST_F(CompareWindowTest, WithoutADrawingShownItSaysSo) {
  w.action("Compare1")->trigger();
  ASSERT_EQ(w.messages.shown().size(), 1u);
  EXPECT_EQ(w.messages.shown()[0].text, QStringLiteral("比較する図面を先に表示してください。"));
  EXPECT_EQ(w.window->findChild<QFileDialog*>(QStringLiteral("CompareOpenDialog1")), nullptr);
}

TEST_F(CompareWindowTest, TheChosenDrawingIsComparedWithTheShownOne) {
  EXPECT_EQ(w.action("Compare1")->text(), QStringLiteral("図面比較..."));
  w.window->ShowDrawingFile(path("a.dxf"));
  w.action("Compare1")->trigger();
  auto* dialog = w.window->findChild<QFileDialog*>(QStringLiteral("CompareOpenDialog1"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("比較する図面を選択"));
  // It opens in the shown drawing's folder.
  EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
            QFileInfo(path("a.dxf")).canonicalPath());
  dialog->selectFile(path("b.dxf"));
  // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
  // virtual, so the file dialog's own version still runs.
  static_cast<QDialog*>(dialog)->accept();  // as the 開く button does
  QApplication::processEvents();

  CompareWindow* compare = compareWindow();
  ASSERT_NE(compare, nullptr);
  EXPECT_TRUE(compare->isVisible());
  EXPECT_TRUE(compare->windowTitle().contains(QStringLiteral("a.dxf")));
  EXPECT_TRUE(compare->windowTitle().contains(QStringLiteral("b.dxf")));
  // A moved line is no change of its own: it counts as one deletion and one addition. With the new
  // circle that makes two additions.
  EXPECT_EQ(compare->summary()->text(), QStringLiteral("削除 1 件、追加 2 件、文字の変更 1 件"));
  QListWidget* list = compare->findChild<QListWidget*>(QStringLiteral("ChangeList1"));
  ASSERT_NE(list, nullptr);
  QStringList rows;
  for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
  // The order is part of the check: deletion, additions, then the text change. The click further
  // down relies on the added circle being row 2.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("削除　LINE (0,0)-(100,0) layer 0"), QStringLiteral("追加　LINE (0,5)-(100,5) layer 0"),
                               QStringLiteral("追加　CIRCLE (80,60) r=5 layer 0"),
                               QStringLiteral("変更　TEXT at (10,10): \"ROOM 1\" -> \"ROOM 2\" layer 0")}));
  for (const char* name : {"CompareImage1", "ChangePanel1", "CompareSummary1", "CompareFiles1", "ZoomAll1", "Close1"}) {
    EXPECT_NE(compare->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }

  // The whole picture: the changes in their colours.
  const QImage whole = compare->picture();
  EXPECT_GT(CountPixels(whole, Reddish), 20);
  EXPECT_GT(CountPixels(whole, Greenish), 20);
  // Both lines run from x = 0 to 100 and the added circle reaches only 85, so the two drawings
  // together are 100 wide. The value is kept to compare with the view after the click and after
  // ZoomAll1.
  const double wholeWidth = compare->view().FitWidth;
  EXPECT_DOUBLE_EQ(wholeWidth, 100);  // it opens on the whole of both

  // A click on the added circle centres the view on it, closer.
  const QRect circleRow = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, circleRow.center());
  EXPECT_DOUBLE_EQ(static_cast<double>(compare->view().ViewCenter.x), 80);
  EXPECT_DOUBLE_EQ(static_cast<double>(compare->view().ViewCenter.y), 60);
  EXPECT_LT(compare->view().FitWidth, wholeWidth);
  const QImage close = compare->picture();
  const QPoint middle(close.width() / 2, close.height() / 2);
  // The circle's green ring is around the middle of the picture.
  int green = 0;
  // A horizontal scan through the centre crosses the ring on its left and right side, so at least
  // two pixels are green. The centre pixel itself must not be, as the circle is an outline.
  for (int x = 0; x < close.width(); ++x) green += Greenish(close.pixelColor(x, middle.y())) ? 1 : 0;
  EXPECT_GE(green, 2);
  EXPECT_FALSE(Greenish(close.pixelColor(middle)));

  compare->findChild<QPushButton*>(QStringLiteral("ZoomAll1"))->click();
  EXPECT_DOUBLE_EQ(compare->view().FitWidth, wholeWidth);
  compare->findChild<QPushButton*>(QStringLiteral("Close1"))->click();
  QApplication::processEvents();
  // processEvents() alone does not carry out a deleteLater() requested outside a running event
  // loop, so the deferred deletions are sent explicitly before the lookup.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(compareWindow(), nullptr);
}

TEST_F(CompareWindowTest, TheSameDrawingHasNoChanges) {
  w.window->ShowDrawingFile(path("a.dxf"));
  // compareWith() takes the path directly, so no file dialog is involved, and it returns the
  // compare window or nullptr.
  CompareWindow* compare = w.window->compareWith(path("a.dxf"));
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(compare->summary()->text(), QStringLiteral("相違はありません。"));
  EXPECT_EQ(compare->changeList()->count(), 0);
  EXPECT_EQ(CountPixels(compare->picture(), Reddish), 0);
}

TEST_F(CompareWindowTest, AnUnreadableDrawingIsRefusedWithAMessage) {
  w.window->ShowDrawingFile(path("a.dxf"));
  // Drops whatever showing a.dxf may have recorded, so that the single message expected below can
  // only come from compareWith().
  w.messages.clear();
  EXPECT_EQ(w.window->compareWith(path("missing.dxf")), nullptr);
  ASSERT_EQ(w.messages.shown().size(), 1u);
  EXPECT_EQ(w.messages.shown()[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(w.messages.shown()[0].text.contains(QStringLiteral("missing.dxf")));
  EXPECT_EQ(compareWindow(), nullptr);
}

}  // namespace

int main(int argc, char** argv) { return RunWindowTests(argc, argv); }
