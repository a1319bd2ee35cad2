/*
 * Drives the browser's main window the way a user would, by menu actions, drops, path arguments,
 * dialogs and the location field, and checks where it ends up: folder listed, page showing, row
 * current, drawing opened. A test makes its files under the fixture's own root, acts on the
 * window, then reads back labels, cells and actions. Paths are raw bytes on the fixture's side and
 * are decoded before being compared with text on screen. What has to outlast a run is checked
 * after restart(), so those steps depend on the state the earlier steps left. VisibleHistory gives
 * the folder history as the menu shows it.
 */
#include "tests/app/browser_window_fixture.h"

#include <gtest/gtest.h>

#include <QSplitter>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QStringList VisibleHistory(const BrowserWindow& w) {
  QStringList shown;
  for (const QAction* item : w.window->findChild<QMenu*>(QStringLiteral("N1"))->actions()) {
    // The history entries share the menu and the "N" prefix with commands such as N11 (add) and
    // N12 (remove), so the prefix is not enough and the commands are left out by name. A new "N"
    // command in this menu has to be added here, or its caption would count as a folder. Hidden
    // entries are skipped even when they still hold a text.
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
  // N11 adds the folder listed at that moment and puts it first, so after the loop the menu reads
  // three, two, one.
  for (const char* name : {"one", "two", "three"}) {
    w.list(w.files.path(name));
    w.action("N11")->trigger();
  }
  w.list(w.files.path("two"));
  w.action("N11")->trigger();  // again: moves up, not twice
  EXPECT_EQ(VisibleHistory(w), (QStringList{folder("two"), folder("three"), folder("one")}));
  EXPECT_TRUE(w.action("N2")->isVisible());

  // The folder listed before this was "two", which is the first entry. If N12 still acted on it,
  // "two" would vanish from the list below.
  w.list(w.files.path("missing"));
  w.action("N12")->trigger();  // not in the history: nothing changes
  EXPECT_EQ(VisibleHistory(w), (QStringList{folder("two"), folder("three"), folder("one")}));
  w.list(w.files.path("three"));
  w.action("N12")->trigger();
  EXPECT_EQ(VisibleHistory(w), (QStringList{folder("two"), folder("one")}));

  // Choosing an entry lists its folder without touching the tree.
  ASSERT_TRUE(w.files.file("one/x.dxf"));
  // N21 is the second entry from the top: with two, one in the menu it is "one".
  w.action("N21")->trigger();
  EXPECT_EQ(w.pathLabel()->text(), folder("one"));
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Korvale2025a [") + folder("one") + QStringLiteral("]"));
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("x.dxf")});
  EXPECT_EQ(w.tree()->currentItem(), nullptr);

  // "/" stays stored though a dropped entry hides it; the gone folder leaves.
  w.list("/");
  w.action("N11")->trigger();
  // "two" never got a file, so a plain rmdir is enough. Deleting the folder does not touch the
  // menu: its entry still shows until somebody chooses it.
  ASSERT_EQ(::rmdir(w.files.path("two").constData()), 0);
  EXPECT_EQ(VisibleHistory(w), (QStringList{QStringLiteral("/"), folder("two"), folder("one")}));
  // Adding "/" pushed the others down by one, so N21 now stands for "two", where it was "one"
  // above.
  w.action("N21")->trigger();  // "two", gone
  EXPECT_EQ(VisibleHistory(w), QStringList{folder("one")});
  // The entry is hidden but keeps its text, which is why VisibleHistory misses it while the action
  // still reads "/".
  EXPECT_EQ(w.action("N10")->text(), QStringLiteral("/"));

  // The restart builds the menu from the stored history again, so the hidden "/" is back in its
  // first place.
  w.restart();
  EXPECT_EQ(VisibleHistory(w), (QStringList{QStringLiteral("/"), folder("one")}));
  // The empty third slot shows that "two" left neither a copy nor a gap: "one" moved up behind
  // "/".
  EXPECT_EQ(w.window->settings().History.mid(0, 3), (QStringList{QStringLiteral("/"), folder("one"), QString()}));
}

