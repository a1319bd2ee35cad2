// The tools' command lines: option parsing, and file names given as bytes
// that are not UTF-8 (code page 932 names from Japanese archives).
#include "tools/command_line.h"

#include "platform/code_page.h"
#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "あ" in code page 932: not UTF-8, and 0xA0 is no character start.
const QByteArray kCp932A("\x82\xa0");

// Each argument must survive the way from bytes to text and back, whatever it holds. Bytes that
// are not valid UTF-8 are carried inside the string in a form that IsTextName can tell from
// ordinary text. The four bytes f0 90 82 80 are U+10080, in UTF-16 the pair D800 DC80: the low
// half of a true pair must not be taken for a carried byte.
TEST(ArgumentText, BytesComeBackExactly) {
  const struct {
    const char* what;
    QByteArray bytes;
    bool text;  // UTF-8 as it stands, so decoded as Qt decodes it
  } cases[] = {
      {"ASCII", "plan.dxf", true},
      {"Japanese in UTF-8", QStringLiteral("図面.dxf").toUtf8(), true},
      {"a character beyond the BMP whose low half is U+DC80", "\xf0\x90\x82\x80", true},
      {"empty", "", true},
      {"code page 932", "/tmp/" + kCp932A + ".dxf", false},
      {"a stray 0xFF", "a\xff", false},
      {"an overlong slash", "\xc0\xaf", false},
      {"an encoded surrogate", "\xed\xa0\x80", false},
      {"a character cut short", "\xe3\x81", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
      {"escaped bytes after a pair", "\xf0\x90\x82\x80\x80\xff", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = ArgumentText(c.bytes);
    EXPECT_EQ(ArgumentBytes(text), c.bytes);
    EXPECT_EQ(IsTextName(text), c.text);
    // Only valid UTF-8 has a plain decoding to compare with; for the other cases the way back to
    // the bytes is the whole check.
    if (c.text) {
      EXPECT_EQ(text, QString::fromUtf8(c.bytes));
    }
  }
  // Two names that Qt would both show as "a\uFFFD" stay apart.
  EXPECT_NE(ArgumentText("a\x82"), ArgumentText("a\x83"));
  // For showing, the carried bytes are read as code page 932. The result is meant for people and
  // does not lead back to the file.
  EXPECT_EQ(ShownArgument(ArgumentText(kCp932A + ".dxf")), QStringLiteral("あ.dxf"));
}

// A command line and what parsing it must give. When a status is given, the last two fields are
// not looked at and stay empty.
struct ParseCase {
  const char* what;
  QStringList arguments;
  std::optional<int> status;  // nothing: the tool goes on
  QStringList positional;
  QString value;  // of --value
};

void ExpectParses(DashArguments dashArguments, const ParseCase& c) {
  SCOPED_TRACE(c.what);
  // A new parser for each case, so no option is left set from the one before. The usage status 64
  // is what a wrong command line must return; help and version return 0.
  ToolCommandLine commandLine({.program = "tool", .usageLine = "usage: tool [--flag] [--value V] A B",
                               .usageStatus = 64, .dashArguments = dashArguments});
  commandLine.addOption(QCommandLineOption(QStringLiteral("flag"), QStringLiteral("A flag.")));
  commandLine.addOption(QCommandLineOption({QStringLiteral("value"), QStringLiteral("s")}, QStringLiteral("A value."),
                                           QStringLiteral("V")));
  // The first entry is the program's name, as in argv, and is not counted as an argument.
  EXPECT_EQ(commandLine.parse(QStringList{QStringLiteral("tool")} + c.arguments), c.status);
  if (c.status) return;
  EXPECT_EQ(commandLine.positionalArguments(), c.positional);
  EXPECT_EQ(commandLine.value(QStringLiteral("value")), c.value);
}

// In this mode an argument with a single dash that matches no known option is a name, so "-5" can
// be a file or a text to search for. Known short options still work, and an unknown one with two
// dashes is still an error. An option that takes a value takes the next argument even if it starts
// with a dash.
TEST(ToolCommandLine, DashArgumentsAreNames) {
  const QString cp932 = ArgumentText(kCp932A);
  const ParseCase cases[] = {
      {"plain", {QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("a"), QStringLiteral("b")}, {}},
      {"options anywhere", {QStringLiteral("a"), QStringLiteral("--value"), QStringLiteral("x"), QStringLiteral("b")},
       {}, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("x")},
      {"unknown option", {QStringLiteral("--bogus"), QStringLiteral("a")}, 64, {}, {}},
      {"missing value", {QStringLiteral("a"), QStringLiteral("--value")}, 64, {}, {}},
      {"a dash name", {QStringLiteral("-5"), QStringLiteral("b")}, {}, {QStringLiteral("-5"), QStringLiteral("b")}, {}},
      {"a dash value", {QStringLiteral("--value"), QStringLiteral("-x")}, {}, {}, QStringLiteral("-x")},
      {"a known short option", {QStringLiteral("-s"), QStringLiteral("v")}, {}, {}, QStringLiteral("v")},
      {"the later value", {QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("--value=2")}, {}, {},
       QStringLiteral("2")},
      {"names after --", {QStringLiteral("--"), QStringLiteral("--flag"), QStringLiteral("-h")}, {},
       {QStringLiteral("--flag"), QStringLiteral("-h")}, {}},
      {"a lone dash", {QStringLiteral("-")}, {}, {QStringLiteral("-")}, {}},
      {"bytes that are not UTF-8", {cp932, QStringLiteral("--value"), cp932}, {}, {cp932}, cp932},
      {"help", {QStringLiteral("a"), QStringLiteral("-h")}, 0, {}, {}},
      {"version", {QStringLiteral("--version")}, 0, {}, {}},
      {"Qt's --help-all is none of ours", {QStringLiteral("--help-all")}, 64, {}, {}},
  };
  for (const ParseCase& c : cases) ExpectParses(DashArguments::AreNames, c);
}

// Here an unknown argument with a single dash is an error, and such a name needs "--" before it.
// Values of options may start with a dash in this mode too.
TEST(ToolCommandLine, DashArgumentsAreOptions) {
  const ParseCase cases[] = {
      {"an unknown short option", {QStringLiteral("-x"), QStringLiteral("a")}, 64, {}, {}},
      {"a name after --", {QStringLiteral("--"), QStringLiteral("-x")}, {}, {QStringLiteral("-x")}, {}},
      {"a value that starts with a dash", {QStringLiteral("-s"), QStringLiteral("-1")}, {}, {}, QStringLiteral("-1")},
  };
  for (const ParseCase& c : cases) ExpectParses(DashArguments::AreOptions, c);
}

// What a finished tool left behind. The status stays -1 when the tool did not start, ran too long
// or crashed, and so matches none of the expected ones.
struct ToolRun {
  int status = -1;
  QByteArray out;
  QByteArray errors;
};

// Runs a tool with arguments as bytes: QProcess passes only text, so each
// argument goes through the shell's printf as octal escapes.
ToolRun RunTool(const char* program, const QList<QByteArray>& arguments, const QString& folder) {
  // With "sh -c", the first argument after the script is $0, here the tool's path. The exec puts
  // the tool in the shell's place, so the process that is waited for, and killed if need be, is
  // the tool itself.
  QString script = QStringLiteral("exec \"$0\"");
  for (const QByteArray& argument : arguments) {
    script += QStringLiteral(" \"$(printf '");
    // Each byte becomes a backslash and three octal digits: 0x82 is written \202 and "-" is \055.
    // The cast to uchar comes first because a signed char would turn 0x82 into a negative number.
    // No byte reaches the shell as itself, so quotes and blanks need no care.
    for (const char byte : argument) script += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    // The double quotes keep an empty argument as an argument and one with blanks in one piece.
    // The shell drops line feeds at the end of such a substitution, so an argument must not end in
    // one.
    script += QStringLiteral("')\"");
  }
  QProcess process;
  process.setWorkingDirectory(folder);
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QString::fromUtf8(program)});
  ToolRun run;
  // After two minutes the tool is killed and waited for, so no process outlives the call.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.errors = process.readAllStandardError();
  return run;
}

