#include "tests/app/browser_window_fixture.h"

#include "browser/file_names.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QHelpEvent>
#include <QSplitter>
#include <QToolTip>

namespace {

// A window whose tree starts at files.root/top (the remembered top folder).
struct TreeWindow : BrowserWindow {
  TreeWindow() {
    files.folder("top");
    files.folder("top/a");
    files.folder("top/a/inner");
    files.folder("top/b");
    files.file("top/a/plan.dxf", SmallDxf("AC1015"));
    restartWithSettings("[TreeView]\nBaseFolade=" + files.path("top/") + "\n");
  }
  // Edits a node's caption in place and commits it with Enter.
  void rename(QTreeWidgetItem* item, const QString& caption) {
    tree()->setCurrentItem(item);  // selected, then F2
    tree()->editItem(item);
    auto* editor = tree()->viewport()->findChild<QLineEdit*>();
    if (!editor) return;
    editor->setText(caption);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits once the editor has seen the key
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
  }
};

TEST(FolderTree, ListsOneLevelAtATimeAndAgainAfterFolding) {
  TreeWindow w;
  QTreeWidgetItem* top = w.tree()->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(w.tree()->topLevelItemCount(), 1);
  EXPECT_EQ(top->text(0), QStringLiteral("top"));
  EXPECT_TRUE(top->isExpanded());
  EXPECT_EQ(w.childCaptions(top), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  QTreeWidgetItem* a = w.node({QStringLiteral("a")});
  QTreeWidgetItem* b = w.node({QStringLiteral("b")});
  EXPECT_EQ(a->childCount(), 0);  // not listed before it is expanded
  EXPECT_EQ(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(b->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // Nothing was listed at start.
  EXPECT_EQ(w.pathLabel()->text(), QStringLiteral("Path:"));

  a->setExpanded(true);
  EXPECT_EQ(w.childCaptions(a), QStringList{QStringLiteral("inner")});
  ASSERT_TRUE(w.files.folder("top/a/Another"));
  a->setExpanded(true);  // already listed: no second listing
  EXPECT_EQ(w.childCaptions(a), QStringList{QStringLiteral("inner")});
  a->setExpanded(false);
  EXPECT_EQ(a->childCount(), 0);
  a->setExpanded(true);
  EXPECT_EQ(w.childCaptions(a), (QStringList{QStringLiteral("Another"), QStringLiteral("inner")}));

  // A folder whose subfolders are gone loses its expand button once expanded.
  ASSERT_TRUE(w.files.folder("top/b/x"));
  ASSERT_EQ(::rmdir(w.files.path("top/b/x").constData()), 0);
  b->setExpanded(true);
  EXPECT_EQ(b->childCount(), 0);
  EXPECT_EQ(b->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TEST(FolderTree, SelectingANodeListsItsFolderAndAClickResetsTheDetailSide) {
  TreeWindow w;
  w.window->ShowDrawingFile(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"));
  ASSERT_GT(w.window->layerList()->count(), 0);
  ASSERT_EQ(w.page(), 1);
  w.clickNode(w.node({QStringLiteral("a")}));
  const QString folder = QFile::decodeName(w.files.path("top/a"));
  EXPECT_EQ(w.pathLabel()->text(), folder);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Korvale2025a [ ") + folder + QStringLiteral(" ]"));
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("plan.dxf")});
  // The click that follows the selection puts the list page up, empties the model.
  EXPECT_EQ(w.page(), 0);
  EXPECT_EQ(w.window->layerList()->count(), 0);
  EXPECT_EQ(w.window->viewBox()->count(), 0);
  EXPECT_TRUE(w.window->statusPanel(0)->text().isEmpty());
  EXPECT_TRUE(w.shownName().isEmpty());
}

TEST(FolderTree, RenameInPlace) {
  TreeWindow w;
  QTreeWidgetItem* top = w.tree()->topLevelItem(0);
  EXPECT_FALSE(top->flags() & Qt::ItemIsEditable);  // the top node is never renamed

  QTreeWidgetItem* a = w.node({QStringLiteral("a")});
  a->setExpanded(true);
  w.rename(a, QStringLiteral("b"));  // taken: the caption snaps back
  EXPECT_EQ(a->text(0), QStringLiteral("a"));
  EXPECT_TRUE(IsFolder(w.files.path("top/a/inner")));
  w.rename(a, QStringLiteral("x/y"));
  EXPECT_EQ(a->text(0), QStringLiteral("a"));

  w.rename(a, QStringLiteral("改名"));
  EXPECT_EQ(a->text(0), QStringLiteral("改名"));
  EXPECT_TRUE(IsFolder(w.files.path("top/改名/inner")));
  EXPECT_FALSE(IsFolder(w.files.path("top/a")));
  // It was the current folder: the label follows it, and the list still opens.
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("top/改名")));
  QTest::mouseClick(w.pathLabel(), Qt::LeftButton);
  EXPECT_EQ(w.column(0), QStringList{QStringLiteral("plan.dxf")});
  // Folders listed below it moved too.
  w.clickNode(w.node({QStringLiteral("改名"), QStringLiteral("inner")}));
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("top/改名/inner")));
}

// A click on a folder while the detail page is up: the list page with that
// folder's pictures, not an empty grid until the tabs are switched.
TEST(FolderTree, AClickFromTheDetailPageShowsTheFoldersPictures) {
  TreeWindow w;
  w.window->ShowDrawingFile(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"));
  ASSERT_EQ(w.page(), 1);
  w.clickNode(w.node({QStringLiteral("a")}));
  EXPECT_EQ(w.page(), 0);
  ASSERT_EQ(w.window->thumbnails().size(), 1u);
  EXPECT_TRUE(w.window->thumbnails()[0].imgFlag);
  EXPECT_TRUE(w.shownName().isEmpty());
  EXPECT_EQ(w.window->layerList()->count(), 0);
}

// A code page 932 folder: F2 then Enter without typing renames nothing (its
// caption is no spelling of its bytes); a real rename of the current folder
// takes the pictures' paths along.
TEST(FolderTree, RenamingAFolderWhoseNameIsNotUtf8) {
  TreeWindow w;
  const QByteArray old = EncodeCp932(QStringLiteral("旧図面"));
  ASSERT_TRUE(w.files.folder("top/" + old));
  ASSERT_TRUE(w.files.file("top/" + old + "/plan.dxf", SmallDxf("AC1015")));
  w.restart();
  QTreeWidgetItem* node = w.node({QStringLiteral("旧図面")});
  ASSERT_NE(node, nullptr);
  w.clickNode(node);
  ASSERT_EQ(w.window->thumbnails().size(), 1u);
  w.rename(node, node->text(0));
  EXPECT_TRUE(IsFolder(w.files.path("top/" + old)));
  EXPECT_FALSE(IsFolder(w.files.path("top/旧図面")));

  w.rename(node, QStringLiteral("新図面"));
  ASSERT_TRUE(IsFolder(w.files.path("top/新図面")));
  const TDxfbmp& item = w.window->thumbnails()[0];
  EXPECT_EQ(item.name, QFile::decodeName(w.files.path("top/新図面/plan.dxf")));
  EXPECT_EQ(item.readPath, QFile::decodeName(w.files.path("top/新図面/plan.dxf")));
  EXPECT_EQ(item.cachePath, w.files.path("top/新図面/plan_DXF.bmp"));
}

TEST(FolderTree, TheTopFollowsTheCurrentFolderAndIsRememberedWhenAsked) {
  TreeWindow w;
  // No folder chosen yet ("Path:"): nothing changes.
  w.action("N40")->trigger();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("top"));

  w.clickNode(w.node({QStringLiteral("a")}));
  w.action("N44")->trigger();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("a"));
  w.restart();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("top"));  // not remembered

  w.clickNode(w.node({QStringLiteral("b")}));
  w.action("N45")->trigger();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("b"));
  EXPECT_EQ(w.window->settings().BaseFolade, QFile::decodeName(w.files.path("top/b/")));
  w.restart();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("b"));

  w.action("N47")->trigger();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("デスクトップ"));
  w.restart();
  EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("デスクトップ"));
  // The desktop holds the home folder, then the root as the computer.
  QTreeWidgetItem* desktop = w.tree()->topLevelItem(0);
  ASSERT_GE(desktop->childCount(), 2);
  EXPECT_EQ(desktop->child(1)->text(0), QStringLiteral("コンピュータ"));
  w.clickNode(desktop->child(1));
  EXPECT_EQ(w.pathLabel()->text(), QStringLiteral("/"));
}

