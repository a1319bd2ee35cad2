#include "cad/target_cad_list.h"

#include "platform/code_page.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
      // As editors on Linux write it: no mark, multi-byte characters.
      {"UTF-8 without a mark", text.toUtf8(), ListFileEncoding::Utf8, crlf.toUtf8()},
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
    std::optional<QByteArray> bytes = EncodeTargetCadList(lines, encoding);
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(bytes);
      const TargetCadList list = ParseTargetCadList(*bytes);
      EXPECT_EQ(list.lines, lines);
      EXPECT_EQ(list.encoding, encoding);
      bytes = EncodeTargetCadList(list.lines, list.encoding);
    }
  }
}

// Only bytes that are well-formed UTF-8 with some multi-byte character are
// taken for UTF-8; ASCII stays with the code page, as such lists have always been read.
TEST(TargetCadListFile, UndeclaredUtf8IsRecognisedByItsBytes) {
  struct Case {
    const char* what;
    QByteArray bytes;
    ListFileEncoding encoding;
  };
  const Case cases[] = {
      {"ASCII only", "BricsCAD\tBricscadApp.AcadApplication\n", ListFileEncoding::AnsiCodePage},
      {"UTF-8 kana", QStringLiteral("ブリックス\tBricscadApp.AcadApplication\n").toUtf8(), ListFileEncoding::Utf8},
      {"code page 932 kana", EncodeCp932(QStringLiteral("ブリックス\tBricscadApp.AcadApplication\n")),
       ListFileEncoding::AnsiCodePage},
      {"UTF-8 cut in a character", QByteArray("\xE3\x83\tBricscadApp.AcadApplication\n"),
       ListFileEncoding::AnsiCodePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseTargetCadList(c.bytes).encoding, c.encoding);
  }
}

// What would not read back as it is is never written: the change is refused
// and the file keeps what it had.
TEST(TargetCadListFile, LinesTheEncodingCannotHoldAreNotWritten) {
  struct Case {
    const char* what;
    QString line;
    ListFileEncoding encoding;
  };
  const Case cases[] = {
      {"emoji in code page 932", QStringLiteral("CAD \U0001F600\tGcad.Application"), ListFileEncoding::AnsiCodePage},
      {"Hangul in code page 932", QStringLiteral("캐드\tGcad.Application"), ListFileEncoding::AnsiCodePage},
      {"bytes that could not be read", QStringLiteral("CAD\uFFFD\tGcad.Application"), ListFileEncoding::AnsiCodePage},
      {"bytes that could not be read, UTF-8", QStringLiteral("CAD\uFFFD\tGcad.Application"), ListFileEncoding::Utf8},
      {"a line break inside a line", QStringLiteral("CAD\nX\tGcad.Application"), ListFileEncoding::Utf16LE},
  };
  const QByteArray before("BricsCAD\tBricscadApp.AcadApplication\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TargetCAD_APIVersion.txt"));
    WriteBytes(path, before);
    QString error;
    EXPECT_FALSE(WriteTargetCadList(path, {QStringLiteral("BricsCAD\tBricscadApp.AcadApplication"), c.line},
                                    c.encoding, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(path), before);
  }
}

// A list file that is there but cannot be read is no missing list: the
// reason is given and nothing is taken for its lines. A FIFO does not stop
// the reading.
TEST(TargetCadListFile, AFileThatCannotBeReadIsReportedNotMissing) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("a folder"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString fifo = dir.filePath(QStringLiteral("a fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString big = dir.filePath(QStringLiteral("big"));
  WriteBytes(big, QByteArray(2 << 20, 'x'));
  for (const QString& path : {folder, fifo, big}) {
    SCOPED_TRACE(path.toStdString());
    const TargetCadList list = ReadTargetCadList(path);
    EXPECT_TRUE(list.exists);
    EXPECT_FALSE(list.error.isEmpty());
    EXPECT_TRUE(list.lines.isEmpty());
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