QByteArray DrawingWithTexts(const QList<QByteArray>& texts) {
  QByteArray bytes = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int y = 0;
  for (const QByteArray& text : texts) {
    bytes += "0\nLINE\n8\n0\n10\n0\n20\n" + QByteArray::number(y) + "\n11\n100\n21\n" + QByteArray::number(y + 50) + "\n";
    bytes += "0\nTEXT\n8\n0\n10\n0\n20\n" + QByteArray::number(y) + "\n40\n5\n1\n" + text + "\n";
    y += 10;
  }
  return bytes + "0\nENDSEC\n0\nEOF\n";
}

// Writes a file by the exact bytes of its name (relative to the folder).
bool WriteByBytes(const QString& folder, const QByteArray& name, const QByteArray& content) {
  // Only the folder goes through Qt's encoding; the name is appended as bytes, since it may have
  // no text form.
  const QByteArray path = QFile::encodeName(folder) + '/' + name;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
  // The close stands first so that it runs even after a failed write; the other way round the
  // descriptor would stay open.
  return ::close(fd) == 0 && written;
}

bool ExistsByBytes(const QString& folder, const QByteArray& name) {
  // Asks the system by bytes, as a text name could not be relied on for these files. A folder of
  // that name does not count.
  struct stat info {};
  return ::stat((QFile::encodeName(folder) + '/' + name).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// One run of a tool. The two outputs are pieces to be found, not the whole text, and an empty one
// matches whatever was printed.
struct ToolCase {
  const char* what;
  QList<QByteArray> arguments;
  int status;
  QByteArray out;     // what stdout holds
  QByteArray errors;  // what stderr holds
};

void ExpectRuns(const char* program, const QString& folder, const ToolCase& c) {
  SCOPED_TRACE(c.what);
  const ToolRun run = RunTool(program, c.arguments, folder);
  EXPECT_EQ(run.status, c.status) << run.errors.toStdString();
  EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
  EXPECT_TRUE(run.errors.contains(c.errors)) << run.errors.toStdString();
  // A failed run must print something to stderr, even where the case names no text for it.
  if (c.status == 0) return;
  EXPECT_FALSE(run.errors.isEmpty());  // a failure says why
}

// A folder with drawings under awkward names: "-5.dxf", one whose name is
// code page 932, and a code page 932 subfolder; and a plain subfolder.
class ToolFolder : public ::testing::Test {
protected:
  // The second text, "-5 mm", is there for the search for a text that starts with a dash. The
  // folder has to be made before the drawing inside it. If a step fails, the test's body is
  // skipped.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const QByteArray drawing = DrawingWithTexts({"door", "-5 mm"});
    ASSERT_TRUE(WriteByBytes(dir_.path(), "plan.dxf", drawing));
    ASSERT_TRUE(WriteByBytes(dir_.path(), "-5.dxf", drawing));
    ASSERT_TRUE(WriteByBytes(dir_.path(), kCp932A + ".dxf", drawing));
    ASSERT_EQ(::mkdir((QFile::encodeName(dir_.path()) + '/' + kCp932A).constData(), 0700), 0);
    ASSERT_TRUE(WriteByBytes(dir_.path(), kCp932A + "/inner.dxf", drawing));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(WriteByBytes(dir_.path(), "sub/deep.dxf", drawing));
  }
  // QTemporaryDir goes by text names and cannot remove these.
  void TearDown() override {
    const QByteArray root = QFile::encodeName(dir_.path()) + '/';
    // Not every test makes the picture, so a name that is not there is simply passed over. The
    // inner drawing must go before its folder, because rmdir takes only an empty one.
    for (const QByteArray& name : {kCp932A + "/inner.dxf", kCp932A + ".dxf", kCp932A + ".png"}) ::unlink((root + name).constData());
    ::rmdir((root + kCp932A).constData());
  }
  QString folder() const { return dir_.path(); }

  // A new folder for each test, as the fixture is built anew. It is removed when the fixture is
  // destroyed, after TearDown has taken away what it cannot remove.
  QTemporaryDir dir_;
};

TEST_F(ToolFolder, FindCommandLine) {
  const QByteArray cp932Folder = kCp932A;
  // Options may follow the text and the folder, and "-5" is a text to find with or without "--"
  // before it. A wrong command line and a folder that does not exist both end with status 2.
  const ToolCase cases[] = {
      {"text and folder", {"door", "."}, 0, "\t0\tdoor\n", ""},
      {"an option after them", {"door", ".", "--recursive"}, 0, "sub/deep.dxf\t0\tdoor", ""},
      {"a text that starts with a dash", {"-5", "."}, 0, "\t0\t-5 mm\n", ""},
      {"the same after --", {"--", "-5", "."}, 0, "\t0\t-5 mm\n", ""},
      // Found by its bytes, printed decoded as code page 932.
      {"a folder that is not UTF-8", {"door", cp932Folder}, 0, QStringLiteral("あ/inner.dxf\t0\tdoor\n").toUtf8(), ""},
      {"unknown option", {"--bogus", "door", "."}, 2, "", "korvale-find: unknown option --bogus\nusage: korvale-find"},
      {"no folder", {"door"}, 2, "", "usage: korvale-find [--recursive] [--case-sensitive] TEXT FOLDER\n"},
      {"empty text", {"", "."}, 2, "", "usage: korvale-find"},
      {"no such folder", {"door", "absent"}, 2, "", "korvale-find: absent: not a folder\n"},
      {"help", {"--help"}, 0, "usage: korvale-find", ""},
  };
  for (const ToolCase& c : cases) ExpectRuns(KORVALE_FIND_EXE, folder(), c);
}

TEST_F(ToolFolder, InfoCommandLine) {
  // Help goes to stderr here but still ends with status 0, unlike the other tools tested for it,
  // which print it to stdout.
  const ToolCase cases[] = {
      {"a file", {"plan.dxf"}, 0, "plan.dxf", ""},
      {"a file that starts with a dash", {"-5.dxf"}, 0, "-5.dxf", ""},
      {"the same after --", {"--json", "--", "-5.dxf"}, 0, "\"file\": \"-5.dxf\"", ""},
      {"a name that is not UTF-8", {kCp932A + ".dxf"}, 0, QStringLiteral("あ.dxf").toUtf8(), ""},
      {"an option after the files", {"plan.dxf", "--json"}, 0, "\"read\": \"whole\"", ""},
      {"unknown option", {"--jsn", "plan.dxf"}, 2, "", "korvale-info: unknown option --jsn\nusage: korvale-info"},
      {"no file", {"--json"}, 2, "", "usage: korvale-info [--json] [--prepared] FILE...\n"},
      {"help, on stderr as before", {"-h"}, 0, "", "usage: korvale-info"},
  };
  for (const ToolCase& c : cases) ExpectRuns(KORVALE_INFO_EXE, folder(), c);
}

TEST_F(ToolFolder, RenderCommandLine) {
  const QByteArray cp932Output = kCp932A + ".png";
  // Status 2 is for a command line that cannot be used, among them a size with a zero side and an
  // ending that is no known picture kind. An input that cannot be found gives 1 instead.
  const ToolCase cases[] = {
      {"input and output", {"plan.dxf", "out.png"}, 0, "", ""},
      {"a size in one argument", {"--size=64x48", "plan.dxf", "small.png"}, 0, "", ""},
      {"an input that starts with a dash", {"-5.dxf", "dash.png"}, 0, "", ""},
      {"the same after --", {"--", "-5.dxf", "dash2.png"}, 0, "", ""},
      {"names that are not UTF-8", {kCp932A + ".dxf", cp932Output}, 0, "", ""},
      {"unknown option", {"--bogus", "plan.dxf", "x.png"}, 2, "", "korvale-render: unknown option --bogus\nusage:"},
      {"no output", {"plan.dxf"}, 2, "", "usage: korvale-render"},
      {"a size without a value", {"plan.dxf", "x.png", "--size"}, 2, "", "usage: korvale-render"},
      {"a bad size", {"--size", "0x5", "plan.dxf", "x.png"}, 2, "", "usage: korvale-render"},
      {"an unknown picture kind", {"plan.dxf", "x.jpg"}, 2, "", "usage: korvale-render"},
      {"a missing input", {"absent.dxf", "x.png"}, 1, "", "absent.dxf"},
  };
  for (const ToolCase& c : cases) ExpectRuns(KORVALE_RENDER_EXE, folder(), c);
  // Shows that the size given as one argument with "=" was used and not merely accepted.
  EXPECT_EQ(QImage(QDir(folder()).filePath(QStringLiteral("small.png"))).size(), QSize(64, 48));
  EXPECT_TRUE(ExistsByBytes(folder(), cp932Output));
  // The failing cases that name x.png are all covered by this one check at the end: a refused run
  // must not leave a picture behind.
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("x.png"))));
}

