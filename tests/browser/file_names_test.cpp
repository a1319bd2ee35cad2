/*
 * Checks that a file is identified by the raw bytes of its name while the user sees a readable
 * caption. Bytes become captions for display, and a caption is resolved back to bytes only where
 * exactly one entry fits. Paths that are dropped or typed are turned into bytes as well, and a
 * name Qt cannot hold as text is opened through a symbolic link in an alias folder. The tests that
 * touch the disk build their entries in a temporary folder by bytes.
 */
#include "browser/file_names.h"

#include "browser/dropped_files.h"
#include "browser/opening_path.h"
#include "platform/code_page.h"
#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

const QByteArray kCp932Name = EncodeCp932(QStringLiteral("図面.dxf"));    // not UTF-8
const QByteArray kCp932Folder = EncodeCp932(QStringLiteral("旧図面"));

TEST(FileNames, CaptionsOfNamesAndPaths) {
  EXPECT_FALSE(IsPlainName(kCp932Name));
  // A Japanese name is plain when it is UTF-8. The same name in code page 932 is not, yet both
  // have one caption, so a caption alone does not identify a file.
  EXPECT_TRUE(IsPlainName(QByteArray("図面.dxf")));
  EXPECT_EQ(DisplayName(kCp932Name), QStringLiteral("図面.dxf"));
  EXPECT_EQ(DisplayName(QByteArray("図面.dxf")), QStringLiteral("図面.dxf"));
  // Each name of a path on its own: a UTF-8 folder beside a CP932 one.
  EXPECT_EQ(DisplayPath("/データ/" + kCp932Folder + "/" + kCp932Name), QStringLiteral("/データ/旧図面/図面.dxf"));
}

TEST(FileNames, PathParts) {
  struct Case {
    QByteArray path, folder, name;
  };
  // A file right below the root has the folder "/", not an empty one, and the root itself has an
  // empty name.
  for (const Case& c : {Case{"/a/b.dxf", "/a", "b.dxf"}, Case{"/b.dxf", "/", "b.dxf"}, Case{"/", "/", ""}}) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path.constData();
    EXPECT_EQ(NamePart(c.path), c.name) << c.path.constData();
  }
  EXPECT_EQ(JoinPath("/", "a"), QByteArray("/a"));
  EXPECT_EQ(JoinPath("/x", "a"), QByteArray("/x/a"));
  struct Clean {
    QByteArray in, out;
  };
  // Dots, doubled slashes and a trailing slash go, ".." takes the name before it away, and at the
  // root it has nothing to take: "/a/b/../c" becomes "/a/c" and "/.." stays "/".
  for (const Clean& c : {Clean{"/a/./b//c/", "/a/b/c"}, Clean{"/a/b/../c", "/a/c"}, Clean{"/..", "/"},
                         Clean{"/", "/"}}) {
    EXPECT_EQ(CleanPath(c.in), c.out) << c.in.constData();
  }
  EXPECT_EQ(CleanPath("x/y"), QFile::encodeName(QDir::currentPath()) + "/x/y");
}

TEST(FileNames, ResolvesACaptionBackToItsBytes) {
  FolderFixture f;
  ASSERT_TRUE(f.folder(kCp932Folder));
  ASSERT_TRUE(f.file(kCp932Folder + "/" + kCp932Name));
  ASSERT_TRUE(f.folder("plain"));
  const QString caption = DisplayPath(f.path(kCp932Folder + "/" + kCp932Name));
  // Folder and file are both code page 932, so two names of the caption have to be turned back
  // into bytes.
  EXPECT_EQ(ResolveDisplayPath(caption), f.path(kCp932Folder + "/" + kCp932Name));
  EXPECT_EQ(ResolveDisplayPath(DisplayPath(f.path("plain"))), f.path("plain"));
  EXPECT_FALSE(ResolveDisplayPath(DisplayPath(f.path("missing"))).has_value());
  // The caption BrowserState shows while no folder is set must not resolve to a path.
  EXPECT_FALSE(ResolveDisplayPath(QStringLiteral("Path:")).has_value());
  EXPECT_TRUE(IsFolder(f.path(kCp932Folder)));
  EXPECT_FALSE(IsFolder(f.path(kCp932Folder + "/" + kCp932Name)));
}

