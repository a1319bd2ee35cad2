// The detail view as a user meets it first: keys, zoom limits, the
// crosshair, the read-outs, the placeholder and its reasons, the layer list.
#include "app/layer_list.h"
#include "app/main_window.h"
#include "tests/app/drawing_window.h"
#include "detail/navigation.h"
#include "detail/zoom_limits.h"
#include "platform/qt_canvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

const QString kFlange = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf");

struct Viewer : DrawingWindow {
  explicit Viewer(const QString& drawing = kFlange) : DrawingWindow(drawing) {}
  QString file(const char* name, const QByteArray& bytes) {
    QFile out(dir.filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
  }
  double visibleWidth() const {
    return DetailScale(window->view(), image->width(), image->height()) * image->width();
  }
  bool showsPlaceholder() const {
    const QImage& picture = window->detailImage();
    return picture.size() == image->size() &&
           (picture.pixel(picture.width() / 3, picture.height() / 3) & 0xFFFFFF) == 0x00FFFFu;
  }
};

// Pixels with red in them: drawn lines, where the black background, the aqua
// cross and the green crosshair have none.
int DrawnPixels(const QImage& image) {
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qRed(image.pixel(x, y)) != 0;
  }
  return drawn;
}

TEST(ViewerKeys, EachKeyOfTheDetailView) {
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double columns, rows;  // how far the centre moves, in tenths of the visible size
    double widthFactor;    // against the view before the key
  } cases[] = {
      {"plus", Qt::Key_Plus, Qt::ShiftModifier, 0, 0, 0.5},
      {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, 0, 0, 0.5},
      {"minus", Qt::Key_Minus, {}, 0, 0, 2},
      {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, 0, 0, 2},
      {"left", Qt::Key_Left, {}, -1, 0, 1},
      {"right", Qt::Key_Right, {}, 1, 0, 1},
      {"up", Qt::Key_Up, {}, 0, 1, 1},
      {"down", Qt::Key_Down, {}, 0, -1, 1},
  };
  for (const auto& c : cases) {
    Viewer v;
    ASSERT_TRUE(v.image->hasFocus()) << "the opened drawing takes the keys";
    const ViewState before = v.window->view();
    const double visibleWidth = v.visibleWidth();
    const double visibleHeight = visibleWidth * v.image->height() / v.image->width();
    QTest::keyClick(v.image, c.key, c.modifiers);
    const ViewState& after = v.window->view();
    EXPECT_NEAR(after.FitWidth, before.FitWidth * c.widthFactor, 1e-9) << c.what;
    EXPECT_NEAR(static_cast<double>(after.ViewCenter.x - before.ViewCenter.x), c.columns * visibleWidth / 10, 1e-6)
        << c.what;
    EXPECT_NEAR(static_cast<double>(after.ViewCenter.y - before.ViewCenter.y), c.rows * visibleHeight / 10, 1e-6)
        << c.what;
    EXPECT_FALSE(v.window->statusPanel(3)->text().isEmpty()) << c.what;
  }
  // Home and F show the whole drawing, Backspace the view before.
  for (const Qt::Key whole : {Qt::Key_Home, Qt::Key_F}) {
    Viewer v;
    const ViewState opened = v.window->view();
    v.wheel({40, 40}, 240);
    QTest::keyClick(v.image, Qt::Key_Right);
    const ViewState zoomed = v.window->view();
    QTest::keyClick(v.image, whole);
    EXPECT_EQ(v.window->view().FitWidth, opened.FitWidth);
    EXPECT_EQ(v.window->view().ViewCenter, opened.ViewCenter);
    QTest::keyClick(v.image, Qt::Key_Backspace);
    EXPECT_EQ(v.window->view().FitWidth, zoomed.FitWidth);
    EXPECT_EQ(v.window->view().ViewCenter, zoomed.ViewCenter);
  }
  // Without a drawing the keys change nothing.
  Viewer empty(QString{});
  QTest::keyClick(empty.image, Qt::Key_Plus);
  EXPECT_EQ(empty.window->view().FitWidth, 0);
}