TEST_F(ToolFolder, ThumbnailerCommandLine) {
  // This tool takes dash arguments as options, so "-5.dxf" is refused unless "--" stands before
  // it, whereas the render tool accepts it as it is.
  const ToolCase cases[] = {
      {"as file managers call it", {"-s", "64", "plan.dxf", "out.png"}, 0, "", ""},
      {"a name that is not UTF-8", {"-s", "64", kCp932A + ".dxf", "out2.png"}, 0, "", ""},
      {"an input that starts with a dash after --", {"-s", "64", "--", "-5.dxf", "out3.png"}, 0, "", ""},
      {"an input that starts with a dash", {"-s", "64", "-5.dxf", "x.png"}, 2, "", "usage: korvale-thumbnailer"},
      {"unknown option", {"--colour", "1", "-s", "64", "plan.dxf", "x.png"}, 2, "", "unknown option --colour"},
      {"no size", {"plan.dxf", "x.png"}, 2, "", "usage: korvale-thumbnailer -s SIZE"},
      {"a size too large", {"-s", "5000", "plan.dxf", "x.png"}, 2, "", "--size: 5000"},
      {"no output", {"-s", "64", "plan.dxf"}, 2, "", "usage: korvale-thumbnailer"},
      {"a size without a value", {"plan.dxf", "x.png", "-s"}, 2, "", "usage: korvale-thumbnailer"},
      {"help", {"--help"}, 0, "usage: korvale-thumbnailer", ""},
  };
  for (const ToolCase& c : cases) ExpectRuns(KORVALE_THUMBNAILER_EXE, folder(), c);
  for (const char* name : {"out.png", "out2.png", "out3.png"}) {
    // The drawing is 100 wide and 60 high, so the width is the longer side and is the one that
    // takes the full 64 pixels.
    EXPECT_EQ(QImage(QDir(folder()).filePath(QString::fromLatin1(name))).width(), 64) << name;
  }
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("x.png"))));
}

