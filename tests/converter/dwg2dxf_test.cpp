// korvale-dwg2dxf run as Korvale runs it, with a stand-in for Node.js that
// answers as LibreDWG would, crashes, stops half-way or never ends.
#include "tests/file_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

const QByteArray kDwg = QByteArray("AC1015") + QByteArray(200, '\0');

// What the script would print for a drawing with layers "0" (handle 10) and
// "Off" (handle 1A, switched off), both written as off.
const char* const kUnfinishedOutput =
    "printf 'KORVALE-DWG2DXF OFF 1A\\n'\n"
    "printf '  0\\r\\nSECTION\\r\\n  2\\r\\nTABLES\\r\\n  0\\r\\nLAYER\\r\\n  5\\r\\n10\\r\\n  2\\r\\n0\\r\\n 62\\r\\n    -7\\r\\n'\n"
    "printf '  0\\r\\nLAYER\\r\\n  5\\r\\n1A\\r\\n  2\\r\\nOff\\r\\n 62\\r\\n    -2\\r\\n  0\\r\\nENDSEC\\r\\n'\n"
    "printf '  0\\r\\nSECTION\\r\\n  2\\r\\nENTITIES\\r\\n  0\\r\\nTEXT\\r\\n  1\\r\\nab\\ncd\\r\\n  0\\r\\nENDSEC\\r\\n'\n";
// Differs from the unfinished output by the closing EOF pair alone, so the two together show that
// this pair decides whether output counts as whole. Each piece is a shell line ending in a
// newline, which lets a case append further commands such as "exit 1".
const QByteArray kGoodOutput = QByteArray(kUnfinishedOutput) + "printf '  0\\r\\nEOF\\r\\n'\n";

// What one run left to check. A status of -1 means the converter itself crashed, which no expected
// status equals.
struct ConverterRun {
  int status = -1;
  QByteArray errors;
  qint64 milliseconds = 0;
};

// A folder standing in for the installed script and package, and a "node"
// that runs `body` after reading the drawing from its standard input.
struct Converter {
  // Must stay the first member: the initialisers of the two paths below use it. Its destructor
  // removes the folder with everything the tests put inside.
  QTemporaryDir dir;
  QString home = dir.filePath(QStringLiteral("home"));
  QString node = dir.filePath(QStringLiteral("node"));

