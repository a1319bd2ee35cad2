/*
 * Checks which cells a batch scan fills in for a drawing from its header, and how its progress is
 * divided into steps. The scan tests write small files into a temporary folder and pass each path,
 * with the drawing kind the caller claims, to the version or code page scan. What comes back is a
 * set of optional cells, so a cell left unset differs from one set to empty text.
 */
#include "browser/batch_scan.h"

#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

QString Path(const FolderFixture& f, const char* name) { return QFile::decodeName(f.path(name)); }

TEST(BatchScan, VersionCellsFromTheHeaders) {
  FolderFixture f;
  ASSERT_TRUE(f.file("r14.dxf", SmallDxf("AC1014")));
  ASSERT_TRUE(f.file("plan.dwg", QByteArray("AC1015") + QByteArray(100, '\0')));
  ASSERT_TRUE(f.file("dwg_named.dxf", QByteArray("AC1018") + QByteArray(100, '\0')));
  ASSERT_TRUE(f.file("binary.dxf", QByteArray("AutoCAD Binary DXF\r\n\x1a") + QByteArray(20, '\0')));
  ASSERT_TRUE(f.file("no_version.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n"));
  ASSERT_TRUE(f.file("tiny.dwg", "AC1"));
  struct Case {
    const char* name;
    DrawingKind kind;
    // nullopt expects a cell the scan leaves unset; a value expects one it fills in, as both are
    // for plan.dwg.
    std::optional<QString> version, status;
  };
  const std::vector<Case> cases = {
      {"r14.dxf", DrawingKind::Dxf, QStringLiteral("R14 DXF"), std::nullopt},
      {"plan.dwg", DrawingKind::Dwg, QStringLiteral("2000 DWG"), QStringLiteral("DWG")},
      // A DWG under a DXF name.
      {"dwg_named.dxf", DrawingKind::Dxf, QStringLiteral("2004 DXF"), QStringLiteral("BinaryDXF")},
      // A binary DXF is not a version stamp; its header is not text either.
      {"binary.dxf", DrawingKind::Dxf, QStringLiteral("---- DXF"), std::nullopt},
      {"no_version.dxf", DrawingKind::Dxf, QStringLiteral("---- DXF"), std::nullopt},
      {"tiny.dwg", DrawingKind::Dwg, QStringLiteral("---- DXF"), std::nullopt},
  };
  for (const Case& c : cases) {
    const BatchCells cells = VersionScanCells(Path(f, c.name), c.kind);
    EXPECT_EQ(cells.version, c.version) << c.name;
    EXPECT_EQ(cells.status, c.status) << c.name;
    EXPECT_FALSE(cells.codePage.has_value()) << c.name;
  }
}

TEST(BatchScan, CodePageCellsOfDxfFilesOnly) {
  FolderFixture f;
  ASSERT_TRUE(f.file("jp.dxf", SmallDxf("AC1015", "ANSI_932")));
  ASSERT_TRUE(f.file("none.dxf", SmallDxf("AC1015")));
  ASSERT_TRUE(f.file("plan.dwg", QByteArray("AC1015") + QByteArray(100, '\0')));
  EXPECT_EQ(CodePageScanCells(Path(f, "jp.dxf"), DrawingKind::Dxf).codePage, QStringLiteral("ANSI_932"));
  // An optional equals QString() only when it holds a value, so a header without $DWGCODEPAGE sets
  // the cell to empty text and does not leave it unset.
  EXPECT_EQ(CodePageScanCells(Path(f, "none.dxf"), DrawingKind::Dxf).codePage, QString());
}

TEST(BatchScan, JwCadDrawingsByTheirFirstBytes) {
  FolderFixture f;
  // The length is given because the literal holds zero bytes. After the eight signature bytes
  // comes the version, low byte first: bc 02 00 00 is 700, shown as 7.00.
  ASSERT_TRUE(f.file("v7.jww", QByteArray("JwwData.\xbc\x02\0\0\xff\xfe\xff\x00", 16) + QByteArray(100, '\0')));
  ASSERT_TRUE(f.file("v6.jww", QByteArray("JwwData.\x58\x02\0\0\x04memo", 17)));
  ASSERT_TRUE(f.file("cut.jww", "JwwData."));
  EXPECT_EQ(VersionScanCells(Path(f, "v7.jww"), DrawingKind::Jww).version, QStringLiteral("JWW 7.00"));
  EXPECT_EQ(VersionScanCells(Path(f, "v6.jww"), DrawingKind::Jww).version, QStringLiteral("JWW 6.00"));
  // The file ends with the signature, so there is no version to show and the cell stays unset.
  EXPECT_EQ(VersionScanCells(Path(f, "cut.jww"), DrawingKind::Jww).version, std::nullopt);
  EXPECT_EQ(CodePageScanCells(Path(f, "v7.jww"), DrawingKind::Jww).codePage, QStringLiteral("UTF-16"));
  EXPECT_EQ(CodePageScanCells(Path(f, "v6.jww"), DrawingKind::Jww).codePage, QStringLiteral("CP932"));
  const BatchCells dwg = CodePageScanCells(Path(f, "plan.dwg"), DrawingKind::Dwg);
  EXPECT_FALSE(dwg.codePage || dwg.version || dwg.status);
}

TEST(BatchScan, ProgressInAtMostFiftySteps) {
  struct Case {
    int files, maximum, step;
  };
  // Up to 50 files each file is a step. Beyond that the maximum stays 50 and the step is files /
  // 50 rounded down: 120 gives 2, 2600 gives 52. No files still give a step of 1, not 0.
  for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 1}, Case{49, 49, 1}, Case{50, 50, 1}, Case{120, 50, 2},
                        Case{2600, 50, 52}}) {
    const ProgressSteps steps = ProgressStepsFor(c.files);
    EXPECT_EQ(steps.maximum, c.maximum) << c.files;
    EXPECT_EQ(steps.step, c.step) << c.files;
  }
}

}  // namespace
