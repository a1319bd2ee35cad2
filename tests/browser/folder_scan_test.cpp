/*
 * Checks how a folder, given by its bytes, becomes the sorted list of drawings the browser shows.
 * A scan first matches names against a loose pattern, then keeps the regular files that really are
 * DXF, DWG or JWW by extension. Two optional callbacks run meanwhile: one is asked at each match
 * whether to go on, the other is told how many files are kept. The last test covers the size and
 * time texts made from the results.
 */
#include "browser/folder_scan.h"

#include "platform/code_page.h"
#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

QStringList Names(const FolderScan& scan) {
  QStringList names;
  for (const ScannedFile& file : scan.files) names << file.name;
  return names;
}

TEST(FolderScan, KeepsDxfDwgAndJwwByTheirUpperCasedExtensionSortedWithoutCase) {
  FolderFixture f;
  // Only the part after the last dot counts, and it must match in full: "e.dxf.bak" and "f.dxfx"
  // are left out.
  for (const char* name : {"c.dxb", "B.dwg", "a.DXF", "d.dwl", "e.dxf.bak", "f.dxfx", "noext", "g.txt", "h.Jww",
                           "i.jww.bak", "j.jw"}) {
    ASSERT_TRUE(f.file(name, "x"));
  }
  const FolderScan scan = ScanFolder(f.root);
  EXPECT_TRUE(scan.anyMatched);
  // Sorting by bytes would put "B.dwg" first, since capitals come before small letters there.
  EXPECT_EQ(Names(scan), (QStringList{QStringLiteral("a.DXF"), QStringLiteral("B.dwg"), QStringLiteral("h.Jww")}));
}

TEST(FolderScan, TheLocalesOrderIgnoringCaseWithAFixedOrderForTies) {
  FolderFixture f;
  for (const char* name : {"b.dxf", "A.dxf", "a.dxf", "C.DWG", "a10.dxf", "a2.dxf"}) ASSERT_TRUE(f.file(name));
  const QStringList names = Names(ScanFolder(f.root));
  ASSERT_EQ(names.size(), 6);
  // "A.dxf" and "a.dxf" tie without case; the order between them is fixed.
  EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("A.dxf"), QStringLiteral("a.dxf")}));
  EXPECT_EQ(names.last(), QStringLiteral("C.DWG"));
  // Where "a2.dxf" stands beside "a10.dxf" is left unchecked; both only have to come before the
  // names in b and c.
  EXPECT_LT(names.indexOf(QStringLiteral("a10.dxf")), names.indexOf(QStringLiteral("b.dxf")));
}

TEST(FolderScan, WhatMatchedThePatternAndWhatWasKept) {
  struct Case {
    const char* what;
    std::vector<const char*> names;
    // Tells a folder with nothing similar from one whose matches were all turned down: "a.doc"
    // fits the pattern but is no drawing.
    bool anyMatched;
    int kept;
  };
  const std::vector<Case> cases = {
      {"empty folder", {}, false, 0},
      {"nothing like a drawing", {"a.txt", "b.png"}, false, 0},
      {"only other d?? kinds", {"a.doc", "b.dwl", "c.d"}, true, 0},
      {"drawings among others", {"a.doc", "b.dxf"}, true, 1},
      {"only a Jw_cad drawing", {"a.txt", "b.JWW"}, true, 1},
  };
  for (const Case& c : cases) {
    FolderFixture f;
    for (const char* name : c.names) ASSERT_TRUE(f.file(name));
    int pumps = 0;
    int lastKept = 0;
    // The comma expression counts the call and then answers true, so the scan runs to its end.
    const FolderScan scan = ScanFolder(f.root, {[&] { return ++pumps, true; }, [&](int kept) { lastKept = kept; }});
    EXPECT_EQ(scan.anyMatched, c.anyMatched) << c.what;
    EXPECT_EQ(static_cast<int>(scan.files.size()), c.kept) << c.what;
    EXPECT_EQ(lastKept, c.kept) << c.what;
    // Events are let through once for every entry that matched the pattern.
    int matched = 0;
    // Each match adds 1, so "a.doc" and "b.dxf" give two calls though one file is kept.
    for (const char* name : c.names) matched += MatchesDrawingPattern(name);
    EXPECT_EQ(pumps, matched) << c.what;
  }
}

