#include "tests/app/browser_window_fixture.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

namespace {

const QByteArray kDwg = QByteArray("AC1015") + QByteArray(200, '\0');

TEST(FileList, ListsDxfAndDwgWithSizesAndTimes) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file("a.DXF", QByteArray(2048, ' ')));
  ASSERT_TRUE(w.files.file("B.dwg", QByteArray(1023, ' ')));
  ASSERT_TRUE(w.files.file("c.dxb", "x"));
  const QDateTime when(QDate(2023, 5, 4), QTime(13, 45, 10));
  QFile touched(QFile::decodeName(w.files.path("a.DXF")));
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(when, QFileDevice::FileModificationTime));
  touched.close();
  w.list(w.files.root);

  QTableWidget* grid = w.grid();
  QStringList headers;
  for (int c = 0; c < grid->columnCount(); ++c) headers << grid->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, (QStringList{QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Size"),
                                  QStringLiteral("Time"), QStringLiteral("..."), QStringLiteral("DWGCODEPAGE")}));
  EXPECT_EQ(grid->columnWidth(0), 150);
  EXPECT_EQ(grid->rowHeight(0), 16);
  EXPECT_EQ(w.column(0), (QStringList{QStringLiteral("a.DXF"), QStringLiteral("B.dwg")}));
  EXPECT_EQ(w.column(2), (QStringList{QStringLiteral("2KB"), QStringLiteral("0KB")}));
  EXPECT_EQ(w.cell(0, 3), QStringLiteral("2023/05/04 13:45"));
  // The list page's thumbnails fill Version: a DXF without $ACADVER, a DWG
  // whose stamp is blank.
  EXPECT_EQ(w.column(1), (QStringList{QStringLiteral("----"), QStringLiteral("      ")}));
  EXPECT_EQ(grid->currentRow(), 0);
  // List page: the scan's time for the thumbnails shows in panel 3.
  EXPECT_TRUE(w.window->statusPanel(3)->text().contains(QLatin1Char('.')));

  // A rescan after the files changed shows the new state, with the filled-in
  // columns emptied again.
  w.window->findChild<QAction*>(QStringLiteral("DXF1"))->trigger();
  EXPECT_FALSE(w.cell(1, 1).isEmpty());
  ASSERT_EQ(::unlink(w.files.path("a.DXF").constData()), 0);
  QTest::mouseClick(w.pathLabel(), Qt::LeftButton);
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("B.dwg")});
  // The columns were emptied and filled again by the thumbnails, not left from the scan.
  EXPECT_EQ(w.cell(0, 4), QStringLiteral("DWG (200x136)"));
}

TEST(FileList, EmptyFoldersAndFoldersWithoutDrawings) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    QString status;
  };
  const std::vector<Case> cases = {
      {"nothing matches *.d??", {"notes.txt"}, QStringLiteral("before")},
      {"only other d?? kinds", {"a.doc", "b.dwl"}, QStringLiteral("DXFファイル取得数 = 0")},
      {"a missing folder", {}, QStringLiteral("before")},
  };
  for (const Case& c : cases) {
    BrowserWindow w;
    ASSERT_TRUE(w.files.file("first.dxf"));
    w.list(w.files.root);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    ASSERT_TRUE(w.files.folder("sub"));
    for (const char* name : c.files) ASSERT_TRUE(w.files.file(QByteArray("sub/") + name));
    w.window->statusPanel(0)->setText(QStringLiteral("before"));
    w.list(c.files.empty() ? w.files.path("missing") : w.files.path("sub"));
    EXPECT_EQ(w.grid()->rowCount(), 1) << c.what;
    EXPECT_EQ(w.column(0), QStringList{QString()}) << c.what;
    EXPECT_EQ(w.cell(0, 2), QString()) << c.what;
    EXPECT_EQ(w.window->statusPanel(0)->text(), c.status) << c.what;
  }
  // Before any folder was chosen the label reads "Path:"; clicking it lists nothing.
  BrowserWindow w;
  QTest::mouseClick(w.pathLabel(), Qt::LeftButton);
  EXPECT_EQ(w.column(0), QStringList{QString()});
}

