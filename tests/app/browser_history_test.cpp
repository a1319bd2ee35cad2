#include "tests/app/browser_window_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>

namespace {

QStringList VisibleHistory(const BrowserWindow& w) {
  QStringList shown;
  for (const QAction* item : w.window->findChild<QMenu*>(QStringLiteral("N1"))->actions()) {
    if (!item->isSeparator() && item->isVisible() && item->objectName().startsWith(QLatin1String("N")) &&
        item->objectName() != QLatin1String("N11") && item->objectName() != QLatin1String("N12") &&
        item->objectName() != QLatin1String("N5")) {
      shown << item->text();
    }
  }
  return shown;
}

TEST(FolderHistory, AddRemoveChooseAndRestart) {
  BrowserWindow w;
  for (const char* name : {"one", "two", "three"}) ASSERT_TRUE(w.files.folder(name));
  const auto folder = [&](const char* name) { return QFile::decodeName(w.files.path(name)); };
  for (const char* name : {"one", "two", "three"}) {
    w.list(w.files.path(name));
    w.action("N11")->trigger();
  }
  w.list(w.files.path("two"));
  w.action("N11")->trigger();  // again: moves up, not twice
  EXPECT_EQ(VisibleHistory(w), (QStringList{folder("two"), folder("three"), folder("one")}));
  EXPECT_TRUE(w.action("N2")->isVisible());

  w.list(w.files.path("missing"));
  w.action("N12")->trigger();  // not in the history: nothing changes
  EXPECT_EQ(VisibleHistory(w), (QStringList{folder("two"), folder("three"), folder("one")}));
  w.list(w.files.path("three"));
  w.action("N12")->trigger();
  EXPECT_EQ(VisibleHistory(w), (QStringList{folder("two"), folder("one")}));

  // Choosing an entry lists its folder without touching the tree.
  ASSERT_TRUE(w.files.file("one/x.dxf"));
  w.action("N21")->trigger();
  EXPECT_EQ(w.pathLabel()->text(), folder("one"));
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Korvale2025a [") + folder("one") + QStringLiteral("]"));
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("x.dxf")});
  EXPECT_EQ(w.tree()->currentItem(), nullptr);

  // "/" stays stored though a dropped entry hides it; the gone folder leaves.
  w.list("/");
  w.action("N11")->trigger();
  ASSERT_EQ(::rmdir(w.files.path("two").constData()), 0);
  EXPECT_EQ(VisibleHistory(w), (QStringList{QStringLiteral("/"), folder("two"), folder("one")}));
  w.action("N21")->trigger();  // "two", gone
  EXPECT_EQ(VisibleHistory(w), QStringList{folder("one")});
  EXPECT_EQ(w.action("N10")->text(), QStringLiteral("/"));

  w.restart();
  EXPECT_EQ(VisibleHistory(w), (QStringList{QStringLiteral("/"), folder("one")}));
  EXPECT_EQ(w.window->settings().History.mid(0, 3), (QStringList{QStringLiteral("/"), folder("one"), QString()}));
}

TEST(DroppedFiles, SeveralFilesWarnOnceAndTheFirstOpens) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("in"));
  ASSERT_TRUE(w.files.file("in/a.dxf", SampleBytes("r12_plan_cp932.dxf")));
  ASSERT_TRUE(w.files.file("in/b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.file("in/c.dxf", SampleBytes("r2018_office_utf8.dxf")));
  const auto url = [&](const char* name) { return QUrl::fromLocalFile(QFile::decodeName(w.files.path(name))); };
  w.drop({url("in/b.dxf"), url("in/c.dxf"), url("in/a.dxf")});
  ASSERT_EQ(w.messages.shown().size(), 1u);
  EXPECT_EQ(w.messages.shown()[0].text, QStringLiteral("ファイルは1つずつドラッグしてください。"));
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("in")));
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Korvale2025a [") + w.pathLabel()->text() + QStringLiteral("]"));
  EXPECT_EQ(w.shownName(), QStringLiteral("b.dxf"));
  EXPECT_EQ(w.grid()->currentRow(), 1);
  EXPECT_GT(w.litPixels(), 200);
}

