#include "tests/app/browser_window_fixture.h"

#include "platform/code_page.h"

#include <QHeaderView>
#include <QMenu>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A DWG of a version without previews: cheap to build, black picture.
const QByteArray kOldDwg("AC1009");

int CellsWithText(const QTableWidget* grid) {
  int cells = 0;
  for (int r = 0; r < grid->rowCount(); ++r) {
    for (int c = 0; c < grid->columnCount(); ++c) cells += grid->item(r, c) && !grid->item(r, c)->text().isEmpty();
  }
  return cells;
}

TEST(BrowserThumbnails, ListPageBuildsOneCellPerDrawingUpTo2500) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("many"));
  for (int i = 0; i < 2600; ++i) ASSERT_TRUE(w.files.file("many/d" + QByteArray::number(10000 + i) + ".dwg", kOldDwg));
  w.list(w.files.path("many"));
  EXPECT_EQ(w.grid()->rowCount(), 2600);
  EXPECT_EQ(w.window->thumbnails().size(), 2500u);
  const QTableWidget* cells = w.window->thumbnailGrid();
  EXPECT_EQ(CellsWithText(cells), 2500);
  EXPECT_EQ(cells->item(0, 0)->text(), QStringLiteral("d10000.dwg"));
  EXPECT_EQ(w.cell(0, 4), QStringLiteral("DWG (200x136)"));
  // The 2600th file has no cell: choosing it leaves the grid's cell alone.
  w.window->thumbnailGrid()->setCurrentCell(0, 0);
  w.grid()->setCurrentCell(2599, 0);
  EXPECT_EQ(cells->currentRow(), 0);
  EXPECT_EQ(cells->currentColumn(), 0);
  // A listed file inside the cap highlights its cell.
  w.grid()->setCurrentCell(5, 0);
  EXPECT_EQ(cells->currentRow() * cells->columnCount() + cells->currentColumn(), 5);
}

TEST(BrowserThumbnails, PageChangeBuildsPicturesOnlyForANewFolder) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("a"));
  // DXF files: choosing a DWG on the detail page would switch pages by itself.
  ASSERT_TRUE(w.files.file("a/one.dxf", SmallDxf("AC1015")));
  ASSERT_TRUE(w.files.file("a/one_DXF.bmp", "not a bitmap"));  // an unloadable cache file
  ASSERT_TRUE(w.files.file("a/two.dxf", SmallDxf("AC1015")));
  w.setPage(1);
  w.list(w.files.path("a"));
  ASSERT_EQ(w.page(), 1);
  EXPECT_TRUE(w.window->thumbnails().empty());  // the detail page does not build them
  w.setPage(0);
  ASSERT_EQ(w.window->thumbnails().size(), 2u);
  // The broken cache file is one file's failure; the next still gets its picture.
  ASSERT_EQ(w.messages.shown().size(), 1u);
  EXPECT_TRUE(w.messages.shown()[0].text.endsWith(QStringLiteral("one.dxf\n 読み込みエラーです")));
  EXPECT_TRUE(w.window->thumbnails()[1].imgFlag);
  EXPECT_EQ(w.cell(1, 1), QStringLiteral("2000"));

  // Back and forth on the same folder: nothing is built again.
  w.messages.clear();
  w.setPage(1);
  w.setPage(0);
  EXPECT_TRUE(w.messages.shown().empty());
}

TEST(BrowserThumbnails, SizeCommandRebuildsAndIsRemembered) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("a"));
  ASSERT_TRUE(w.files.file("a/one.dwg", kOldDwg));
  w.list(w.files.path("a"));
  ASSERT_EQ(w.window->thumbnails()[0].bmp.size(), QSize(200, 136));
  w.action("N80x761")->trigger();
  EXPECT_TRUE(w.action("N80x761")->isChecked());
  EXPECT_FALSE(w.action("N200x1601")->isChecked());
  EXPECT_EQ(w.window->thumbnails()[0].bmp.size(), QSize(80, 52));
  EXPECT_EQ(w.window->thumbnailGrid()->horizontalHeader()->defaultSectionSize(), 80);
  w.action("N62")->trigger();
  w.action("N66")->trigger();
  w.restart();
  EXPECT_TRUE(w.action("N80x761")->isChecked());
  EXPECT_TRUE(w.action("N62")->isChecked());
  EXPECT_TRUE(w.action("N66")->isChecked());
  EXPECT_EQ(w.window->findChild<QMenu*>(QStringLiteral("DWG1"))->title(), QStringLiteral("DWG イメージ=そのまま"));
}

