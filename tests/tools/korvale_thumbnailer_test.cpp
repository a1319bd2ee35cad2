// korvale-thumbnailer run as a file manager runs it: one process per file.
#include "tests/browser/thumbnail_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The defaults describe a run that never finished: an exit code of -1 matches none of the codes
// the tests expect, so a timed-out run fails its exit check although `crashed` stays false.
struct ThumbnailerRun {
  int exitCode = -1;
  bool crashed = false;
  QString errors;
  qint64 milliseconds = 0;
};

// A generous time budget unless a test gives its own (a later option wins):
// shared test machines are slow at times, and only one test is about time.
ThumbnailerRun Thumbnail(const QStringList& arguments) {
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start(QStringLiteral(KORVALE_THUMBNAILER_EXE),
                QStringList{QStringLiteral("--time-budget-ms"), QStringLiteral("60000")} + arguments);
  // Twice the 60 s budget passed above, so the tool's own time limit should end a slow run long
  // before this wait gives up.
  const bool finished = process.waitForFinished(120000);
  ThumbnailerRun run;
  run.milliseconds = clock.elapsed();
  if (!finished) {
    // The second wait lets the killed child be collected before `process` is destroyed. The result
    // keeps its defaults apart from the time.
    process.kill();
    process.waitForFinished();
    return run;
  }
  // QProcess gives a meaningful exit code only after a normal exit, so a crash is recorded on its
  // own and tests check it separately.
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Everything in the output folder but the inputs the test put there.
QStringList Written(const QTemporaryDir& dir, const QStringList& inputs) {
  // Hidden brings in dot files, so a temporary file left beside the output is noticed. System
  // brings in FIFOs on Unix, which is why a test that makes one has to name it among its inputs.
  // Subfolders are not listed.
  QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& input : inputs) names.removeAll(input);
  return names;
}

// The match is exact, alpha included: qRgb gives an opaque value, so a blended or shaded pixel
// does not count. One pure pixel anywhere is enough.
bool HasColour(const QImage& picture, QRgb wanted) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) == wanted) return true;
    }
  }
  return false;
}

int DistinctColours(const QImage& picture) {
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
  }
  return int(colours.size());
}

// `entities` must be whole pairs of group code and value, each line ended by a newline, because
// the tail starts straight away with the code 0 of ENDSEC. An empty argument gives a well-formed
// drawing with an empty ENTITIES section.
QByteArray DxfWithEntities(const QByteArray& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

// One LINE on layer 0: code 62 is the colour, 10 and 20 the start, 11 and 21 the end. Each arg()
// fills the lowest placeholder left, so the calls must stay in the order of the numbers. Line(1,
// 0, 3, 100, 3) is a red stroke from (0,3) to (100,3).
QByteArray Line(int colour, int x1, int y1, int x2, int y2) {
  return QStringLiteral("0\nLINE\n8\n0\n62\n%1\n10\n%2\n20\n%3\n11\n%4\n21\n%5\n")
      .arg(colour)
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .toLatin1();
}

// Red, green and blue strokes (ACI 1, 3, 5) across a square.
QByteArray ColouredDxf() {
  QByteArray entities;
  // Ten strokes one unit apart make each colour a band: red at y 0 to 9, green at y 50 to 59, blue
  // at x 0 to 9. A single stroke could lose its pure colour when the drawing is shrunk to 32
  // pixels; a band a tenth of the square wide leaves more to find.
  for (int i = 0; i < 10; ++i) {
    entities += Line(1, 0, i, 100, i);
    entities += Line(3, 0, 50 + i, 100, 50 + i);
    entities += Line(5, i, 0, i, 100);
  }
  return DxfWithEntities(entities);
}

TEST(KorvaleThumbnailer, DxfDrawnWholeWithItsColoursAtEachSize) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("colours.dxf"));
  ASSERT_TRUE(WriteBytes(input, ColouredDxf()));
  // The heights that go with these widths at 200:136 are 22, 87, 174 and 348.
  for (const int size : {32, 128, 256, 512}) {
    SCOPED_TRACE(size);
    const QString output = dir.filePath(QStringLiteral("out%1.png").arg(size));
    const ThumbnailerRun run = Thumbnail({QStringLiteral("-s"), QString::number(size), input, output});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage picture(output);
    // Fatal, because the size and pixel checks below mean nothing on a picture that failed to
    // load.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(std::max(picture.width(), picture.height()), size);
    EXPECT_LT(picture.height(), picture.width());  // the list's cell proportions
    EXPECT_TRUE(HasColour(picture, qRgb(255, 0, 0)));
    EXPECT_TRUE(HasColour(picture, qRgb(0, 255, 0)));
    EXPECT_TRUE(HasColour(picture, qRgb(0, 0, 255)));
    // The drawing is square and the picture wider than high, so the corner lies outside the
    // strokes.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));  // black around the drawing, as in the list
  }
  // One picture for each of the four sizes and nothing more: a leftover temporary file would raise
  // the count.
  EXPECT_EQ(Written(dir, {QStringLiteral("colours.dxf")}).size(), 4);
}