// Only the command line: inserting itself is tried against a stand-in CAD
// on a private bus in the cad tests.
TEST_F(ToolFolder, InsertCommandLine) {
  // Two statuses are kept apart: 64 for a wrong command line or settings name, 2 for a drawing
  // that cannot be inserted. The Jw_cad drawing does not exist in the folder, so it is refused by
  // its name alone.
  const ToolCase cases[] = {
      {"a name that is not UTF-8", {"--progid", "Nobody.Here", kCp932A + ".dxf"}, 2, "",
       QStringLiteral("korvale-insert: あ.dxf: the name is not UTF-8").toUtf8()},
      {"settings whose name is not UTF-8", {"--settings", kCp932A + ".ini", "plan.dxf"}, 64, "",
       QStringLiteral("あ.ini").toUtf8()},
      {"unknown option", {"--bogus", "plan.dxf"}, 64, "", "korvale-insert: unknown option --bogus\nusage:"},
      {"no file", {"--explode"}, 64, "", "usage: korvale-insert [--explode] [--progid PROGID] [--settings INI] FILE\n"},
      {"two files", {"plan.dxf", "-5.dxf"}, 64, "", "usage: korvale-insert"},
      {"a ProgID without a value", {"plan.dxf", "--progid"}, 64, "", "usage: korvale-insert"},
      {"a Jw_cad drawing, with no CAD asked", {"--explode", "--progid", "Nobody.Here", "平面図.jww"}, 2, "",
       QStringLiteral("korvale-insert: 平面図.jww: a Jw_cad drawing cannot be inserted into the target CAD\n").toUtf8()},
      {"help", {"-h"}, 0, "usage: korvale-insert", ""},
  };
  for (const ToolCase& c : cases) ExpectRuns(KORVALE_INSERT_EXE, folder(), c);
}

