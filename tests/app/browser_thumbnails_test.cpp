#include "tests/app/browser_window_fixture.h"

#include <QHeaderView>
#include <QMenu>
#include <gtest/gtest.h>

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

}  // namespace

int main(int argc, char** argv) { return RunWindowTests(argc, argv); }
