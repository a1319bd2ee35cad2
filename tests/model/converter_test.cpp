#include "model/converter.h"
#include "model/dxf_reader.h"

#include "dxf_fixture.h"
#include "tests/file_bytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(Converter, StandInConvertsIntoTheOutputFolder) {
  QTemporaryDir source;
  QTemporaryDir out;
  const QString dwg = source.filePath(QStringLiteral("平面図 (1).dwg"));
  WriteFileBytes(dwg, QByteArray("AC1015") + QByteArray(100, '\0'));
  RecordingMessageBoxes messages;
  ASSERT_TRUE(DwgToDxf(QStringLiteral(KORVALE_STANDIN_CONVERTER), dwg, out.path(), ConverterWindow::Hidden, messages));
  const QString dxf = ConvertedDxfPath(out.path(), dwg);
  EXPECT_EQ(QFileInfo(dxf).fileName(), QStringLiteral("平面図 (1).dxf"));
  ASSERT_TRUE(QFile::exists(dxf));
  auto read = ReadFile(dxf, TextEncoding::AnsiCodePage);
  EXPECT_EQ(read->model.EntLineAry.size(), 4);
  ASSERT_EQ(read->model.EntTextAry.size(), 1);
  EXPECT_EQ(read->model.EntTextAry[0].str, QStringLiteral("converted AC1015"));
  EXPECT_TRUE(messages.shown().empty());
}

TEST(Converter, TheSevenArgumentsArriveUntouched) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("record-arguments"));
  const QString record = dir.filePath(QStringLiteral("arguments.txt"));
  WriteFileBytes(script,
                 QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(record).toUtf8());
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QDir(dir.path()).mkdir(QStringLiteral("in"));
  // A name a shell would take apart: it must reach the converter as one argument.
  const QString dwg = dir.filePath(QStringLiteral("in/a \"b\" $(touch x); c.dwg"));
  WriteFileBytes(dwg, "AC1032");
  RecordingMessageBoxes messages;
  ASSERT_TRUE(DwgToDxf(script, dwg, dir.path() + QStringLiteral("/"), ConverterWindow::Hidden, messages));
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList arguments = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(arguments, (QStringList{dir.filePath(QStringLiteral("in")), dir.path(), QStringLiteral("ACAD2000"),
                                    QStringLiteral("DXF"), QStringLiteral("0"), QStringLiteral("0"),
                                    QStringLiteral("a \"b\" $(touch x); c.dwg")}));
  EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST(Converter, AProgramThatCannotStartIsReported) {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  // Neither the program nor the drawing exists, and exactly one message must appear, the one about
  // the failed start.
  EXPECT_FALSE(DwgToDxf(dir.filePath(QStringLiteral("missing-converter")), dir.filePath(QStringLiteral("a.dwg")),
                        dir.path(), ConverterWindow::Hidden, messages));
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, QStringLiteral("起動に失敗しました．"));
  EXPECT_EQ(messages.shown()[0].caption, QStringLiteral("エラー"));
  EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
}

