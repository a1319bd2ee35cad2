/*
 * Checks the listing behind a folder tree: which subfolders appear, in what order, and whether
 * each gets an expand button. A listing takes the identities of the folders above it, so a link
 * leading back to one of them can be recognised. Real folders, links and permissions are created
 * in a temporary tree, and the results are compared by caption and by byte path. The fixed top
 * nodes are tested against the machine the test runs on.
 */
#include "browser/folder_listing.h"

#include "browser/file_names.h"

#include "platform/code_page.h"
#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the order of the entries, so comparing the result also checks the sorting.
QStringList Captions(const std::vector<FolderEntry>& entries) {
  QStringList captions;
  for (const FolderEntry& entry : entries) captions << entry.caption;
  return captions;
}

// Yields one identity, or none when the folder cannot be examined; a listing then simply has
// nothing to compare links with.
std::vector<FolderIdentity> Above(const QByteArray& folder) {
  FolderIdentity identity;
  if (!IdentityOf(folder, identity)) return {};
  return {identity};
}

// The tree holds four visible folders, one hidden folder and a file, and only the four are listed.
// The CP932 name is sorted by its caption but keeps its original bytes in the path, which later
// calls need to reach it.
TEST(FolderListing, SubfoldersSortedWithTheirExpandButtons) {
  FolderFixture f;
  ASSERT_TRUE(f.folder("beta"));
  ASSERT_TRUE(f.folder("Alpha"));
  ASSERT_TRUE(f.folder("Alpha/inner"));
  ASSERT_TRUE(f.folder(".hidden"));
  ASSERT_TRUE(f.folder(EncodeCp932(QStringLiteral("図面"))));
  ASSERT_TRUE(f.file("file.dxf"));
  ASSERT_TRUE(f.folder("gamma"));
  ASSERT_TRUE(f.folder("gamma/.only-hidden"));
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListSubfolders(f.root, Above(f.root), entries));
  const QStringList captions = Captions(entries);
  ASSERT_EQ(captions.size(), 4);
  EXPECT_EQ(captions.mid(0, 3), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
  EXPECT_EQ(captions[3], QStringLiteral("図面"));
  // Only Alpha has a visible folder inside. The button is decided by looking one level down,
  // without listing the whole subtree.
  EXPECT_TRUE(entries[0].hasSubfolders);
  EXPECT_FALSE(entries[1].hasSubfolders);
  EXPECT_FALSE(entries[2].hasSubfolders);  // hidden folders are not offered
  EXPECT_EQ(entries[3].path, f.path(EncodeCp932(QStringLiteral("図面"))));
  EXPECT_EQ(entries[0].kind, FolderKind::Ordinary);
}

// Two links lead to real folders, but only "across" may be expanded. "up" ends at a folder already
// in the chain, and expanding it would show the same level again without end.
TEST(FolderListing, LinksAreFollowedButALoopIsNotOfferedForExpansion) {
  FolderFixture f;
  ASSERT_TRUE(f.folder("a"));
  ASSERT_TRUE(f.folder("a/sub"));
  ASSERT_TRUE(f.folder("other"));
  ASSERT_TRUE(f.folder("other/deeper"));
  ASSERT_TRUE(f.link(f.path("a"), "a/up"));           // back to its own folder
  ASSERT_TRUE(f.link(f.path("other"), "a/across"));   // elsewhere: a real subtree
  ASSERT_TRUE(f.link("self", "a/self"));              // a link to itself: no folder at all
  // The chain has to include the listed folder itself as well as its parents, because "up" points
  // at "a" and not at the root.
  std::vector<FolderIdentity> above = Above(f.path("a"));
  const std::vector<FolderIdentity> root = Above(f.root);
  above.insert(above.end(), root.begin(), root.end());
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListSubfolders(f.path("a"), above, entries));
  // "self" cannot be resolved to a folder, so it is missing altogether, unlike "up", which is
  // listed without a button.
  ASSERT_EQ(Captions(entries), (QStringList{QStringLiteral("across"), QStringLiteral("sub"), QStringLiteral("up")}));
  EXPECT_TRUE(entries[0].isLink);
  EXPECT_TRUE(entries[0].hasSubfolders);
  EXPECT_FALSE(entries[1].isLink);
  EXPECT_TRUE(entries[2].isLink);
  EXPECT_FALSE(entries[2].hasSubfolders);
}

TEST(FolderListing, AFolderThatCannotBeReadHasNoChildren) {
  FolderFixture f;
  // Starts with one entry in the list, so the check below proves that a failed call empties it and
  // leaves no stale children.
  std::vector<FolderEntry> entries{FolderEntry{}};
  EXPECT_FALSE(ListSubfolders(f.path("missing"), {}, entries));
  EXPECT_TRUE(entries.empty());
  // Permission bits do not stop root from reading, so the remaining part would fail there for no
  // fault of the code.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ASSERT_TRUE(f.folder("locked"));
  ASSERT_TRUE(f.folder("locked/inside"));
  // Without any permission bits the folder still exists, but its contents cannot be read. The
  // subfolder inside shows that the answer is about access, not emptiness.
  ASSERT_EQ(::chmod(f.path("locked").constData(), 0), 0);
  EXPECT_FALSE(ListSubfolders(f.path("locked"), {}, entries));
  EXPECT_FALSE(HasSubfolder(f.path("locked")));
  ::chmod(f.path("locked").constData(), 0755);
}

TEST(FolderListing, TheTopNodes) {
  const FolderEntry desktop = DesktopEntry();
  EXPECT_EQ(desktop.caption, QStringLiteral("デスクトップ"));
  EXPECT_EQ(desktop.kind, FolderKind::Desktop);
  EXPECT_TRUE(IsFolder(desktop.path));
  const std::vector<FolderEntry> children = DesktopChildren();
  // Asserted before indexing. The first two children have fixed places, home and then the root,
  // and more may follow depending on the machine.
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children[0].kind, FolderKind::Home);
  EXPECT_EQ(children[1].path, QByteArray("/"));
  EXPECT_EQ(children[1].caption, QStringLiteral("コンピュータ"));
  // The root gets the same special caption when it is used as a top node; another folder is shown
  // by its own name.
  EXPECT_EQ(TopEntryFor("/").caption, QStringLiteral("コンピュータ"));
  FolderFixture f;
  ASSERT_TRUE(f.folder("top"));
  EXPECT_EQ(TopEntryFor(f.path("top")).caption, QStringLiteral("top"));
  EXPECT_FALSE(TopEntryFor(f.path("top")).hasSubfolders);
}

}  // namespace