TEST(FileNames, TwoNamesWithOneCaptionAreNotGuessedBetween) {
  FolderFixture f;
  // Both show as "?" followed by ".dxf" once undecodable bytes are replaced.
  ASSERT_TRUE(f.file("\xff.dxf"));
  ASSERT_TRUE(f.file("\xfe.dxf"));
  // Without equal captions the refusal below would prove nothing about ambiguity.
  ASSERT_EQ(DisplayName("\xff.dxf"), DisplayName("\xfe.dxf"));
  EXPECT_FALSE(ResolveDisplayPath(DisplayPath(f.path("\xff.dxf"))).has_value());
}

TEST(OpeningPath, PlainPathsAsTheyAreOthersThroughALinkToTheExactBytes) {
  FolderFixture f;
  ASSERT_TRUE(f.folder(kCp932Folder));
  ASSERT_TRUE(f.file(kCp932Folder + "/" + kCp932Name, "cp932 drawing"));
  ASSERT_TRUE(f.file("図面.dxf", "utf-8 drawing"));  // same caption, another file
  // The folder is not made here; OpeningPath makes it, and the stray file below relies on that.
  const QString aliases = QString::fromUtf8(f.path("names"));
  EXPECT_EQ(OpeningPath(f.path("図面.dxf"), aliases), QFile::decodeName(f.path("図面.dxf")));

  const QString opening = OpeningPath(f.path(kCp932Folder + "/" + kCp932Name), aliases);
  ASSERT_FALSE(opening.isEmpty());
  // The link carries the caption as its name, so the drawing still reads properly wherever the
  // opened path is shown.
  EXPECT_EQ(QFileInfo(opening).fileName(), QStringLiteral("図面.dxf"));
  QFile file(opening);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Two drawings share this caption, so only the contents tell that the link leads to the right
  // one.
  EXPECT_EQ(file.readAll(), QByteArray("cp932 drawing"));
  // Asked again, the same link serves.
  EXPECT_EQ(OpeningPath(f.path(kCp932Folder + "/" + kCp932Name), aliases), opening);
  EXPECT_TRUE(OpeningPath(f.path(kCp932Name), QString()).isEmpty());

  // The clean-up takes the links and leaves anything else alone.
  const QString stray = aliases + QStringLiteral("/stray.dxf");
  QFile strayFile(stray);
  ASSERT_TRUE(strayFile.open(QIODevice::WriteOnly));
  strayFile.close();
  DeleteAliases(aliases);
  // isSymLink looks at the link itself, where exists would follow it to the drawing.
  EXPECT_FALSE(QFileInfo(opening).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(stray));
  EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(f.path("図面.dxf"))));
  struct stat info{};
  // Checked with stat by bytes, because a QString path cannot name this file. The link is gone but
  // its target must remain.
  EXPECT_EQ(::stat(f.path(kCp932Folder + "/" + kCp932Name).constData(), &info), 0);
}

TEST(DroppedFiles, LocalPathsKeepTheirBytes) {
  const QList<QUrl> urls{QUrl(QStringLiteral("file:///tmp/%90%7D%96%CA.dxf")),
                         QUrl::fromLocalFile(QStringLiteral("/tmp/a b/図面.dxf")),
                         QUrl(QStringLiteral("https://example.com/x.dxf"))};
  const std::vector<QByteArray> paths = DroppedLocalPaths(urls);
  // The https address is left out, and the two local files keep their order.
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/tmp/" + kCp932Name);
  EXPECT_EQ(paths[1], QByteArray("/tmp/a b/図面.dxf"));
}

TEST(FileNames, LocationPathOfWhatIsTyped) {
  const QByteArray home = QFile::encodeName(QDir::homePath());
  const struct {
    const char* typed;
    // The folder a relative entry starts from: "../b.dxf" typed in "/data/plans" gives
    // "/data/b.dxf". When it is empty, a relative entry gives an empty path.
    QByteArray current;
    QByteArray path;
  } cases[] = {
      {"/data/plans/", "", "/data/plans"},
      {"  /data/./plans/../old  ", "/x", "/data/old"},
      {"plans/a.dxf", "/data", "/data/plans/a.dxf"},
      {"../b.dxf", "/data/plans", "/data/b.dxf"},
      {"plans", "", ""},  // relative, and nothing listed to be relative to
      {"~", "", home},
      {"~/図面", "", home + "/\xe5\x9b\xb3\xe9\x9d\xa2"},
      {"file:///data/%E5%9B%B3%E9%9D%A2/a.dxf", "", "/data/\xe5\x9b\xb3\xe9\x9d\xa2/a.dxf"},
      {"", "/data", ""},
      {"   ", "/data", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocationPath(QString::fromUtf8(c.typed), c.current), c.path) << c.typed;
}

}  // namespace