TEST(FolderTree, ALinkBackUpTheTreeOffersNoEndlessExpansion) {
  TreeWindow w;
  ASSERT_TRUE(w.files.link(w.files.path("top"), "top/a/loop"));
  QTreeWidgetItem* a = w.node({QStringLiteral("a")});
  a->setExpanded(true);
  QTreeWidgetItem* loop = w.node({QStringLiteral("a"), QStringLiteral("loop")});
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // Selecting it still lists the folder it leads to.
  w.clickNode(loop);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("top/a/loop")));
  // "*" would expand everything below; through "/" that is the whole disk.
  w.clickNode(w.tree()->topLevelItem(0));
  a->setExpanded(false);
  QTest::keyClick(w.tree(), Qt::Key_Asterisk);
  EXPECT_FALSE(a->isExpanded());
}

// A folder name the pane cuts short shows in full as its tooltip; one that
// fits has none.
TEST(FolderTree, NamesCutShortShowInFullAsTooltips) {
  TreeWindow w;
  const QString longName = QStringLiteral("2026年度_設計図面_第3期工事_最終確認用_差し替え版");
  ASSERT_TRUE(w.files.folder("top/" + longName.toUtf8()));
  QTreeWidgetItem* top = w.tree()->topLevelItem(0);
  top->setExpanded(false);  // listed again when expanded
  top->setExpanded(true);
  QTreeWidgetItem* cut = w.node({longName});
  QTreeWidgetItem* fits = w.node({QStringLiteral("a")});
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(fits, nullptr);
  const auto tooltipOver = [&](QTreeWidgetItem* node) {
    // A tip goes a moment after it is told to; each case starts without one.
    QToolTip::hideText();
    for (int wait = 0; QToolTip::isVisible() && wait < 500; ++wait) QTest::qWait(10);
    const QPoint at = w.tree()->visualItemRect(node).center();
    QHelpEvent help(QEvent::ToolTip, at, w.tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.tree()->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tooltipOver(cut), longName);
  EXPECT_EQ(tooltipOver(fits), QString());
  QToolTip::hideText();
}

TEST(FolderTree, PaneCommands) {
  TreeWindow w;
  QWidget* tree = w.window->findChild<QWidget*>(QStringLiteral("Panel1"));
  QWidget* list = w.window->findChild<QWidget*>(QStringLiteral("Panel4"));
  w.action("N28")->trigger();
  EXPECT_FALSE(tree->isVisible());
  w.action("N28")->trigger();
  EXPECT_TRUE(tree->isVisible());
  EXPECT_EQ(tree->width(), 260);
  w.action("N32")->trigger();
  EXPECT_FALSE(list->isVisible());
  w.action("N32")->trigger();
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->height(), 125);
  // The layer pane stays hidden on the list page until the detail page shows.
  QWidget* layers = w.window->layerList()->parentWidget();
  while (layers && layers->parentWidget() && !qobject_cast<QSplitter*>(layers->parentWidget())) {
    layers = layers->parentWidget();
  }
  w.action("N33")->trigger();
  w.action("N33")->trigger();
  EXPECT_FALSE(layers->isVisible());
  w.setPage(1);
  EXPECT_TRUE(layers->isVisible());
  w.action("N33")->trigger();
  EXPECT_FALSE(layers->isVisible());
  w.action("N33")->trigger();
  EXPECT_TRUE(layers->isVisible());
  w.restart();
  EXPECT_TRUE(w.window->findChild<QWidget*>(QStringLiteral("Panel1"))->isVisible());
}

}  // namespace