// A drawing whose name says nothing: a DWG by its stamp, else read as DXF.
TEST(KorvaleThumbnailer, KindFromContentWhenTheNameHasNoExtension) {
  QTemporaryDir dir;
  // Without a suffix the kind has to come from the first bytes. These begin with the group code 0,
  // not with "AC" and a digit, so the file is taken for a DXF.
  const QString input = dir.filePath(QStringLiteral("download"));
  ASSERT_TRUE(WriteBytes(input, ColouredDxf()));
  const QString output = dir.filePath(QStringLiteral("out.png"));
  const ThumbnailerRun run = Thumbnail({QStringLiteral("-s"), QStringLiteral("64"), input, output});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_FALSE(QImage(output).isNull());
}

// A name in code page 932 (an archive from Japanese Windows) is no text to
// Qt; the file is read all the same. The bytes go through the shell, as
// QProcess would pass arguments only as text.
TEST(KorvaleThumbnailer, NameThatIsNotText) {
  QTemporaryDir dir;
  const QByteArray name = QFile::encodeName(dir.path()) + "/\x8c\x9a\x95\xa8.dxf";  // 建物.dxf
  const QByteArray dxf = ColouredDxf();
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, dxf.constData(), size_t(dxf.size())), dxf.size());
  ::close(fd);
  QProcess process;
  process.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec \"$0\" -s 64 \"$(printf '%s/\\214\\232\\225\\250.dxf' \"$1\")\" \"$1/out.png\""),
                 QStringLiteral(KORVALE_THUMBNAILER_EXE), dir.path()});
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(QImage(dir.filePath(QStringLiteral("out.png"))).width(), 64);
  ::unlink(name.constData());  // QTemporaryDir goes by text names and cannot remove it
}

TEST(KorvaleThumbnailer, CorpusDwgPreviews) {
  // `preview` only labels the trace; the expectations are the same for the three files.
  const struct {
    const char* file;
    const char* preview;
  } cases[] = {
      {"dwg/acadsharp/sample_AC1015.dwg", "bitmap"},
      {"dwg/libredwg/example_2018.dwg", "PNG"},
      {"dwg/tyautocad/九点円.dwg", "PNG, Japanese name"},
  };
  QTemporaryDir dir;
  int seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preview);
    const QString input = CorpusPath(c.file);
    // The corpus is optional, so an absent file is passed over. `seen` counts those present, gives
    // each its own output name, and marks the test as skipped only when none was there.
    if (!QFile::exists(input)) continue;
    ++seen;
    const QString output = dir.filePath(QStringLiteral("out%1.png").arg(seen));
    const ThumbnailerRun run = Thumbnail({QStringLiteral("-s"), QStringLiteral("256"), input, output});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage picture(output);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 256);
    // A blank picture has one colour and a plain one-colour drawing on black has two, so more than
    // two means that the preview's content came through.
    EXPECT_GT(DistinctColours(picture), 2);
  }
  if (seen == 0) GTEST_SKIP() << "corpus absent";
}