TEST(FolderScan, OnlyRegularFilesAreDrawings) {
  FolderFixture f;
  ASSERT_TRUE(f.file("real.dxf", "x"));
  ASSERT_TRUE(f.folder("folder.dxf"));
  ASSERT_EQ(::mkfifo(f.path("pipe.dxf").constData(), 0644), 0);  // opening it would wait for ever
  ASSERT_TRUE(f.link("real.dxf", "link.dxf"));
  ASSERT_TRUE(f.link("missing.dxf", "broken.dwg"));
  const FolderScan scan = ScanFolder(f.root);
  // Links are followed: link.dxf leads to a regular file and is listed under its own name, while
  // broken.dwg leads nowhere. The folder and the pipe fail in spite of their extension.
  EXPECT_EQ(Names(scan), (QStringList{QStringLiteral("link.dxf"), QStringLiteral("real.dxf")}));
}

TEST(FolderScan, UnreadableOrUnchosenFoldersListNothing) {
  FolderFixture f;
  EXPECT_TRUE(ScanFolder(f.path("missing")).files.empty());
  // A folder that cannot be read gives the same result here as an empty one.
  EXPECT_FALSE(ScanFolder(f.path("missing")).anyMatched);
  EXPECT_TRUE(ScanFolder("Path:").files.empty());
  EXPECT_TRUE(ScanFolder(QByteArray()).files.empty());
}

TEST(FolderScan, ANameThatIsNotUtf8IsListedReadablyWithItsBytes) {
  FolderFixture f;
  const QByteArray raw = EncodeCp932(QStringLiteral("踏板.DXF"));
  ASSERT_TRUE(f.file(raw, "x"));
  const FolderScan scan = ScanFolder(f.root);
  ASSERT_EQ(scan.files.size(), 1u);
  EXPECT_EQ(scan.files[0].name, QStringLiteral("踏板.DXF"));
  // The caption is for reading only; the raw name is what finds the file on disk again.
  EXPECT_EQ(scan.files[0].rawName, raw);
}

TEST(FolderScan, AbandonedWhenALaterScanTakesOver) {
  FolderFixture f;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) ASSERT_TRUE(f.file(name));
  int pumps = 0;
  // The first call answers true (1 < 2) and the second false, so the third file is never asked
  // about. An abandoned scan hands back no files, not a partial list. The second callback may be
  // null.
  const FolderScan scan = ScanFolder(f.root, {[&] { return ++pumps < 2; }, nullptr});
  EXPECT_TRUE(scan.abandoned);
  EXPECT_TRUE(scan.files.empty());
  EXPECT_EQ(pumps, 2);
}

TEST(FolderScan, SizesAndTimes) {
  FolderFixture f;
  ASSERT_TRUE(f.file("small.dxf", QByteArray(1023, 'x')));
  ASSERT_TRUE(f.file("two.dxf", QByteArray(2048, 'x')));
  // The 58 seconds show that the time is cut to the minute, not rounded: 09:07, not 09:08.
  const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 58));
  for (const char* name : {"small.dxf", "two.dxf"}) {
    QFile file(QFile::decodeName(f.path(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  const FolderScan scan = ScanFolder(f.root);
  ASSERT_EQ(scan.files.size(), 2u);
  EXPECT_EQ(SizeText(scan.files[0].size), QStringLiteral("0KB"));
  EXPECT_EQ(SizeText(scan.files[1].size), QStringLiteral("2KB"));
  EXPECT_EQ(TimeText(scan.files[0].modified), QStringLiteral("2024/03/05 09:07"));

  struct Size {
    qint64 bytes;
    const char* text;
  };
  // Sizes are whole kilobytes rounded down: 37 * 1024 + 1023 stays 37KB. 5,000,000,000 / 1024 is
  // 4882812.5, and the byte count is past what 32 bits hold.
  for (const Size& s : {Size{0, "0KB"}, Size{1023, "0KB"}, Size{1024, "1KB"}, Size{37 * 1024 + 1023, "37KB"},
                        Size{5'000'000'000, "4882812KB"}}) {
    EXPECT_EQ(SizeText(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
  }
  // Local time, not UTC; hours on a 24-hour clock.
  const QDateTime evening(QDate(1999, 12, 31), QTime(23, 59, 59));
  // The seconds are made from a local time and shown as local time, so the test holds in whatever
  // time zone it runs.
  EXPECT_EQ(TimeText(evening.toSecsSinceEpoch()), QStringLiteral("1999/12/31 23:59"));
}

}  // namespace