TEST(DroppedFiles, SeveralFilesWarnOnceAndTheFirstOpens) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("in"));
  ASSERT_TRUE(w.files.file("in/a.dxf", SampleBytes("r12_plan_cp932.dxf")));
  ASSERT_TRUE(w.files.file("in/b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.file("in/c.dxf", SampleBytes("r2018_office_utf8.dxf")));
  const auto url = [&](const char* name) { return QUrl::fromLocalFile(QFile::decodeName(w.files.path(name))); };
  // The order of the drop differs from the order of the list on purpose. The list sorts to a, b,
  // c, so b.dxf opening at row 1 proves that the first dropped file counts, not the first one of
  // the folder.
  w.drop({url("in/b.dxf"), url("in/c.dxf"), url("in/a.dxf")});
  ASSERT_EQ(w.messages.shown().size(), 1u);
  EXPECT_EQ(w.messages.shown()[0].text, QStringLiteral("ファイルは1つずつドラッグしてください。"));
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("in")));
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Korvale2025a [") + w.pathLabel()->text() + QStringLiteral("]"));
  EXPECT_EQ(w.shownName(), QStringLiteral("b.dxf"));
  EXPECT_EQ(w.grid()->currentRow(), 1);
  // The name alone could be set without a picture; the lit pixels show that the drawing was really
  // painted.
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
  // Another folder with an open drawing comes first, so the drop has to replace both the listing
  // and the drawing.
  w.list(w.files.path("elsewhere"));
  w.clickRow(0);
  ASSERT_EQ(w.shownName(), QStringLiteral("e.dxf"));
  w.drop({QUrl::fromLocalFile(QFile::decodeName(w.files.path("c.dxf")))});
  EXPECT_TRUE(w.messages.shown().empty());
  // The root lists a.dxf, b.dxf and c.dxf; the folder "elsewhere" takes no row, which leaves c.dxf
  // at row 2.
  EXPECT_EQ(w.grid()->currentRow(), 2);
  EXPECT_EQ(w.shownName(), QStringLiteral("c.dxf"));
  EXPECT_EQ(w.cell(2, 1), QStringLiteral("2018 DXF"));

  // A dropped file of another kind: its folder's first drawing opens.
  ASSERT_TRUE(w.files.file("notes.txt"));
  // A text file has no row of its own that could be selected, so the listing starts at row 0.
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
  // The argument ended in a slash; the label shows the path without it.
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("plans")));
  EXPECT_EQ(w.column(0), (QStringList{QStringLiteral("a.dxf"), QStringLiteral("b.dxf")}));
  EXPECT_TRUE(w.shownName().isEmpty());

  BrowserWindow second;
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow. That happens before the checks, so the label can only match if the relative path was
  // resolved during the call.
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
  // N13 prints the list page, so it stays disabled while the detail page shows.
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
  // Both rounds use the same window, so the second one starts from the settings saved by the first
  // and must replace page 0 with page 1.
  const struct {
    int page;
  } cases[] = {{0}, {1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    w.setPage(c.page);
    w.list(w.files.path("plans"));
    w.grid()->setColumnWidth(0, 233);
    w.grid()->setColumnWidth(5, 41);
    // The tree's width and the file list's height, dragged by their splitters.
    QWidget* tree = w.window->findChild<QWidget*>(QStringLiteral("Panel1"));
    QWidget* list = w.window->findChild<QWidget*>(QStringLiteral("Panel4"));
    // Moves the edge between a pane and the one after it, so the pane must not be the last in its
    // splitter. The neighbour takes the difference, because QSplitter spreads sizes with another
    // total over the panes and the wanted size would be missed. With 260 and 900, asking for 311
    // gives 311 and 849.
    const auto drag = [](QWidget* pane, int size) {
      auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
      ASSERT_NE(splitter, nullptr);
      QList<int> sizes = splitter->sizes();
      const int index = splitter->indexOf(pane);
      // Has to come before the next line, as it needs the pane's old size.
      sizes[index + 1] += sizes[index] - size;
      sizes[index] = size;
      splitter->setSizes(sizes);
    };
    drag(tree, 311);
    drag(list, 173);
    w.restart();
    EXPECT_EQ(w.window->findChild<QWidget*>(QStringLiteral("Panel1"))->width(), 311);
    EXPECT_EQ(w.window->findChild<QWidget*>(QStringLiteral("Panel4"))->height(), 173);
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

  // The settings still name the folder; only the disk has changed.
  ASSERT_TRUE(QDir(QFile::decodeName(w.files.path("plans"))).removeRecursively());
  w.restart();
  EXPECT_FALSE(w.window->RestoreLastFolder());
  EXPECT_EQ(w.pathLabel()->text(), QStringLiteral("Path:"));
  EXPECT_TRUE(w.messages.shown().empty());
}

// "開く..." and "フォルダを開く..." start in the listed folder; what is chosen
// is listed (a drawing also opened) and the tree opens down to its folder.
TEST(OpenCommands, TheDialogsAndTheLocationFieldGetToADrawingOrAFolder) {
  BrowserWindow w;
  for (const char* folder : {"deep", "deep/er", "deep/er/plans"}) ASSERT_TRUE(w.files.folder(folder));
  ASSERT_TRUE(w.files.file("deep/er/plans/a.dxf", SampleBytes("r12_plan_cp932.dxf")));
  ASSERT_TRUE(w.files.file("deep/er/plans/b.dxf", SampleBytes("r2000_flange_cp932.dxf")));
  ASSERT_TRUE(w.files.folder("other"));
  ASSERT_TRUE(w.files.file("other/c.dxf", SampleBytes("r12_plan_cp932.dxf")));
  w.list(w.files.path("other"));
  const QString plans = QFile::decodeName(w.files.path("deep/er/plans"));
  EXPECT_EQ(w.action("Open1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
  EXPECT_EQ(w.action("OpenFolder1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));

  // A file dialog answers with a drawing: it started in the listed folder.
  QString startedIn;
  // The dialog runs its own event loop and trigger() returns only once it is closed. The answer is
  // therefore queued first and runs inside that loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    startedIn = dialog->directory().absolutePath();
    dialog->selectFile(plans + QStringLiteral("/b.dxf"));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call through
    // the base still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  w.action("Open1")->trigger();
  EXPECT_EQ(startedIn, QFile::decodeName(w.files.path("other")));
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.pathLabel()->text(), plans);
  EXPECT_EQ(w.shownName(), QStringLiteral("b.dxf"));
  ASSERT_NE(w.tree()->currentItem(), nullptr);
  // Checking the parent too shows that the tree was opened level by level down to the folder.
  EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("plans"));
  EXPECT_EQ(w.tree()->currentItem()->parent()->text(0), QStringLiteral("er"));

  // The folder dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QFile::decodeName(w.files.path("other")));
    static_cast<QDialog*>(dialog)->accept();
  });
  w.action("OpenFolder1")->trigger();
  // The drawing opened before had left the detail page showing; choosing a folder turns back to
  // the list page.
  EXPECT_EQ(w.page(), 0);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("other")));
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("c.dxf")});
  EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("other"));

  // The location field: Ctrl+L, a typed path, Enter.
  auto* location = w.window->findChild<QLineEdit*>(QStringLiteral("LocationEdit"));
  ASSERT_NE(location, nullptr);
  EXPECT_EQ(location->text(), QFile::decodeName(w.files.path("other")));  // it shows the listed folder
  w.window->activateWindow();
  // Shortcuts reach only an active window, so Ctrl+L has to wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  QTest::keyClick(w.window.get(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(w.window->focusWidget(), location);
  // From "other" the ".." leads to the root, and from there down to the drawing.
  location->setText(QStringLiteral("../deep/er/plans/a.dxf"));  // relative to the listed folder
  QTest::keyClick(location, Qt::Key_Return);
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.shownName(), QStringLiteral("a.dxf"));
  EXPECT_EQ(w.pathLabel()->text(), plans);
  location->setText(QFile::decodeName(w.files.path("nowhere")));
  QTest::keyClick(location, Qt::Key_Return);
  // A path that does not exist is reported in the status panel only; the check for messages at the
  // end covers this step as well.
  EXPECT_EQ(w.window->statusPanel(0)->text(), QStringLiteral("見つかりません: ") + QFile::decodeName(w.files.path("nowhere")));
  EXPECT_EQ(w.pathLabel()->text(), plans);  // nothing else changed
  EXPECT_TRUE(w.messages.shown().empty());
}

}  // namespace

int main(int argc, char** argv) { return RunWindowTests(argc, argv); }