// Files with nothing to show: a non-zero exit and nothing written at all.
TEST(KorvaleThumbnailer, NothingToShowWritesNothing) {
  QTemporaryDir dir;
  // The length is given so that just the eight bytes of the PNG signature are taken, without the
  // literal's closing NUL.
  const QByteArray pngStart("\x89PNG\r\n\x1a\n", 8);
  // The name matters as much as the bytes, since its extension picks the reader. The first 40
  // bytes of the coloured drawing end at the 0 after AC1009, before any entity. Its thirty lines
  // take 1160 bytes, which is over the limit of 1K set in the last case.
  const struct {
    const char* name;
    QByteArray bytes;
    QStringList extra;
  } cases[] = {
      {"empty.dxf", QByteArray(), {}},
      {"empty.dwg", QByteArray(), {}},
      {"metafile_preview.dwg", DwgWithPreview("AC1015", 3, 0x80, 16, QByteArray(16, 'x')), {}},
      {"old_version.dwg", QByteArray("AC1009") + QByteArray(200, '\0'), {}},
      {"preview_past_the_end.dwg", DwgWithPreview("AC1018", 6, 0x80, 100000, pngStart), {}},
      {"truncated_header.dwg", QByteArray("AC1015\0\0\0", 9), {}},
      {"broken_png_preview.dwg", DwgWithPreview("AC1032", 6, 0x80, 64, pngStart + QByteArray(56, 'z')), {}},
      {"binary.dxf", QByteArray("AutoCAD Binary DXF\r\n\x1a", 21) + QByteArray(100, '\0'), {}},
      {"no_header.dxf", QByteArray("garbage\n"), {}},
      {"no_entities.dxf", DxfWithEntities(QByteArray()), {}},
      {"cut_in_half.dxf", ColouredDxf().left(40), {}},
      {"over_the_limit.dxf", ColouredDxf(), {QStringLiteral("--max-size"), QStringLiteral("1K")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString input = dir.filePath(QString::fromUtf8(c.name));
    ASSERT_TRUE(WriteBytes(input, c.bytes));
    const ThumbnailerRun run = Thumbnail(c.extra + QStringList{QStringLiteral("-s"), QStringLiteral("128"), input,
                                                    dir.filePath(QStringLiteral("out.png"))});
    EXPECT_FALSE(run.crashed);
    // Exit 1 is kept apart from 2 for bad arguments and from 3 for a spent time budget, so a case
    // turned down for another reason fails here.
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.isEmpty());
    EXPECT_EQ(Written(dir, {QString::fromUtf8(c.name)}), QStringList()) << "after " << c.name;
    // The next case expects a folder that holds nothing but its own input.
    QFile::remove(input);
  }
}

// A file over the default limit of 64 MB, and a FIFO that would never end,
// are turned down from their directory entries without being opened.
TEST(KorvaleThumbnailer, RefusedWithoutReading) {
  QTemporaryDir dir;
  const QString big = dir.filePath(QStringLiteral("big.dxf"));
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over: 64 × 1048576 + 1 = 67108865. The block closes the file before the tool looks
    // at it.
    ASSERT_TRUE(file.resize((64LL << 20) + 1));  // sparse: costs no disk
  }
  const QString fifo = dir.filePath(QStringLiteral("pipe.dxf"));
  // Nothing ever writes to this FIFO, so a plain open for reading would block until Thumbnail()
  // killed the tool, and the exit code would be -1 instead of 1.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& input : {big, fifo}) {
    SCOPED_TRACE(input.toStdString());
    const ThumbnailerRun run = Thumbnail({QStringLiteral("-s"), QStringLiteral("128"), input, dir.filePath(QStringLiteral("out.png"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Written(dir, {QStringLiteral("big.dxf"), QStringLiteral("pipe.dxf")}), QStringList());
  }
  // The limit is the caller's to move.
  const ThumbnailerRun allowed = Thumbnail({QStringLiteral("--max-size"), QStringLiteral("65M"), QStringLiteral("-s"),
                                 QStringLiteral("128"), big, dir.filePath(QStringLiteral("out.png"))});
  // At 65 MB the same file is within the limit, so whatever ends the run must not be its size.
  EXPECT_FALSE(allowed.errors.contains(QStringLiteral("over the limit"))) << allowed.errors.toStdString();
  EXPECT_NE(allowed.exitCode, 0);  // read (or given up on in time), and found to hold no drawing
}

TEST(KorvaleThumbnailer, UsageErrors) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("in.dxf"));
  // The input is a good drawing, so in the complete command lines only the arguments can be at
  // fault.
  ASSERT_TRUE(WriteBytes(input, ColouredDxf()));
  const QString output = dir.filePath(QStringLiteral("out.png"));
  // In order: no size, a size of zero, one too large, one with a trailing letter, no output, a
  // negative limit, an unknown option, and an option without its value.
  const QStringList cases[] = {
      {input, output},
      {QStringLiteral("-s"), QStringLiteral("0"), input, output},
      {QStringLiteral("-s"), QStringLiteral("5000"), input, output},
      {QStringLiteral("-s"), QStringLiteral("12x"), input, output},
      {QStringLiteral("-s"), QStringLiteral("64"), input},
      {QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("--max-size"), QStringLiteral("-1"), input, output},
      {QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("--colour"), QStringLiteral("1"), input, output},
      {input, output, QStringLiteral("-s")},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(Thumbnail(arguments).exitCode, 2);
    EXPECT_FALSE(QFile::exists(output));
  }
}

