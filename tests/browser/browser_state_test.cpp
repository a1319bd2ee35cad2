// What the browser keeps apart from its widgets: the folder by its bytes, the
// listed drawings and their cells.
#include "browser/browser_state.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserState, TheFolderIsKeptByItsBytes) {
  BrowserState state;
  EXPECT_EQ(state.shownFolder(), QStringLiteral("Path:"));
  const QByteArray cp932 = "/home/u/\x8b\x8c\x90\x7d\x96\xca/";  // 旧図面 in code page 932
  state.setFolder(cp932);
  EXPECT_EQ(state.folder(), cp932.chopped(1));
  // Shown readably, but what opens a drawing is the bytes.
  EXPECT_FALSE(state.shownFolder().contains(QChar::ReplacementCharacter));
  state.setFolder("/");
  EXPECT_EQ(state.folder(), QByteArray("/"));
}

TEST(BrowserState, ListedDrawingsAndTheirCells) {
  BrowserState state;
  state.setFolder("/plans");
  state.setListing({{"a.DXF", QStringLiteral("a.DXF"), 2048, 0},
                    {"\x93\xa5\x94\xc2.dwg", QStringLiteral("踏板.dwg"), 10, 0},
                    {"notes.dxf.bak", QStringLiteral("notes.dxf.bak"), 1, 0}});
  ASSERT_EQ(state.files().size(), 3u);
  EXPECT_EQ(state.files()[0].kind, DrawingKind::Dxf);
  EXPECT_EQ(state.files()[1].kind, DrawingKind::Dwg);
  EXPECT_EQ(state.files()[2].kind, DrawingKind::None);
  EXPECT_EQ(state.cellText(0, FileListColumn::Size), QStringLiteral("2KB"));
  EXPECT_EQ(state.rawPathOf(1), QByteArray("/plans/\x93\xa5\x94\xc2.dwg"));
  EXPECT_EQ(state.rowOfRawName("\x93\xa5\x94\xc2.dwg"), 1);
  EXPECT_EQ(state.rowOfRawName("absent.dxf"), -1);

  const struct {
    int row;
    FileListColumn column;
    bool changed;
  } cases[] = {
      {0, FileListColumn::Version, true}, {0, FileListColumn::Status, true},  {0, FileListColumn::CodePage, true},
      // What the scan found is not changed by the others.
      {0, FileListColumn::Name, false},   {0, FileListColumn::Size, false},   {0, FileListColumn::Time, false},
      {3, FileListColumn::Status, false}, {-1, FileListColumn::Status, false},
  };
  for (const auto& c : cases) {
    const QString before = state.cellText(c.row, c.column);
    EXPECT_EQ(state.setCell(c.row, c.column, QStringLiteral("X")), c.changed) << c.row << int(c.column);
    EXPECT_EQ(state.cellText(c.row, c.column), c.changed ? QStringLiteral("X") : before) << c.row << int(c.column);
  }
  EXPECT_TRUE(state.rawPathOf(3).isEmpty());
  // A new listing starts with empty cells.
  state.setListing({{"a.DXF", QStringLiteral("a.DXF"), 1, 0}});
  EXPECT_TRUE(state.cellText(0, FileListColumn::Version).isEmpty());
}

}  // namespace