TEST(Converter, DeleteTempDxfTouchesOnlyDxfFilesOfItsFolders) {
  QTemporaryDir dir;
  QDir folder(dir.path());
  const QString drawing = dir.filePath(QStringLiteral("plan.dwg"));
  WriteFileBytes(drawing, "AC1015");
  const QString key = QFileInfo(ConversionFolderFor(dir.path(), drawing)).fileName();
  const QString otherKey = QString(40, QLatin1Char('0'));
  for (const QString& name : {key, otherKey, QStringLiteral("sub")}) folder.mkdir(name);
  for (const QString& name : {QStringLiteral("a.dxf"), QStringLiteral("B.DXF"), QStringLiteral("keep.dwg"),
                              QStringLiteral("keep.txt"), QStringLiteral("sub/inner.dxf"), key + QStringLiteral("/plan.dxf"),
                              otherKey + QStringLiteral("/x.dxf"), otherKey + QStringLiteral("/converter.log")}) {
    WriteFileBytes(folder.filePath(name), "x");
  }
  QFile::setPermissions(folder.filePath(QStringLiteral("a.dxf")), QFileDevice::ReadOwner);
  DeleteTempDxf(dir.path());
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("a.dxf"))));
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("B.DXF"))));
  EXPECT_FALSE(folder.exists(key));  // emptied and removed
  EXPECT_FALSE(QFile::exists(folder.filePath(otherKey + QStringLiteral("/x.dxf"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(otherKey + QStringLiteral("/converter.log"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("keep.dwg"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("keep.txt"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("sub/inner.dxf"))));  // not a folder Korvale made
  DeleteTempDxf(QString());  // no folder: nothing happens anywhere
}

// Whether a process still runs (a zombie no longer does).
bool Running(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  // The program name stands in parentheses and may itself hold spaces or a ")", so the last one is
  // sought. In "123 (sh) S 1" it is at index 7, and the state letter follows at index 9.
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) != "Z";
}

// Polls every 20 ms, because a stopped process may take a moment to disappear. The result is false
// only if it was still running after the limit had passed.
bool EndsWithin(qint64 pid, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (Running(pid)) {
    if (clock.elapsed() > milliseconds) return false;
    QThread::msleep(20);
  }
  return true;
}

// simplified() drops the line end that echo adds, so "812 813" with its newline gives two clean
// entries. A file that cannot be opened gives an empty list, which the size check in the test
// catches.
QList<QByteArray> ReadPids(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ') : QList<QByteArray>{};
}

// A converter that never finishes, started through a wrapper script that
// begins its output and then waits for the program it started. The script
// names both processes in a file once it has begun; the stop comes only after
// that (the wait for the file has a deadline), so that a slow start cannot
// leave the test without the processes to look for or the output unwritten.
TEST(Converter, AConverterThatRunsOnIsStoppedWithWhatItStarted) {
  const struct {
    const char* what;
    std::chrono::milliseconds timeLimit;
    bool abandon;  // the caller stops waiting once the script has begun
  } cases[] = {
      {"past the time limit", std::chrono::milliseconds(300), false},
      {"the waiting window closed", kConverterTimeLimit, true},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("hung-converter"));
    const QString pids = dir.filePath(QStringLiteral("pids"));
    WriteFileBytes(script, QStringLiteral("#!/bin/sh\nprintf '0\\nSECTION\\n' > \"$2/plan.dxf\"\nsleep 600 &\n"
                                          "echo $$ $! > '%1'\nwait\n")
                               .arg(pids)
                               .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
    WriteFileBytes(dwg, "AC1015");
    bool begun = false;
    const auto hasBegun = [&] {
      if (!begun) begun = ReadPids(pids).size() == 2;
      return begun;
    };
    ConverterWait wait;
    wait.timeLimit = c.timeLimit;
    if (c.abandon) {
      wait.abandoned = hasBegun;
    } else {
      // Holds the wait (and so the time limit) until the script has begun.
      wait.pump = [&] {
        QDeadlineTimer deadline(10000);
        while (!hasBegun() && !deadline.hasExpired()) QThread::msleep(10);
      };
    }
    QElapsedTimer clock;
    clock.start();
    RecordingMessageBoxes messages;
    EXPECT_FALSE(DwgToDxf(script, dwg, dir.path(), ConverterWindow::Hidden, messages, wait)) << c.what;
    EXPECT_LT(clock.elapsed(), 10000) << c.what;
    EXPECT_TRUE(messages.shown().empty()) << c.what;
    EXPECT_FALSE(QFile::exists(ConvertedDxfPath(dir.path(), dwg))) << c.what;  // no half-written drawing to reuse
    const QList<QByteArray> started = ReadPids(pids);  // the script's and its program's
    ASSERT_EQ(started.size(), 2) << c.what;
    for (const QByteArray& pid : started) EXPECT_TRUE(EndsWithin(pid.toLongLong(), 5000)) << c.what << " " << pid.data();
  }
}

// A converter that ends badly has failed, whatever it left behind: its part
// of a DXF is deleted, so it is neither read now nor reused as a finished
// conversion later.
TEST(Converter, AConverterThatFailsLeavesNothingToRead) {
  const struct {
    const char* what;
    const char* ending;  // the script's last line, after it wrote part of a DXF
    const char* failure;
  } cases[] = {
      {"non-zero status", "exit 4", "変換プログラムが失敗しました（終了コード 4）"},
      {"crash", "kill -SEGV $$", "変換プログラムが異常終了しました"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("failing-converter"));
    WriteFileBytes(script, QStringLiteral("#!/bin/sh\nprintf '0\\nSECTION\\n2\\nENTITIES\\n' > \"$2/plan.dxf\"\n%1\n")
                               .arg(QString::fromLatin1(c.ending))
                               .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
    WriteFileBytes(dwg, "AC1015");
    RecordingMessageBoxes messages;
    QString failure;
    EXPECT_FALSE(DwgToDxf(script, dwg, dir.path(), ConverterWindow::Hidden, messages, {}, &failure)) << c.what;
    EXPECT_EQ(failure, QString::fromUtf8(c.failure)) << c.what;
    EXPECT_FALSE(QFile::exists(ConvertedDxfPath(dir.path(), dwg))) << c.what;
    EXPECT_TRUE(messages.shown().empty()) << c.what;
    // Through the conversion folder: the next attempt runs the converter again.
    QTemporaryDir conversions;
    const QString target = ConvertIntoFolder(script, dwg, conversions.path(), ConverterWindow::Hidden, messages);
    EXPECT_FALSE(QFile::exists(target)) << c.what;
  }
}

// Korvale's own converter: found where it was built when nothing else names
// it; the environment can name another or none.
TEST(Converter, TheDefaultConverterIsFoundUnlessRegisteredOrNamed) {
  qunsetenv("KORVALE_DWG2DXF");
  const QString found = DefaultConverterPath();
  if (!found.isEmpty()) {
    EXPECT_TRUE(QFileInfo(found).isExecutable());
    EXPECT_EQ(QFileInfo(found).fileName(), QStringLiteral("korvale-dwg2dxf"));
  }
  qputenv("KORVALE_DWG2DXF", "");
  EXPECT_EQ(DefaultConverterPath(), QString());
  EXPECT_EQ(ConverterInUse(QString()), QString());
  qputenv("KORVALE_DWG2DXF", "/opt/other/dwg2dxf");
  EXPECT_EQ(DefaultConverterPath(), QStringLiteral("/opt/other/dwg2dxf"));
  EXPECT_EQ(ConverterInUse(QString()), QStringLiteral("/opt/other/dwg2dxf"));
  // A registered converter wins.
  EXPECT_EQ(ConverterInUse(QStringLiteral("/usr/local/bin/mine")), QStringLiteral("/usr/local/bin/mine"));
  qunsetenv("KORVALE_DWG2DXF");
}

TEST(Converter, ConversionFolderBelongsToKorvale) {
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  const QString folder = ConversionFolder();
  // Unset before the checks, so that a failing one cannot leave later tests with a cache folder
  // that has been deleted.
  qunsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(folder, cache.path() + QStringLiteral("/korvale/converted"));
  // The temporary cache starts out empty, so the call itself must have created the folder.
  EXPECT_TRUE(QDir(folder).exists());
}

}  // namespace