TEST(BrowserThumbnails, DeleteCommandLeavesOtherPicturesAlone) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("a"));
  ASSERT_TRUE(w.files.file("a/one.dwg", kOldDwg));
  ASSERT_TRUE(w.files.file("a/photo_D01.bmp", "x"));
  w.list(w.files.path("a"));
  w.messages.answerNext(MessageAnswer::Yes);
  w.action("BMP1")->trigger();
  EXPECT_TRUE(QFile::exists(QFile::decodeName(w.files.path("a/one_DWG.bmp"))));
  w.messages.clear();
  w.messages.answerNext(MessageAnswer::Yes);
  w.action("N7")->trigger();
  EXPECT_FALSE(QFile::exists(QFile::decodeName(w.files.path("a/one_DWG.bmp"))));
  EXPECT_TRUE(QFile::exists(QFile::decodeName(w.files.path("a/photo_D01.bmp"))));
  // Cached drawings show "-" once the cache files are there again.
  w.messages.answerNext(MessageAnswer::Yes);
  w.action("BMP1")->trigger();
  w.list(w.files.path("a"));
  EXPECT_EQ(w.cell(0, 1), QStringLiteral("-"));
  EXPECT_EQ(w.cell(0, 5), QStringLiteral("-"));
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder whose name is code page 932, beside a UTF-8 folder of the same
// caption: pictures, cache files and what is handed on come from its bytes.
TEST(BrowserThumbnails, AFolderWhoseNameIsNotUtf8IsReadAndWrittenByItsBytes) {
  BrowserWindow w;
  const QByteArray folder = EncodeCp932(QStringLiteral("旧図面"));
  ASSERT_TRUE(w.files.folder(folder));
  ASSERT_TRUE(w.files.file(folder + "/plan.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.folder("旧図面"));
  ASSERT_TRUE(w.files.file("旧図面/plan.dxf", SampleBytes("r2018_office_utf8.dxf")));
  w.window->OpenPathArgument(w.files.path(folder));
  ASSERT_EQ(w.page(), 0);
  ASSERT_EQ(w.window->thumbnails().size(), 1u);
  const TDxfbmp& item = w.window->thumbnails()[0];
  EXPECT_TRUE(item.imgFlag);
  EXPECT_EQ(w.cell(0, 1), QStringLiteral("2000"));  // the flange, not the office
  EXPECT_EQ(ReadAll(item.readPath), SampleBytes("r2000_flange_cp932.dxf"));
  EXPECT_EQ(item.cachePath, w.files.path(folder + "/plan_DXF.bmp"));
  EXPECT_TRUE(w.messages.shown().empty());

  w.messages.answerNext(MessageAnswer::Yes);
  w.action("BMP1")->trigger();
  EXPECT_EQ(w.messages.shown().back().text, QStringLiteral("BMPファイルを作成しました．"));
  struct stat info {};
  EXPECT_EQ(::stat(w.files.path(folder + "/plan_DXF.bmp").constData(), &info), 0);
  EXPECT_NE(::stat(w.files.path("旧図面/plan_DXF.bmp").constData(), &info), 0);
  // F5 lists it again from its bytes: the cache file is found.
  QTest::keyClick(w.window.get(), Qt::Key_F5);
  EXPECT_EQ(w.cell(0, 1), QStringLiteral("-"));
  w.messages.answerNext(MessageAnswer::Yes);
  w.action("N7")->trigger();
  EXPECT_NE(::stat(w.files.path(folder + "/plan_DXF.bmp").constData(), &info), 0);
}

// Rebuilding the grid (a new cell size) must not move its current cell away
// from the file list's row, nor the file list's row with it.
TEST(BrowserThumbnails, TheGridAndTheFileListShowTheSameDrawing) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("many"));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(w.files.file("many/d" + QByteArray::number(10 + i) + ".dwg", kOldDwg));
  w.list(w.files.path("many"));
  QTableWidget* cells = w.window->thumbnailGrid();
  ASSERT_GT(cells->rowCount(), 1);
  const auto gridIndex = [cells] { return cells->currentRow() * cells->columnCount() + cells->currentColumn(); };
  w.clickRow(7);
  ASSERT_EQ(gridIndex(), 7);
  for (const char* size : {"N100x881", "N200x1601"}) {
    w.action(size)->trigger();
    EXPECT_EQ(w.grid()->currentRow(), 7) << size;
    EXPECT_EQ(gridIndex(), 7) << size;
  }
  // Listed again: both start at the first drawing.
  w.list(w.files.path("many"));
  EXPECT_EQ(w.grid()->currentRow(), gridIndex());
}