TEST(KorvaleThumbnailer, OutputFolderMissing) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("in.dxf"));
  ASSERT_TRUE(WriteBytes(input, ColouredDxf()));
  // The folder `gone` is never made. The run has to fail without leaving its picture in the parent
  // folder instead.
  const ThumbnailerRun run = Thumbnail({QStringLiteral("-s"), QStringLiteral("64"), input, dir.filePath(QStringLiteral("gone/out.png"))});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Written(dir, {QStringLiteral("in.dxf")}), QStringList());
}

// A drawing that takes seconds to read and draw, given a fraction of that.
TEST(KorvaleThumbnailer, SlowDrawingStopsAtTheTimeBudget) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("slow.dxf"));
  QByteArray entities;
  constexpr int kLines = 300000;
  // An estimate that spares regrowing: a record takes 38 to 46 bytes. The whole stays under 14 MB,
  // well below the default size limit, so the run is not refused before it starts.
  entities.reserve(kLines * 40);
  // The colour stays within 1 to 255, clear of 0 and 256, which mean by block and by layer. For i
  // = 1234 the line has colour 215 and runs from (234,1) to (638,42).
  for (int i = 0; i < kLines; ++i) entities += Line(i % 255 + 1, i % 1000, i / 1000, i * 7 % 1000, i * 13 % 1000);
  ASSERT_TRUE(WriteBytes(input, DxfWithEntities(entities)));
  // This budget comes after the one Thumbnail() puts first, so 150 ms applies and not 60 s.
  const ThumbnailerRun run = Thumbnail({QStringLiteral("--time-budget-ms"), QStringLiteral("150"), QStringLiteral("-s"),
                             QStringLiteral("256"), input, dir.filePath(QStringLiteral("out.png"))});
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 3) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains(QStringLiteral("time budget"))) << run.errors.toStdString();
  // Deliberately loose for slow machines; it only shows that the run ended before the helper's
  // usual budget would have stopped it.
  EXPECT_LT(run.milliseconds, 60000);
  EXPECT_EQ(Written(dir, {QStringLiteral("slow.dxf")}), QStringList());
}

#ifndef KORVALE_SANITIZED  // the address-space limit is not applied under the sanitizers
// Blocks inserted a hundred times in three levels ask for a hundred million
// records. Under a tight budget the run ends in an orderly way: either the
// picture of what fitted, or a non-zero exit with nothing written.
TEST(KorvaleThumbnailer, InsertBombUnderATightMemoryBudget) {
  QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  // Appends a block definition with its base point at the origin and a hundred members, `member`
  // being called with 0 to 99 for the text of each.
  const auto block = [&dxf](const char* name, const std::function<QByteArray(int)>& member) {
    dxf += QByteArray("0\nBLOCK\n8\n0\n2\n") + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
    for (int i = 0; i < 100; ++i) dxf += member(i);
    dxf += "0\nENDBLK\n8\n0\n";
  };
  // The second arg() fills both places of %2, so copy i is inserted at (i, i).
  const auto insert = [](const char* name, int i) {
    return QStringLiteral("0\nINSERT\n8\n0\n2\n%1\n10\n%2\n20\n%2\n").arg(QLatin1String(name)).arg(i).toLatin1();
  };
  // Each block is defined before the one that inserts it. A holds 100 lines, B stands for 10,000,
  // C for 1,000,000, and the hundred inserts of C in ENTITIES for 100,000,000, all from a few
  // hundred short records.
  block("A", [](int i) { return Line(7, i, 0, i, 10); });
  block("B", [&](int i) { return insert("A", i); });
  block("C", [&](int i) { return insert("B", i); });
  dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 100; ++i) dxf += insert("C", i);
  dxf += "0\nENDSEC\n0\nEOF\n";
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("bomb.dxf"));
  ASSERT_TRUE(WriteBytes(input, dxf));
  const QString output = dir.filePath(QStringLiteral("out.png"));
  const ThumbnailerRun run = Thumbnail({QStringLiteral("--memory-budget-mb"), QStringLiteral("100"), QStringLiteral("--time-budget-ms"),
                             QStringLiteral("30000"), QStringLiteral("-s"), QStringLiteral("128"), input, output});
  EXPECT_FALSE(run.crashed) << run.errors.toStdString();
  // The output file must exist exactly when the exit code is 0.
  EXPECT_EQ(run.exitCode == 0, QFile::exists(output)) << run.exitCode << run.errors.toStdString();
  // 4 is the only failure accepted. Running out of the 30 s gives 3 and fails the test.
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 4) << run.exitCode << run.errors.toStdString();
  const QStringList written = Written(dir, {QStringLiteral("bomb.dxf")});
  EXPECT_TRUE(written.isEmpty() || written == QStringList{QStringLiteral("out.png")});
}
#endif

}  // namespace