TEST(DroppedFiles, OnTheDetailPageTheDroppedFileIsSelectedAndOpened) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.file("a.dxf", SampleBytes("r12_plan_cp932.dxf")));
  ASSERT_TRUE(w.files.file("b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.file("c.dxf", SampleBytes("r2018_office_utf8.dxf")));
  ASSERT_TRUE(w.files.folder("elsewhere"));
  ASSERT_TRUE(w.files.file("elsewhere/e.dxf", SampleBytes("r12_plan_cp932.dxf")));
  w.setPage(1);
  w.list(w.files.path("elsewhere"));
  w.clickRow(0);
  ASSERT_EQ(w.shownName(), QStringLiteral("e.dxf"));
  w.drop({QUrl::fromLocalFile(QFile::decodeName(w.files.path("c.dxf")))});
  EXPECT_TRUE(w.messages.shown().empty());
  EXPECT_EQ(w.grid()->currentRow(), 2);
  EXPECT_EQ(w.shownName(), QStringLiteral("c.dxf"));
  EXPECT_EQ(w.cell(2, 1), QStringLiteral("2018 DXF"));

  // A dropped file of another kind: its folder's first drawing opens.
  ASSERT_TRUE(w.files.file("notes.txt"));
  w.drop({QUrl::fromLocalFile(QFile::decodeName(w.files.path("notes.txt")))});
  EXPECT_EQ(w.grid()->currentRow(), 0);
  EXPECT_EQ(w.shownName(), QStringLiteral("a.dxf"));
  // Not a local file: ignored.
  w.drop({QUrl(QStringLiteral("https://example.com/x.dxf"))});
  EXPECT_EQ(w.shownName(), QStringLiteral("a.dxf"));
}

TEST(CommandLine, AFolderIsListedAndADrawingOpened) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("plans"));
  ASSERT_TRUE(w.files.file("plans/a.dxf", SampleBytes("r12_plan_cp932.dxf")));
  ASSERT_TRUE(w.files.file("plans/b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  w.window->OpenPathArgument(w.files.path("plans/"));
  EXPECT_EQ(w.page(), 0);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("plans")));
  EXPECT_EQ(w.column(0), (QStringList{QStringLiteral("a.dxf"), QStringLiteral("b.dxf")}));
  EXPECT_TRUE(w.shownName().isEmpty());

  BrowserWindow second;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QFile::decodeName(w.files.path("plans"))));
  second.window->OpenPathArgument("./b.dxf");  // relative to where Korvale was started
  QDir::setCurrent(previous);
  EXPECT_EQ(second.page(), 1);
  EXPECT_EQ(second.pathLabel()->text(), QFile::decodeName(w.files.path("plans")));
  EXPECT_EQ(second.shownName(), QStringLiteral("b.dxf"));
  EXPECT_EQ(second.grid()->currentRow(), 1);
  EXPECT_GT(second.litPixels(), 200);
  // The detail page's commands are there at once, not only after switching pages.
  for (const char* name : {"N24", "WMF1", "CodePage1"}) EXPECT_TRUE(second.action(name)->isEnabled()) << name;
  EXPECT_FALSE(second.action("N13")->isEnabled());
}

// A start without a path lists the folder of the last exit again, on the
// page that was showing, with the file list's height and column widths; a
// folder gone since then leaves the window as at a first start.
TEST(CommandLine, AStartWithoutAPathComesBackWhereTheUserLeft) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("plans"));
  ASSERT_TRUE(w.files.file("plans/a.dxf", SampleBytes("r12_plan_cp932.dxf")));
  ASSERT_TRUE(w.files.file("plans/b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  const struct {
    int page;
  } cases[] = {{0}, {1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    w.setPage(c.page);
    w.list(w.files.path("plans"));
    w.grid()->setColumnWidth(0, 233);
    w.grid()->setColumnWidth(5, 41);
    w.restart();
    EXPECT_EQ(w.pathLabel()->text(), QStringLiteral("Path:"));  // nothing listed until asked
    ASSERT_TRUE(w.window->RestoreLastFolder());
    EXPECT_EQ(w.page(), c.page);
    EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("plans")));
    EXPECT_EQ(w.column(0), (QStringList{QStringLiteral("a.dxf"), QStringLiteral("b.dxf")}));
    EXPECT_EQ(w.shownName().isEmpty(), c.page == 0);  // the detail page opens the first drawing
    EXPECT_EQ(w.grid()->columnWidth(0), 233);
    EXPECT_EQ(w.grid()->columnWidth(5), 41);
  }
  EXPECT_TRUE(w.messages.shown().empty());

  ASSERT_TRUE(QDir(QFile::decodeName(w.files.path("plans"))).removeRecursively());
  w.restart();
  EXPECT_FALSE(w.window->RestoreLastFolder());
  EXPECT_EQ(w.pathLabel()->text(), QStringLiteral("Path:"));
  EXPECT_TRUE(w.messages.shown().empty());
}

}  // namespace

int main(int argc, char** argv) { return RunWindowTests(argc, argv); }
