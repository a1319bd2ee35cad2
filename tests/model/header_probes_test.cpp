/*
 * Writes short drawings to disk and checks what their header or first bytes reveal: the version
 * stamp, the code page and the signature. A probe gives two answers and both are checked: the
 * returned flag is false for a file that exists but may not be read, while a missing value or an
 * absent file is true with an empty string. The last test needs no file and turns version stamps
 * into display labels.
 */
#include "model/header_probes.h"
#include "model/version_labels.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <unistd.h>

namespace {

TEST(HeaderProbes, AcadVerIsFoundInTheHeaderOnly) {
  DxfFiles files;
  const struct {
    std::string text;
    // The probe's return value, true in every row here, even where no version is found; only the
    // version string tells whether the variable was there.
    bool found;
    const char* version;
  } cases[] = {
      {DxfFile({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1027"}})}), true, "AC1027"},
      {DxfFile({Section("TABLES", {{0, "TABLE"}})}), true, ""},
      // After the ENTITIES marker the scan has ended.
      {DxfFile({Section("ENTITIES", {}), Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"}})}), true, ""},
      // The pair after the variable must have code 1.
      {DxfFile({Section("HEADER", {{9, "$ACADVER"}, {3, "AC1015"}})}), true, ""},
      // A code line that is not a number ends the scan quietly.
      {"  0\nSECTION\nxyz\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n", true, ""},
      {"  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1018\r\n", true, "AC1018"},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled beforehand so that a probe that finds nothing has to clear it.
    QString version = QStringLiteral("stale");
    EXPECT_EQ(ProbeAcadVer(files.write(c.text), version), c.found);
    EXPECT_EQ(version, QString::fromLatin1(c.version));
  }
}

TEST(HeaderProbes, DwgCodePage) {
  DxfFiles files;
  QString codePage;
  EXPECT_TRUE(ProbeDwgCodePage(
      files.write(DxfFile({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"},
                                              {9, "$DWGCODEPAGE"}, {3, "ANSI_932"}})})),
      codePage));
  EXPECT_EQ(codePage, QStringLiteral("ANSI_932"));
}

TEST(HeaderProbes, MissingAndUnreadableFiles) {
  DxfFiles files;
  QString result = QStringLiteral("stale");
  EXPECT_TRUE(ProbeAcadVer(files.path(QStringLiteral("absent.dxf")), result));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(ReadSignature(files.path(QStringLiteral("absent.dxf")), result));
  EXPECT_TRUE(result.isEmpty());
  const QString locked = files.write("0\nEOF\n");
  // With no permission bits the file exists but cannot be opened, which must be told apart from
  // the absent file above.
  QFile::setPermissions(locked, QFileDevice::Permissions());
  if (::geteuid() != 0) {  // root reads anything
    EXPECT_FALSE(ProbeAcadVer(locked, result));
    EXPECT_FALSE(ReadSignature(locked, result));
  }
}

TEST(HeaderProbes, SignatureOfFirstBytes) {
  DxfFiles files;
  // An explicit length keeps the zero bytes that would otherwise end the literal. A signature has
  // at most six characters and stops at a zero byte, so seven bytes beginning with "AC" and a zero
  // give just "AC".
  const struct {
    std::string bytes;
    const char* signature;
    bool binary;
  } cases[] = {
      {std::string("AC1032\0\0\0\0\x01", 11), "AC1032", true},
      {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "AutoCA", true},
      {"  0\nSECTION\n", "  0\nSE", false},
      {"abc", "", false},        // five bytes or fewer: no signature
      {"abcde", "", false},
      {std::string("AC\0\0\0\0\0", 7), "AC", false},
      {"AC2.10abc", "AC2.10", false},
  };
  for (const auto& c : cases) {
    QString signature;
    ASSERT_TRUE(ReadSignature(files.write(c.bytes), signature));
    EXPECT_EQ(signature, QString::fromLatin1(c.signature));
    EXPECT_EQ(IsBinaryDrawingSignature(signature), c.binary) << c.signature;
  }
}

// Stamps without a label of their own come back unchanged, and the lookup is case-sensitive:
// ac1015 stays as it is. An empty stamp gives an empty DWG label but four dashes for DXF.
TEST(VersionLabels, EveryRowAndTheFallbacks) {
  const struct {
    const char* stamp;
    const char16_t* dwg;
    const char16_t* dxf;
  } rows[] = {
      {"AC1004", u"EX-Ⅱ", u"EX-?"}, {"AC1005", u"GX-Ⅲ", u"GX-?"}, {"AC1006", u"GX-5", u"GX-3"},
      {"AC1009", u"R12J", u"GX-5/R12J"}, {"AC1012", u"R13J", u"R13J"}, {"AC1013", u"R14", u"R14"},
      {"AC1014", u"R14", u"R14"}, {"AC1015", u"2000", u"2000"}, {"AC1018", u"2004", u"2004"},
      {"AC1021", u"2007", u"2007"}, {"AC1024", u"2010", u"2010"}, {"AC1027", u"2013", u"2013"},
      {"AC1032", u"2018", u"2018"}, {"AC1040", u"AC1040", u"AC1040"}, {"", u"", u"----"},
      {"ac1015", u"ac1015", u"ac1015"},
  };
  for (const auto& row : rows) {
    QString dwg;
    QString dxf;
    DwgVersionLabel(QString::fromLatin1(row.stamp), dwg);
    DxfVersionLabel(QString::fromLatin1(row.stamp), dxf);
    EXPECT_EQ(dwg, QString::fromUtf16(row.dwg)) << row.stamp;
    EXPECT_EQ(dxf, QString::fromUtf16(row.dxf)) << row.stamp;
  }
}

}  // namespace