TEST(FileList, OnTheDetailPageARowOpensItsDrawingAndADwgRowGoesToTheListPage) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file("a_flange.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.file("b_plan.dwg", kDwg));
  ASSERT_TRUE(w.files.file("c_office.dxf", SampleBytes("r2018_office_utf8.dxf")));
  w.setPage(1);
  w.list(w.files.root);
  EXPECT_EQ(w.window->statusPanel(0)->text(), QStringLiteral("DXFファイル取得数 = 3"));
  EXPECT_EQ(w.shownName(), QStringLiteral("a_flange.dxf"));
  EXPECT_EQ(w.cell(0, 1), QStringLiteral("2000 DXF"));
  EXPECT_GT(w.litPixels(), 200);

  w.clickRow(2);
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.shownName(), QStringLiteral("c_office.dxf"));
  EXPECT_EQ(w.cell(2, 1), QStringLiteral("2018 DXF"));

  w.clickRow(1);
  EXPECT_EQ(w.page(), 0);  // shown by its thumbnail, not opened
  EXPECT_NE(w.shownName(), QStringLiteral("b_plan.dwg"));
  // The list page turned by the program shows the folder's pictures too.
  ASSERT_EQ(w.window->thumbnails().size(), 3u);
  EXPECT_EQ(w.window->thumbnailGrid()->currentColumn(), 1);
  EXPECT_EQ(w.window->layerList()->count(), 0);
  EXPECT_TRUE(w.messages.shown().empty());
}

TEST(FileList, DwgNamesArePaintedOnAqua) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file("a.dxf"));
  ASSERT_TRUE(w.files.file("b.DWG", kDwg));
  w.list(w.files.root);
  QTableWidget* grid = w.grid();
  grid->setCurrentCell(0, 0);  // the DWG row is not selected
  const QImage picture = grid->viewport()->grab().toImage();
  const QRect dwg = grid->visualRect(grid->model()->index(1, 0));
  const QRect dxf = grid->visualRect(grid->model()->index(0, 1));
  EXPECT_EQ(picture.pixelColor(dwg.right() - 2, dwg.bottom() - 2), QColor(0, 255, 255));
  EXPECT_NE(picture.pixelColor(dxf.right() - 2, dxf.bottom() - 2), QColor(0, 255, 255));
}

TEST(FileList, ANameThatIsNotUtf8IsListedReadablyAndOpens) {
  BrowserWindow w;
  const QByteArray folder = EncodeCp932(QStringLiteral("旧図面"));
  const QByteArray name = EncodeCp932(QStringLiteral("踏板.dxf"));
  ASSERT_TRUE(w.files.folder(folder));
  ASSERT_TRUE(w.files.file(folder + "/" + name, SampleBytes("r2000_flange_cp932.dxf")));
  // A UTF-8 file of the same caption beside it must not be opened instead.
  ASSERT_TRUE(w.files.file(folder + "/" + QByteArray("踏板.dxf"), SampleBytes("r2018_office_utf8.dxf")));
  w.setPage(1);
  w.window->OpenPathArgument(w.files.path(folder + "/" + name));
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.root) + QStringLiteral("/旧図面"));
  EXPECT_EQ(w.column(0), (QStringList{QStringLiteral("踏板.dxf"), QStringLiteral("踏板.dxf")}));
  EXPECT_EQ(w.shownName(), QStringLiteral("踏板.dxf"));
  const int row = w.grid()->currentRow();
  ASSERT_NE(w.window->browserState().file(row), nullptr);
  EXPECT_EQ(w.window->browserState().file(row)->rawName, name);
  EXPECT_EQ(w.window->browserState().folder(), w.files.path(folder));
  EXPECT_EQ(w.cell(row, 1), QStringLiteral("2000 DXF"));  // the CP932 file, not the 2018 one
  EXPECT_TRUE(w.cell(row, 4).isEmpty());
  EXPECT_GT(w.litPixels(), 200);
  // The batch scan reads it too.
  w.window->findChild<QAction*>(QStringLiteral("DXFDwgCodePage1"))->trigger();
  EXPECT_EQ(w.cell(row, 5), QStringLiteral("ANSI_932"));
  EXPECT_TRUE(w.messages.shown().empty());
}

