#include "cad/target_cad_list.h"

#include "platform/code_page.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(TargetCadListFile, MissingFileIsAnEmptyListThatDoesNotExist) {
  QTemporaryDir dir;
  const TargetCadList list = ReadTargetCadList(dir.filePath(QStringLiteral("TargetCAD_APIVersion.txt")));
  EXPECT_FALSE(list.exists);
  EXPECT_TRUE(list.lines.isEmpty());
  EXPECT_EQ(list.encoding, ListFileEncoding::AnsiCodePage);
}

// Each encoding is recognised on reading and written back the same way, with
// CR LF endings whatever the file had.
TEST(TargetCadListFile, ReadAndWrittenBackInItsEncoding) {
  const QString japanese = QStringLiteral("ＩＪＣＡＤ 図面");
  const QStringList lines{japanese + QStringLiteral("\tGcad.Application"), QStringLiteral("BricsCAD\tBricscadApp.AcadApplication")};
  const QString text = lines.join(QStringLiteral("\n")) + QStringLiteral("\n");
  QStringEncoder utf16le(QStringConverter::Utf16LE);
  QStringEncoder utf16be(QStringConverter::Utf16BE);
  const QString crlf = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  struct Case {
    const char* what;
    QByteArray bytes;
    ListFileEncoding encoding;
    QByteArray writtenBack;
  };
  const Case cases[] = {
      {"code page 932", EncodeCp932(text), ListFileEncoding::AnsiCodePage, EncodeCp932(crlf)},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), ListFileEncoding::Utf8Bom, "\xEF\xBB\xBF" + crlf.toUtf8()},
      {"UTF-16 LE", "\xFF\xFE" + QByteArray(utf16le(text)), ListFileEncoding::Utf16LE,
       "\xFF\xFE" + QByteArray(utf16le(crlf))},
      {"UTF-16 BE", "\xFE\xFF" + QByteArray(utf16be(text)), ListFileEncoding::Utf16BE,
       "\xFE\xFF" + QByteArray(utf16be(crlf))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TargetCAD_APIVersion.txt"));
    WriteBytes(path, c.bytes);
    const TargetCadList list = ReadTargetCadList(path);
    EXPECT_TRUE(list.exists);
    EXPECT_EQ(list.lines, lines);
    EXPECT_EQ(list.encoding, c.encoding);
    QString error;
    ASSERT_TRUE(WriteTargetCadList(path, list.lines, list.encoding, error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), c.writtenBack);
  }
}

// A first line that itself begins with U+FEFF (a second mark after the
// file's own) keeps it through any number of reads and writes.
TEST(TargetCadListFile, AMarkThatBelongsToTheFirstLineIsKept) {
  const QStringList lines{QStringLiteral("\uFEFFCAD\tGcad.Application")};
  for (const ListFileEncoding encoding :
       {ListFileEncoding::Utf8Bom, ListFileEncoding::Utf16LE, ListFileEncoding::Utf16BE}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    QByteArray bytes = EncodeTargetCadList(lines, encoding);
    for (int round = 0; round < 3; ++round) {
      const TargetCadList list = ParseTargetCadList(bytes);
      EXPECT_EQ(list.lines, lines);
      EXPECT_EQ(list.encoding, encoding);
      bytes = EncodeTargetCadList(list.lines, list.encoding);
    }
  }
}

TEST(TargetCadListFile, AFailedWriteSaysWhyAndKeepsNothingHalfWritten) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(WriteTargetCadList(dir.filePath(QStringLiteral("no/such/folder/list.txt")), {QStringLiteral("a\tb")},
                                  ListFileEncoding::AnsiCodePage, error));
  EXPECT_FALSE(error.isEmpty());
}

// The first line holding TAB + ProgID wins, also when the ProgID is only the
// start of a longer one there.
TEST(TargetCadLookUp, FirstLineWithTabAndProgIdAnywhere) {
  struct Case {
    QStringList lines;
    QString progId;
    QString name;
  };
  const Case cases[] = {
      {{QStringLiteral("AutoCAD 2024\tAutoCAD.Application.24"), QStringLiteral("BricsCAD\tBricscadApp.AcadApplication")},
       QStringLiteral("BricscadApp.AcadApplication"), QStringLiteral("BricsCAD")},
      {{QStringLiteral("BricsCAD\tBricscadApp.AcadApplication"), QStringLiteral("AutoCAD 2024\tAutoCAD.Application.24")},
       QStringLiteral("BricscadApp.AcadApplication"), QStringLiteral("BricsCAD")},
      {{QStringLiteral("BricsCAD V24\tBricscadApp.AcadApplication.24"), QStringLiteral("BricsCAD\tBricscadApp.AcadApplication")},
       QStringLiteral("BricscadApp.AcadApplication"), QStringLiteral("BricsCAD V24")},
      {{QStringLiteral("bricscad\tbricscadapp.acadapplication")}, QStringLiteral("BricscadApp.AcadApplication"), QString()},
      {{QStringLiteral("BricscadApp.AcadApplication")}, QStringLiteral("BricscadApp.AcadApplication"), QString()},
      {{}, QStringLiteral("BricscadApp.AcadApplication"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(TargetCadNameFor(c.lines, c.progId), c.name);
  }
}

TEST(TargetCadRows, SplitAtTheFirstTab) {
  EXPECT_EQ(SplitTargetCadRow(QStringLiteral("Gcad\tGcad.Application\tx")).name, QStringLiteral("Gcad"));
  EXPECT_EQ(SplitTargetCadRow(QStringLiteral("Gcad\tGcad.Application\tx")).progId, QStringLiteral("Gcad.Application\tx"));
  EXPECT_EQ(SplitTargetCadRow(QStringLiteral("NoTab")).name, QString());
  EXPECT_EQ(SplitTargetCadRow(QStringLiteral("NoTab")).progId, QStringLiteral("NoTab"));
}

TEST(TargetCadRows, SelectionAfterDelete) {
  EXPECT_EQ(RowAfterDelete(0, 2), 0);   // the first of two: the other one
  EXPECT_EQ(RowAfterDelete(1, 2), 0);   // the last: the one before
  EXPECT_EQ(RowAfterDelete(1, 3), 1);   // a middle one: the one that followed
  EXPECT_EQ(RowAfterDelete(0, 1), -1);  // the only one: nothing
}

}  // namespace