  explicit Converter(const QByteArray& body) {
    QDir(dir.path()).mkpath(QStringLiteral("home/node_modules/@mlightcad/libredwg-web/wasm"));
    WriteFileBytes(home + QStringLiteral("/dwg2dxf.mjs"), "");
    WriteFileBytes(home + QStringLiteral("/node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.js"), "");
    WriteFileBytes(node, "#!/bin/sh\ncat > /dev/null\n" + body);
    QFile::setPermissions(node, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  ConverterRun run(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVALE_NODE"), node);
    environment.insert(QStringLiteral("KORVALE_DWG2DXF_HOME"), home);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(KORVALE_DWG2DXF_EXE), arguments);
    process.waitForFinished(60000);
    ConverterRun run;
    run.milliseconds = clock.elapsed();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    return run;
  }
};

// Nothing but the drawing (and any file the test put there) stays in the folder.
QStringList Left(const QString& folder) {
  // Hidden and System are asked for so that a temporary file with a leading dot, or a dangling
  // link, would show up as well. Subfolders are not listed.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(Dwg2Dxf, WritesTheMendedDxfUnderItsFinalName) {
  const Converter converter(kGoodOutput);
  const QString dwg = converter.dir.filePath(QStringLiteral("plan.dwg"));
  WriteFileBytes(dwg, kDwg);
  const QString dxf = converter.dir.filePath(QStringLiteral("plan.dxf"));
  const ConverterRun run = converter.run({dwg, dxf});
  ASSERT_EQ(run.status, 0) << run.errors.constData();
  const QByteArray text = ReadFileBytes(dxf);
  // Handle 10 is not on the OFF line, so its -7 turns into 7, padded to the same six columns.
  EXPECT_TRUE(text.contains("  5\r\n10\r\n  2\r\n0\r\n 62\r\n     7\r\n")) << text.constData();
  // Handle 1A is on the OFF line, so its negative colour stays.
  EXPECT_TRUE(text.contains("  5\r\n1A\r\n  2\r\nOff\r\n 62\r\n    -2\r\n")) << text.constData();
  // The lone LF between "ab" and "cd" would have ended the value early; as a space it keeps the
  // following code and value pairs aligned.
  EXPECT_TRUE(text.contains("  1\r\nab cd\r\n  0\r\nENDSEC\r\n")) << text.constData();
  EXPECT_TRUE(text.endsWith("  0\r\nEOF\r\n"));
  EXPECT_EQ(QFileInfo(dxf).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

// Korvale's command line: IN OUT ACAD2000 DXF 0 0 NAME writes OUT/NAME with ".dxf".
TEST(Dwg2Dxf, TheSevenArgumentsNameTheOutput) {
  const Converter converter(kGoodOutput);
  QDir(converter.dir.path()).mkdir(QStringLiteral("in"));
  QDir(converter.dir.path()).mkdir(QStringLiteral("out"));
  WriteFileBytes(converter.dir.filePath(QStringLiteral("in/平面 v1.2.dwg")), kDwg);
  const ConverterRun run = converter.run({converter.dir.filePath(QStringLiteral("in")), converter.dir.filePath(QStringLiteral("out")),
                                 QStringLiteral("ACAD2000"), QStringLiteral("DXF"), QStringLiteral("0"),
                                 QStringLiteral("0"), QStringLiteral("平面 v1.2.dwg")});
  ASSERT_EQ(run.status, 0) << run.errors.constData();
  // Only the last suffix is replaced: the dot in "v1.2" must not cut the name to "平面 v1.dxf".
  // Comparing the full listing also proves that no temporary file remains.
  EXPECT_EQ(Left(converter.dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("平面 v1.2.dxf")});
}

// A link where the output goes is replaced, and what it points at is left alone.
TEST(Dwg2Dxf, NeverWritesThroughALink) {
  const Converter converter(kGoodOutput);
  const QString dwg = converter.dir.filePath(QStringLiteral("plan.dwg"));
  WriteFileBytes(dwg, kDwg);
  const QString victim = converter.dir.filePath(QStringLiteral("victim.txt"));
  WriteFileBytes(victim, "keep me");
  const QString dxf = converter.dir.filePath(QStringLiteral("plan.dxf"));
  ASSERT_TRUE(QFile::link(victim, dxf));
  ASSERT_EQ(converter.run({dwg, dxf}).status, 0);
  EXPECT_EQ(ReadFileBytes(victim), QByteArray("keep me"));
  // Reading the DXF back would follow a link, so its content alone could not show that the name
  // now holds a file of its own.
  EXPECT_FALSE(QFileInfo(dxf).isSymLink());
  EXPECT_TRUE(ReadFileBytes(dxf).endsWith("EOF\r\n"));
}

// Every failure is a non-zero status and leaves no DXF, whole or in part, and
// no temporary file.
TEST(Dwg2Dxf, FailuresLeaveNothingBehind) {
  // Status 1 is a conversion that failed, 3 the time limit, 4 an input that is not a DWG of a
  // supported version. A failing exit of node counts even after a complete DXF. The endless case
  // uses exec so that sleep takes the shell's place and is the very process the converter started.
  const struct {
    const char* what;
    QByteArray node;      // the stand-in's behaviour after reading the drawing
    // The binary DXF mark needs its explicit length because it ends in a NUL: 18 characters, CR,
    // LF, 0x1A and NUL make 22.
    QByteArray drawing;   // the input's bytes
    QStringList options;
    int status;
  } cases[] = {
      {"node crashes half-way", "printf 'KORVALE-DWG2DXF OFF\\n  0\\r\\nSECTION\\r\\n'\nkill -SEGV $$\n", kDwg, {}, 1},
      {"node fails after a whole DXF", kGoodOutput + "exit 1\n", kDwg, {}, 1},
      {"output stops before EOF", kUnfinishedOutput, kDwg, {}, 1},
      {"no output at all", "exit 0\n", kDwg, {}, 1},
      {"node never ends", "exec sleep 600\n", kDwg, {QStringLiteral("--time-limit"), QStringLiteral("1")}, 3},
      {"older than R13", kGoodOutput, QByteArray("AC1009") + QByteArray(200, '\0'), {}, 4},
      {"AutoCAD 2.10", kGoodOutput, QByteArray("AC2.10") + QByteArray(200, '\0'), {}, 4},
      {"a binary DXF", kGoodOutput, QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(64, '\0'), {}, 4},
      {"no DWG at all", kGoodOutput, "  0\nSECTION\n", {}, 4},
      {"an empty file", kGoodOutput, "", {}, 4},
  };
  for (const auto& c : cases) {
    const Converter converter(c.node);
    QDir(converter.dir.path()).mkdir(QStringLiteral("out"));
    const QString dwg = converter.dir.filePath(QStringLiteral("plan.dwg"));
    WriteFileBytes(dwg, c.drawing);
    const QString out = converter.dir.filePath(QStringLiteral("out"));
    const ConverterRun run = converter.run(c.options + QStringList{dwg, out + QStringLiteral("/plan.dxf")});
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors.constData();
    EXPECT_TRUE(run.errors.contains("korvale-dwg2dxf: ")) << c.what;
    EXPECT_LT(run.milliseconds, 20000) << c.what;
    EXPECT_EQ(Left(out), QStringList()) << c.what;
  }
}

// A pipe, a folder or a missing file named as the drawing: refused at once,
// never waited on.
TEST(Dwg2Dxf, OnlyARegularFileIsRead) {
  const Converter converter(kGoodOutput);
  const QString pipe = converter.dir.filePath(QStringLiteral("pipe.dwg"));
  // Nobody opens the writing end, so a plain blocking open for reading would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString out = converter.dir.filePath(QStringLiteral("out.dxf"));
  EXPECT_EQ(converter.run({pipe, out}).status, 4);
  EXPECT_EQ(converter.run({converter.dir.path(), out}).status, 4);
  // A missing file gives 1, unlike the pipe and the folder, which exist but are the wrong kind of
  // input and give 4.
  EXPECT_EQ(converter.run({converter.dir.filePath(QStringLiteral("absent.dwg")), out}).status, 1);
  EXPECT_FALSE(QFile::exists(out));
}

// Wrong counts of arguments, an output format other than DXF, a name that climbs out of the input
// folder, a zero time limit and an unknown option all end in status 2 with the usage text. The
// named drawings are never created, and a missing drawing gives 1, so a 2 shows that the arguments
// are judged before the input is opened.
TEST(Dwg2Dxf, CommandLinesItDoesNotTake) {
  const Converter converter(kGoodOutput);
  const QString in = converter.dir.path();
  const QStringList wrong[] = {
      {},
      {QStringLiteral("only.dwg")},
      {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
      {in, in, QStringLiteral("ACAD2000"), QStringLiteral("DWG"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("a.dwg")},
      {in, in, QStringLiteral("ACAD2000"), QStringLiteral("DXF"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("../a.dwg")},
      {QStringLiteral("--time-limit"), QStringLiteral("0"), QStringLiteral("a.dwg"), QStringLiteral("b.dxf")},
      {QStringLiteral("--unknown"), QStringLiteral("a.dwg"), QStringLiteral("b.dxf")},
  };
  for (const QStringList& arguments : wrong) {
    const ConverterRun run = converter.run(arguments);
    EXPECT_EQ(run.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.errors.startsWith("usage: korvale-dwg2dxf")) << run.errors.constData();
  }
  // Asking for help is no error, so it must not share the status of a wrong command line.
  EXPECT_EQ(converter.run({QStringLiteral("--help")}).status, 0);
}

}  // namespace