TEST(ViewerKeys, WindowShortcuts) {
  Viewer v;
  v.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.window.get()));
  const ViewState opened = v.window->view();
  v.wheel({40, 40}, 360);
  ASSERT_NE(v.window->view().FitWidth, opened.FitWidth);
  // F5 lists the folder again; for now that opens the shown drawing anew.
  QTest::keyClick(v.image, Qt::Key_F5);
  EXPECT_EQ(v.window->view().FitWidth, opened.FitWidth);
  EXPECT_EQ(v.window->view().ViewCenter, opened.ViewCenter);
  // Ctrl+P is "詳細を印刷": it opens the detail print dialog, closed here by "中止".
  QAction* print = v.window->action(QStringLiteral("N24"));
  EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QString dialogTitle;
  QTimer::singleShot(0, [&dialogTitle] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    dialogTitle = dialog->windowTitle();
    if (auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("Button2"))) stop->click();
  });
  QTest::keyClick(v.image, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(dialogTitle, QStringLiteral("詳細印刷"));
  EXPECT_TRUE(v.messages.shown().empty());
  EXPECT_TRUE(v.window->isVisible());
  // The window is active again once the dialog has gone.
  v.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.window.get()));
  // Ctrl+Q is "終了".
  EXPECT_EQ(v.window->action(QStringLiteral("N5"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  QTest::keyClick(v.image, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(v.window->isVisible());
  EXPECT_TRUE(QFile::exists(v.dir.filePath(QStringLiteral("Korvale2025.ini"))));  // closed as by the menu
}

// With a folder listed, F5 lists it again: a drawing added meanwhile shows up.
TEST(ViewerKeys, F5ListsTheFolderAgain) {
  Viewer v(QString{});
  v.file("a.dxf", "0\nEOF\n");
  v.window->OpenPathArgument(QFile::encodeName(v.dir.path()));
  QApplication::processEvents();
  auto* list = v.window->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
  ASSERT_NE(list, nullptr);
  const int before = list->rowCount();
  v.file("b.dxf", "0\nEOF\n");
  QTest::keyClick(v.window.get(), Qt::Key_F5);
  QApplication::processEvents();
  EXPECT_EQ(list->rowCount(), before + 1);
}

// Forty notches in and eighty out: the view stops at the limits, the
// read-out (refreshed with each redraw) stays readable and the drawing stays
// on the picture.
TEST(ViewerZoom, WheelStopsAtTheLimits) {
  Viewer v;
  const QPoint centre(v.image->width() / 2, v.image->height() / 2);
  for (int i = 0; i < 40; ++i) v.wheel(centre, 120);
  const ZoomRange range = ZoomRangeOf(v.window->view());
  const double finest = DetailScale(v.window->view(), v.image->width(), v.image->height());
  EXPECT_GE(finest, range.finest);
  EXPECT_LT(finest, 2 * range.finest);
  const QString inText = v.window->statusPanel(1)->text();
  EXPECT_EQ(inText, VisibleSizeText(v.window->view(), v.image->width(), v.image->height()));
  EXPECT_NE(inText, QStringLiteral("W= 0.00 , H= 0.00"));
  for (int i = 0; i < 80; ++i) v.wheel(centre, -120);
  const double coarsest = DetailScale(v.window->view(), v.image->width(), v.image->height());
  EXPECT_LE(coarsest, range.coarsest);
  EXPECT_GT(coarsest, range.coarsest / 2);
  EXPECT_LT(v.window->statusPanel(1)->text().size(), 40);
  EXPECT_GT(DrawnPixels(v.window->detailImage()), 0);
  // The zoom-out drag stops there too.
  const double width = v.window->view().FitWidth;
  QTest::mousePress(v.image, Qt::LeftButton, {}, {300, 300});
  QTest::mouseMove(v.image, {100, 100});
  QTest::mouseRelease(v.image, Qt::LeftButton, {}, {100, 100});
  EXPECT_EQ(v.window->view().FitWidth, width);
}

TEST(ViewerPointer, CrosshairGoesWithThePointerAndReadOutsFollowTheRedraw) {
  Viewer v;
  EXPECT_EQ(v.window->statusPanel(1)->text(),
            VisibleSizeText(v.window->view(), v.image->width(), v.image->height()));  // from the opening on
  const QImage before = v.window->detailImage();
  QTest::mouseMove(v.image, {120, 90});
  EXPECT_NE(v.window->detailImage(), before);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(v.image, &leave);
  EXPECT_EQ(v.window->detailImage(), before);  // erased, not left frozen
  // After a window zoom the size read-out is the new one before any move.
  QTest::mousePress(v.image, Qt::LeftButton, {}, {100, 100});
  QTest::mouseMove(v.image, {300, 250});
  const QString whileDragging = v.window->statusPanel(1)->text();
  QTest::mouseRelease(v.image, Qt::LeftButton, {}, {300, 250});
  const QString now = v.window->statusPanel(1)->text();
  EXPECT_NE(now, whileDragging);
  EXPECT_EQ(now, VisibleSizeText(v.window->view(), v.image->width(), v.image->height()));
}

// A drawing that cannot be shown: the cross stays through resizes, and
// status panel 0 says why, without a message box; a drawing shown after it
// takes the word away.
TEST(ViewerPlaceholder, SurvivesResizesAndSaysWhy) {
  Viewer v(QString{});
  QDir(v.dir.path()).mkdir(QStringLiteral("folder"));
  const struct {
    QString path;
    const char* text;
  } cases[] = {
      {v.dir.filePath(QStringLiteral("absent.dxf")), "ファイルが見つかりません"},
      {v.file("plan.dwg", QByteArray("AC1027") + QByteArray(64, '\0')), "変換プログラムが登録されていません（DWG）"},
      {v.file("readme.txt", "hello"), "図面ファイルではありません"},
      {v.dir.filePath(QStringLiteral("folder")), "図面ファイルではありません"},
  };
  for (const auto& c : cases) {
    v.window->resize(900, 600);
    QApplication::processEvents();
    v.open(c.path);
    EXPECT_TRUE(v.showsPlaceholder()) << c.text;
    EXPECT_EQ(v.window->statusPanel(0)->text(), QString::fromUtf8(c.text));
    v.window->resize(700, 520);
    QApplication::processEvents();
    EXPECT_TRUE(v.showsPlaceholder()) << c.text << " after a resize";
  }
  EXPECT_TRUE(v.messages.shown().empty());
  v.open(kFlange);
  EXPECT_FALSE(v.showsPlaceholder());
  EXPECT_TRUE(v.window->statusPanel(0)->text().isEmpty());
  v.window->resize(900, 600);
  QApplication::processEvents();
  EXPECT_GT(DrawnPixels(v.window->detailImage()), 0);
}

// The rectangle of a row's check box, as the list's style lays it out.
QRect CheckBoxOf(const QListWidget& list, const QListWidgetItem& item) {
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualItemRect(&item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item.text();
  option.font = list.font();
  return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
}

int PixelsOf(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return count;
}

// "ヘルプ" → "操作方法": one page beside the window telling the gestures, the
// keys and measuring, the same as the README tells them.
TEST(ViewerHelp, TheOperationPageTellsTheGesturesAsTheReadmeDoes) {
  Viewer v{QString()};
  QAction* item = v.window->action(QStringLiteral("OperationHelp1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("操作方法"));
  item->trigger();
  auto* page = v.window->findChild<QDialog*>(QStringLiteral("HelpForm"));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(page->isModal());
  EXPECT_EQ(page->windowTitle(), QStringLiteral("操作方法"));
  auto* text = page->findChild<QTextBrowser*>(QStringLiteral("HelpText"));
  ASSERT_NE(text, nullptr);
  const QString shown = text->toPlainText();
  QFile readme(QStringLiteral(KORVALE_SAMPLES_DIR "/../README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString told = QString::fromUtf8(readme.readAll());
  for (const char* phrase : {"ホイール", "中ボタンでドラッグ", "右下へドラッグ", "右上へドラッグ", "左上へドラッグ",
                             "左下へドラッグ", "Shift + クリック", "相互距離", "Home / F", "Backspace", "Ctrl+L",
                             "計測モード", "図面比較"}) {
    EXPECT_TRUE(shown.contains(QString::fromUtf8(phrase))) << phrase;
    EXPECT_TRUE(told.contains(QString::fromUtf8(phrase))) << phrase;
  }
  page->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
  EXPECT_FALSE(page->isVisible());
  item->trigger();
  EXPECT_EQ(v.window->findChildren<QDialog*>(QStringLiteral("HelpForm")).size(), 1);
  EXPECT_TRUE(page->isVisible());
}

TEST(ViewerLayers, RowsReadableOnEveryColour) {
  Viewer v(QString{});
  QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
  for (const char* layer : {"L13_DOOR\n70\n0\n62\n1", "OFF_RED\n70\n0\n62\n-1", "Zeichenfl\\U+00e4che\n70\n0\n62\n5"}) {
    dxf += QByteArray("0\nLAYER\n2\n") + layer + "\n";
  }
  dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const char* layer : {"L13_DOOR", "OFF_RED", "Zeichenfl\\U+00e4che"}) {
    dxf += QByteArray("0\nLINE\n8\n") + layer + "\n10\n0\n20\n0\n11\n100\n21\n50\n";
  }
  dxf += "0\nENDSEC\n0\nEOF\n";
  v.open(v.file("layers.dxf", dxf));
  QListWidget* layers = v.window->layerList();
  ASSERT_EQ(layers->count(), 3);
  QListWidgetItem* door = layers->item(0);
  QListWidgetItem* off = layers->item(1);
  QListWidgetItem* escaped = layers->item(2);
  EXPECT_EQ(door->text(), QStringLiteral("L13_DOOR"));
  EXPECT_EQ(escaped->text(), QStringLiteral("Zeichenfläche"));  // shown decoded
  EXPECT_EQ(door->checkState(), Qt::Checked);
  EXPECT_EQ(off->checkState(), Qt::Unchecked);

  // Rows as high as the font needs: the underscore of "L13_DOOR" fits.
  const QFontMetrics metrics(layers->font());
  for (int row = 0; row < layers->count(); ++row) {
    EXPECT_GE(layers->visualItemRect(layers->item(row)).height(), metrics.height() + 2) << row;
  }
  EXPECT_LE(metrics.boundingRect(QStringLiteral("L13_DOOR")).height(), layers->visualItemRect(door).height());

  // The check boxes stand on the list's background, not on the layer's red,
  // and a checked box looks unlike an unchecked one of the same colour; the
  // red shows beside the name.
  const QImage rows = layers->viewport()->grab().toImage();
  const QRgb red = ToQColor(0x0000FF).rgb();
  const QRect doorBox = CheckBoxOf(*layers, *door);
  const QRect offBox = CheckBoxOf(*layers, *off);
  ASSERT_FALSE(doorBox.isEmpty());
  EXPECT_EQ(PixelsOf(rows, doorBox, red), 0);
  EXPECT_EQ(PixelsOf(rows, offBox, red), 0);
  EXPECT_NE(rows.copy(doorBox), rows.copy(offBox));
  const QRect doorRow = layers->visualItemRect(door);
  const QRect besideTheBox(QPoint(doorBox.right() + 1, doorRow.top()), doorRow.bottomRight());
  EXPECT_GT(PixelsOf(rows, besideTheBox.intersected(rows.rect()), red), doorRow.height() * 10);

  // The decoded row switches the layer stored with escapes.
  escaped->setCheckState(Qt::Unchecked);
  EXPECT_EQ(v.window->detailEntitiesDrawn(), 1);  // the door alone
  escaped->setCheckState(Qt::Checked);
  EXPECT_EQ(v.window->detailEntitiesDrawn(), 2);
}

}  // namespace
