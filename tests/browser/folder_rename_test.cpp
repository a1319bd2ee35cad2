/*
 * Exercises renaming a folder on disk and the path rewriting that goes with it. Each disk test
 * builds its own FolderFixture, so state never carries from one test to the next; MovedPath is
 * checked on plain byte strings and needs no files.
 */
#include "browser/folder_rename.h"

#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(FolderRename, RenamesWithinTheParent) {
  FolderFixture f;
  ASSERT_TRUE(f.folder("old"));
  ASSERT_TRUE(f.file("old/plan.dxf", "kept"));
  // Paths travel as bytes while the new name is a QString, so the Japanese name also covers the
  // encoding step between the two.
  const FolderRename rename = RenameFolder(f.path("old"), QStringLiteral("新しい"));
  ASSERT_TRUE(rename.renamed);
  EXPECT_EQ(rename.newPath, f.path("新しい"));
  EXPECT_TRUE(QFile::exists(QFile::decodeName(f.path("新しい/plan.dxf"))));
  EXPECT_FALSE(QFile::exists(QFile::decodeName(f.path("old"))));
  // The same name again is no change and no failure.
  EXPECT_TRUE(RenameFolder(f.path("新しい"), QStringLiteral("新しい")).renamed);
}

TEST(FolderRename, RefusedWithoutTouchingAnything) {
  FolderFixture f;
  ASSERT_TRUE(f.folder("src"));
  ASSERT_TRUE(f.file("src/a.dxf", "a"));
  ASSERT_TRUE(f.folder("empty"));  // a plain rename would replace an empty folder
  ASSERT_TRUE(f.folder("full"));
  ASSERT_TRUE(f.file("file", "f"));
  for (const QString& name : {QStringLiteral("empty"), QStringLiteral("full"), QStringLiteral("file"), QString(),
                              QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b")}) {
    EXPECT_FALSE(RenameFolder(f.path("src"), name).renamed) << name.toStdString();
  }
  EXPECT_FALSE(RenameFolder(f.path("missing"), QStringLiteral("x")).renamed);
  // Checked after the whole series of refusals, so a single attempt that moved src or replaced the
  // empty folder would show here.
  EXPECT_TRUE(QFile::exists(QFile::decodeName(f.path("src/a.dxf"))));
  EXPECT_TRUE(QDir(QFile::decodeName(f.path("empty"))).exists());
}

TEST(FolderRename, PathsInsideMoveWithTheFolder) {
  EXPECT_EQ(MovedPath("/a/b", "/a/b", "/a/c"), QByteArray("/a/c"));
  EXPECT_EQ(MovedPath("/a/b/x/y", "/a/b", "/a/c"), QByteArray("/a/c/x/y"));
  // The match must end at a path separator: "/a/bb" starts with the bytes of "/a/b" but is a
  // sibling, so it stays unchanged.
  EXPECT_EQ(MovedPath("/a/bb", "/a/b", "/a/c"), QByteArray("/a/bb"));
  EXPECT_EQ(MovedPath("/z", "/a/b", "/a/c"), QByteArray("/z"));
}

}  // namespace