// A code page 932 folder holding a drawing whose name is code page 932 too,
// beside a UTF-8 folder of the same caption with a UTF-8 drawing of the same
// caption: the folder given by its bytes is the one searched.
TEST(FindTool, SearchesTheFolderItsBytesName) {
  FolderFixture files;
  // The same caption in two encodings gives two different folders on disk. Their drawings differ
  // only in the text, "door old" or "door new", and that text tells which folder was searched.
  const QByteArray folder = EncodeCp932(QStringLiteral("旧図面"));
  ASSERT_TRUE(files.folder(folder));
  ASSERT_TRUE(files.file(folder + '/' + EncodeCp932(QStringLiteral("踏板.dxf")), DrawingWithTexts({"door old"})));
  ASSERT_TRUE(files.folder("旧図面"));
  ASSERT_TRUE(files.file("旧図面/踏板.dxf", DrawingWithTexts({"door new"})));
  // The working folder, against which the relative case is resolved.
  const QString where = QFile::decodeName(files.root);
  const QByteArray shown = QStringLiteral("旧図面/踏板.dxf").toUtf8();
  const struct {
    const char* what;
    QList<QByteArray> arguments;
    QByteArray out;
  } cases[] = {
      {"the code page 932 folder", {"door", files.path(folder)}, files.root + '/' + shown + "\t0\tdoor old\n"},
      {"the same, relative", {"door", folder}, shown + "\t0\tdoor old\n"},
      {"the UTF-8 twin", {"door", files.path("旧図面")}, files.root + '/' + shown + "\t0\tdoor new\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(KORVALE_FIND_EXE, c.arguments, where);
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    // The whole output is compared, not a piece of it: a second line from the twin folder would
    // fail here. The path is printed as it was given, absolute or relative, with the name decoded
    // for reading.
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
  }
  // Both from the folder above: two lines that read the same but for their texts.
  const ToolRun both = RunTool(KORVALE_FIND_EXE, {"--recursive", "door", "."}, where);
  EXPECT_EQ(both.status, 0);
  QList<QByteArray> lines = both.out.split('\n');
  // The line feed at the end of the output leaves an empty piece after the split.
  lines.removeAll(QByteArray());
  // The order in which a folder's entries are found is not fixed. The two paths read alike, so
  // sorting goes by the text, and "new" comes before "old".
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (QList<QByteArray>{"./" + shown + "\t0\tdoor new", "./" + shown + "\t0\tdoor old"}));
}

}  // namespace