// ↓ in the file list opens the next drawing and leaves the keys with the
// list, so the next ↓ opens the one after (it would pan the picture otherwise).
TEST(FileList, ArrowKeysWalkThroughTheDrawingsOnTheDetailPage) {
  BrowserWindow w;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) ASSERT_TRUE(w.files.file(name, SmallDxf("AC1015")));
  w.setPage(1);
  w.list(w.files.root);
  ASSERT_EQ(w.shownName(), QStringLiteral("a.dxf"));
  w.window->activateWindow();
  QApplication::setActiveWindow(w.window.get());
  w.grid()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(w.grid(), Qt::Key_Down);
  EXPECT_EQ(w.shownName(), QStringLiteral("b.dxf"));
  EXPECT_TRUE(w.grid()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(w.shownName(), QStringLiteral("c.dxf"));
  // A click hands the keys to the picture, as before.
  w.clickRow(0);
  EXPECT_EQ(w.shownName(), QStringLiteral("a.dxf"));
  EXPECT_FALSE(w.grid()->hasFocus());
}

// Two names that read the same (one UTF-8, one code page 932) are two
// drawings: choosing the second opens it, not the first again.
TEST(FileList, NamesThatReadTheSameOpenTheirOwnDrawings) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file(EncodeCp932(QStringLiteral("踏板.dxf")), SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.file("踏板.dxf", SampleBytes("r2018_office_utf8.dxf")));
  w.setPage(1);
  w.list(w.files.root);
  const int first = w.grid()->currentRow();
  ASSERT_FALSE(w.cell(first, 1).isEmpty());
  const int second = 1 - first;
  w.clickRow(second);
  EXPECT_FALSE(w.cell(second, 1).isEmpty());
  EXPECT_NE(w.cell(second, 1), w.cell(first, 1));
}

// The browser's state knows the current row however the list's row moves:
// clicked, chosen by the grid of pictures, set by a new listing, or moved by
// one with fewer rows.
TEST(FileList, TheCurrentRowIsKeptInTheBrowsersState) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("three"));
  ASSERT_TRUE(w.files.folder("empty"));
  for (const char* name : {"three/a.dxf", "three/b.dxf", "three/c.dxf"}) {
    ASSERT_TRUE(w.files.file(name, SmallDxf("AC1015")));
  }
  const auto current = [&w] { return w.window->browserState().currentRow; };
  w.list(w.files.path("three"));
  EXPECT_EQ(current(), 0);
  w.clickRow(2);
  EXPECT_EQ(current(), 2);
  QTableWidget* cells = w.window->thumbnailGrid();
  QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cells->visualRect(cells->model()->index(0, 1)).center());
  EXPECT_EQ(w.grid()->currentRow(), 1);
  EXPECT_EQ(current(), 1);
  w.clickRow(2);
  w.list(w.files.path("empty"));
  EXPECT_EQ(current(), w.grid()->currentRow());
  EXPECT_EQ(w.window->browserState().file(current()), nullptr);
  w.list(w.files.path("three"));
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(w.grid()->currentRow(), 0);
}

// A folder without drawings listed on the detail page leaves no drawing of
// the folder before behind: nothing comes back when the window is resized.
TEST(FileList, AnEmptyListingEmptiesTheDetailSide) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file("plan.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.folder("empty"));
  w.setPage(1);
  w.list(w.files.root);
  ASSERT_GT(w.litPixels(), 200);
  w.list(w.files.path("empty"));
  EXPECT_TRUE(w.shownName().isEmpty());
  EXPECT_EQ(w.window->layerList()->count(), 0);
  w.window->resize(1100, 760);
  QApplication::processEvents();
  EXPECT_EQ(w.litPixels(), 0);
}

// While a DWG converts, the window repaints: another open that arrives then
// is refused, and the cells filled are those of the row that started. The
// converter waits for the test's word, not for a length of time.
TEST(FileList, NothingElseOpensWhileADrawingConverts) {
  BrowserWindow w;
  const QString script = w.home.filePath(QStringLiteral("waiting-converter"));
  const QString go = w.home.filePath(QStringLiteral("go"));
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\nexit 1\n").arg(go).toUtf8());
  }
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  w.window->RegisterConverterFile(script);
  ASSERT_TRUE(w.files.file("a.dwg", kDwg));
  ASSERT_TRUE(w.files.file("b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  w.list(w.files.root);
  w.grid()->setCurrentCell(0, 0);
  const QString cellBefore = w.cell(1, 1);
  bool fired = false;
  // Runs at the first turn of the conversion's wait.
  QTimer::singleShot(0, w.window.get(), [&] {
    fired = true;
    w.window->ShowDrawingFile(QFile::decodeName(w.files.path("b.dxf")));
    w.clickNode(w.tree()->topLevelItem(0));
    w.grid()->setCurrentCell(1, 0);
    QFile(go).open(QIODevice::WriteOnly);
  });
  w.window->ShowDrawingFile(QFile::decodeName(w.files.path("a.dwg")));
  ASSERT_TRUE(fired);
  EXPECT_EQ(w.shownName(), QStringLiteral("a.dwg"));
  EXPECT_EQ(w.window->layerList()->count(), 0);
  // The row that started the open gets its cells; b.dxf was not opened on the way.
  EXPECT_TRUE(w.cell(0, 1).endsWith(QStringLiteral(" DWG"))) << w.cell(0, 1).toStdString();
  EXPECT_EQ(w.cell(1, 1), cellBefore);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.root));
  EXPECT_EQ(w.tree()->currentItem(), nullptr);  // the refused click left the tree as it was
}