// `korvale plan.dwg` (a file manager's "Open with") and a dropped DWG: the
// list page with the folder's pictures, the DWG's cell current.
TEST(BrowserThumbnails, ADwgGivenOnTheCommandLineShowsItsFolderWithItsCellCurrent) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("a"));
  for (const char* name : {"a/1.dwg", "a/2.dwg", "a/3.dwg", "a/plan.dwg"}) ASSERT_TRUE(w.files.file(name, kOldDwg));
  w.window->OpenPathArgument(w.files.path("a/plan.dwg"));
  EXPECT_EQ(w.page(), 0);
  ASSERT_EQ(w.window->thumbnails().size(), 4u);
  QTableWidget* cells = w.window->thumbnailGrid();
  EXPECT_EQ(cells->currentRow() * cells->columnCount() + cells->currentColumn(), 3);
  EXPECT_EQ(w.grid()->currentRow(), 3);
  EXPECT_TRUE(w.action("N13")->isEnabled());  // the list page's print command
  EXPECT_TRUE(w.messages.shown().empty());
}

// Making the pictures takes the name off the detail side: the drawing shown
// there is opened again by a double click on its picture, and named again.
TEST(BrowserThumbnails, ThePictureOfTheDrawingLastShownOpensItAgain) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("a"));
  for (const char* name : {"a/one.dxf", "a/two.dxf"}) ASSERT_TRUE(w.files.file(name, SmallDxf("AC1015")));
  w.setPage(1);
  w.list(w.files.path("a"));
  ASSERT_EQ(w.shownName(), QStringLiteral("one.dxf"));
  w.setPage(0);
  ASSERT_EQ(w.window->thumbnails().size(), 2u);
  EXPECT_TRUE(w.shownName().isEmpty());
  QTableWidget* cells = w.window->thumbnailGrid();
  const QPoint first = cells->visualRect(cells->model()->index(0, 0)).center();
  QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, first);
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.shownName(), QStringLiteral("one.dxf"));
  EXPECT_TRUE(w.messages.shown().empty());
}

// A drop while the grid's current cell is not the first: the dropped drawing
// is the one opened.
TEST(BrowserThumbnails, ADropWhileAnotherCellIsCurrentOpensTheDroppedDrawing) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("a"));
  ASSERT_TRUE(w.files.folder("b"));
  // The old listing's first row is a DWG: choosing it on the way would turn
  // to the list page and leave the dropped drawing unopened.
  ASSERT_TRUE(w.files.file("a/1.dwg", kOldDwg));
  for (const char* name : {"a/2.dxf", "a/3.dxf", "b/x.dxf", "b/y.dxf"}) {
    ASSERT_TRUE(w.files.file(name, SmallDxf("AC1015")));
  }
  w.list(w.files.path("a"));
  w.clickRow(2);
  ASSERT_EQ(w.window->thumbnailGrid()->currentColumn(), 2);
  w.drop({QUrl::fromLocalFile(QFile::decodeName(w.files.path("b/y.dxf")))});
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.shownName(), QStringLiteral("y.dxf"));
  EXPECT_EQ(w.grid()->currentRow(), 1);
  EXPECT_TRUE(w.messages.shown().empty());
}

}  // namespace

int main(int argc, char** argv) { return RunWindowTests(argc, argv); }