TEST(FileList, ANestedScanLeavesTheLatestFolderListed) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("first"));
  ASSERT_TRUE(w.files.folder("second"));
  for (const char* name : {"first/a.dxf", "first/b.dxf", "first/c.dxf", "second/z.dxf"}) ASSERT_TRUE(w.files.file(name));
  // While the first folder is listed, events run a scan of the second.
  bool nested = false;
  QTimer::singleShot(0, w.window.get(), [&] {
    nested = true;
    w.list(w.files.path("second"));
  });
  w.list(w.files.path("first"));
  QApplication::processEvents();
  ASSERT_TRUE(nested);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("second")));
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("z.dxf")});
}

TEST(FileList, BatchScansFillTheColumns) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file("jp.dxf", SmallDxf("AC1015", "ANSI_932")));
  ASSERT_TRUE(w.files.file("plan.dwg", kDwg));
  ASSERT_TRUE(w.files.file("wrong.dxf", QByteArray("AC1018") + QByteArray(50, '\0')));
  w.list(w.files.root);
  w.window->statusPanel(0)->setText(QStringLiteral("before"));
  w.action("DXF1")->trigger();
  EXPECT_EQ(w.column(1), (QStringList{QStringLiteral("2000 DXF"), QStringLiteral("2000 DWG"), QStringLiteral("2004 DXF")}));
  EXPECT_EQ(w.column(4), (QStringList{QString(), QStringLiteral("DWG"), QStringLiteral("BinaryDXF")}));
  EXPECT_TRUE(w.window->statusPanel(0)->text().isEmpty());
  EXPECT_EQ(w.window->findChild<QProgressBar*>()->value(), 0);
  w.action("DXFDwgCodePage1")->trigger();
  EXPECT_EQ(w.column(5), (QStringList{QStringLiteral("ANSI_932"), QString(), QString()}));

  // Nothing listed: only the status text and the bar are reset.
  BrowserWindow empty;
  empty.window->statusPanel(0)->setText(QStringLiteral("before"));
  empty.action("DXF1")->trigger();
  EXPECT_TRUE(empty.window->statusPanel(0)->text().isEmpty());
  EXPECT_EQ(empty.column(1), QStringList{QString()});
}

TEST(FileList, RealDrawingsOfTheCorpus) {
  const QString corpus = QStringLiteral(KORVALE_SAMPLES_DIR "/../../shared/corpus/dxf/ezdxf");
  if (!QDir(corpus).exists()) GTEST_SKIP() << "no drawing corpus beside the tree";
  BrowserWindow w;
  w.list(QFile::encodeName(QDir(corpus).canonicalPath()));
  const QStringList expected = QDir(corpus).entryList({QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files);
  EXPECT_EQ(w.grid()->rowCount(), expected.size());
  for (int row = 0; row < w.grid()->rowCount(); ++row) EXPECT_TRUE(w.cell(row, 2).endsWith(QStringLiteral("KB")));
  w.action("DXF1")->trigger();
  for (int row = 0; row < w.grid()->rowCount(); ++row) {
    EXPECT_TRUE(w.cell(row, 1).endsWith(QStringLiteral(" DXF"))) << w.cell(row, 0).toStdString();
  }
  w.setPage(1);
  w.clickRow(w.rowOf(QStringLiteral("ASCII_R12.dxf")));
  EXPECT_EQ(w.shownName(), QStringLiteral("ASCII_R12.dxf"));
  EXPECT_GT(w.litPixels(), 20);
}

}  // namespace
