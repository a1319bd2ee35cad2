/*
 * Checks how drawing files become pictures, first by calling RenderDrawingFile inside the test
 * process, then by running korvale-render and korvale-info as separate processes and looking at
 * their exit statuses, output and files. The pictures are mostly judged by counting the pixels
 * that differ from the background. Tests that need the shared corpus are skipped, or pass over
 * single files, where it is absent. The program has its own main because Qt's platform and the
 * substitute fonts must be set up before a test draws.
 */
#include "platform/qt_canvas.h"
#include "tools/render_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// The background must be given with full alpha, as qRgb makes it, because whole pixel values are
// compared. A null image has no rows and gives 0.
int LitPixels(const QImage& image, QRgb background) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) lit += image.pixel(x, y) != background;
  }
  return lit;
}

// A drawing drawn on a picture of 320 x 240 pixels.
RenderOutcome RenderSmall(const QString& input, RecordingMessageBoxes& messages) {
  // The background is left at the request's default; the callers count lit pixels against black,
  // so they rely on that default being black.
  RenderRequest request;
  request.input = input;
  request.width = 320;
  request.height = 240;
  return RenderDrawingFile(request, messages);
}

// Every text drawing of the corpus is drawn without fault, and what has
// entities to draw leaves something on the picture.
TEST(RenderFile, EveryCorpusDrawing) {
  const QString corpus = QStringLiteral(KORVALE_SHARED_DIR "/corpus/dxf");
  if (!QDir(corpus).exists()) GTEST_SKIP();
  QDirIterator it(corpus, {QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files, QDirIterator::Subdirectories);
  RecordingMessageBoxes messages;
  int drawnFiles = 0;
  while (it.hasNext()) {
    const QString input = it.next();
    SCOPED_TRACE(input.toStdString());
    const RenderOutcome outcome = RenderSmall(input, messages);
    // The picture must have the requested size even when nothing was drawn on it, so this stands
    // before the test of the drawn count.
    ASSERT_EQ(outcome.image.size(), QSize(320, 240));
    if (outcome.drawn > 0) {
      ++drawnFiles;
      EXPECT_GT(LitPixels(outcome.image, qRgb(0, 0, 0)), 0);
    }
  }
  // Without this floor the test would pass if the reader drew nothing from any file, since the
  // pixel check above applies only to files with something drawn.
  EXPECT_GT(drawnFiles, 50);
}

// Every Jw_cad drawing of the corpus is read whole and drawn; the small
// block drawings, which put the same figures into blocks in several ways,
// draw the very picture of the one without blocks.
TEST(RenderFile, EveryJwCadDrawing) {
  const QString corpus = QStringLiteral(KORVALE_SHARED_DIR "/corpus/jww");
  if (!QDir(corpus).exists()) GTEST_SKIP();
  QDirIterator it(corpus, {QStringLiteral("*.jww")}, QDir::Files, QDirIterator::Subdirectories);
  RecordingMessageBoxes messages;
  int files = 0;
  while (it.hasNext()) {
    const QString input = it.next();
    SCOPED_TRACE(input.toStdString());
    const RenderOutcome outcome = RenderSmall(input, messages);
    ++files;
    EXPECT_EQ(outcome.status, ReadStatus::Whole);
    EXPECT_EQ(outcome.errorReport, QString());
    EXPECT_GT(outcome.drawn, 0);
    EXPECT_GT(LitPixels(outcome.image, qRgb(0, 0, 0)), 0);
  }
  // Keeps a folder that is present but nearly empty from passing as a success.
  EXPECT_GT(files, 10);

  const auto picture = [&](const char* name) {
    RenderRequest request;
    request.input = corpus + QStringLiteral("/block_regressions/") + QLatin1String(name);
    request.width = 320;
    request.height = 240;
    return RenderDrawingFile(request, messages).image;
  };
  const QImage withoutBlocks = picture("non_block.jww");
  for (const char* name : {"2-circles-blocks.jww", "3blocks.jww", "sqr-circle-blocks.jww"}) {
    // QImage compares the pixels, so a figure placed one pixel off through its block is enough to
    // fail.
    EXPECT_EQ(picture(name), withoutBlocks) << name;
  }
}

// Real drawings whose fills, hatches and nested blocks used to leave holes:
// each shows a solid area or at least the share of lit pixels it now draws.
TEST(RenderFile, CorpusFillsHatchesAndNestedBlocks) {
  // The share is turned into a pixel count below: 0.10 of 320 x 240 asks for at least 7680 lit
  // pixels. Solid fills reach that, outlines alone would hardly do so.
  const struct {
    const char* file;
    double litShare;  // at least this share of the 320 × 240 picture is lit
  } cases[] = {
      {"ezdxf/hatches_2.dxf", 0.10},           // filled hatches
      {"netdxf/sample.dxf", 0.02},             // solids, wide polylines, hatches
      {"libredwg/2000_entities-3d.dxf", 0.01},  // block contents of every kind
  };
  RecordingMessageBoxes messages;
  for (const auto& c : cases) {
    RenderRequest request;
    request.input = QStringLiteral(KORVALE_SHARED_DIR "/corpus/dxf/") + QString::fromUtf8(c.file);
    // A file missing from the corpus is passed over, so the others are still checked.
    if (!QFileInfo::exists(request.input)) continue;
    request.width = 320;
    request.height = 240;
    SCOPED_TRACE(c.file);
    const RenderOutcome outcome = RenderDrawingFile(request, messages);
    EXPECT_GE(LitPixels(outcome.image, qRgb(0, 0, 0)), static_cast<int>(c.litShare * 320 * 240));
  }
}

TEST(RenderFile, ModesAndBackgrounds) {
  RecordingMessageBoxes messages;
  RenderRequest request;
  request.input = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf");
  request.width = 200;
  request.height = 150;
  request.background = 0xFFFFFF;
  request.colourMode = 1;
  const QImage mono = RenderDrawingFile(request, messages).image;
  int other = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QRgb p = mono.pixel(x, y);
      // Counts every pixel that is neither pure white nor pure black, so grey from smoothed edges
      // would fail the test as much as a colour would.
      other += p != qRgb(255, 255, 255) && p != qRgb(0, 0, 0);
    }
  }
  EXPECT_EQ(other, 0);  // monochrome on white: black on white only
  // An empty white picture would satisfy the check above; this one asks for more than 100 pixels
  // of actual drawing.
  EXPECT_GT(LitPixels(mono, qRgb(255, 255, 255)), 100);
}

TEST(RenderFile, CommandLine) {
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("out.png"));
  const QString bmp = dir.filePath(QStringLiteral("out.bmp"));
  const auto run = [](const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(KORVALE_RENDER_EXE), arguments);
    tool.waitForFinished(60000);
    return tool.exitCode();
  };
  const QString sample = QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf");
  EXPECT_EQ(run({QStringLiteral("--size"), QStringLiteral("300x200"), sample, png}), 0);
  EXPECT_EQ(QImage(png).size(), QSize(300, 200));
  EXPECT_EQ(run({QStringLiteral("--mode"), QStringLiteral("2"), QStringLiteral("--background"), QStringLiteral("white"), sample, bmp}), 0);
  // No size was given on this run, so the picture has the tool's default size.
  EXPECT_EQ(QImage(bmp).size(), QSize(1024, 768));
  // The PNG of the first run is still there, so only the exit status can tell that a width of 0
  // was refused.
  EXPECT_NE(run({QStringLiteral("--size"), QStringLiteral("0x5"), sample, png}), 0);
  EXPECT_NE(run({sample, dir.filePath(QStringLiteral("out.jpg"))}), 0);
}

// Hands the path back so that a file can be written right inside a table of cases. The file is
// closed on return, which puts its bytes on disk before a tool opens it.
QString Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

// Finished is kept apart from the status because a tool that hangs and one that crashes both end
// up with -1.
struct ToolRun {
  int status = -1;
  bool finished = false;
};

// A tool still running after a minute is killed, and the second wait lets it end before the
// QProcess is destroyed. The kill counts as a crash exit, hence -1. For a tool that has already
// ended, the second wait returns at once.
ToolRun RunTool(const char* tool, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromLatin1(tool), arguments);
  ToolRun run;
  run.finished = process.waitForFinished(60000);
  if (!run.finished) process.kill();
  process.waitForFinished();
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

// What the tools tell by their exit status, alike for both: 0 read whole,
// 1 nothing read (and korvale-render writes no picture), 3 read in part
// (the picture of what was read is written).
TEST(RenderFile, ExitStatusSaysHowMuchWasRead) {
  QTemporaryDir dir;
  const QByteArray line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n";
  // The section is left open on purpose: the case of the bad value appends a second LINE whose x
  // is "abc", so one whole line from (0,0) to (100,50) comes before the fault.
  const QByteArray frame = "0\nSECTION\n2\nENTITIES\n" + line;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  picture.save(dir.filePath(QStringLiteral("picture.png")));
  const QString fifo = dir.filePath(QStringLiteral("fifo.dxf"));
  // Nothing ever writes to this FIFO, so a tool that opened it for plain reading would block; the
  // checks that each run finished would then fail.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    const char* what;
    QString input;
    int status;
  };
  // The files are written while this table is built, so they all exist before the first run. The
  // checks after the loop pick cases by index, so a new case belongs at the end.
  const Case cases[] = {
      {"a drawing", QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf"), 0},
      {"an empty drawing",
       Write(dir.filePath(QStringLiteral("empty.dxf")), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"), 0},
      {"a bad value after a line", Write(dir.filePath(QStringLiteral("cut.dxf")), frame + "0\nLINE\n10\nabc\n"), 3},
      {"no such file", dir.filePath(QStringLiteral("absent.dxf")), 1},
      {"a DWG", Write(dir.filePath(QStringLiteral("model.dwg")), QByteArray("AC1015") + QByteArray(200, '\0')), 1},
      {"a text that is no drawing", Write(dir.filePath(QStringLiteral("notes.dxf")), "hello\nworld\n"), 1},
      {"a picture", dir.filePath(QStringLiteral("picture.png")), 1},
      {"a FIFO", fifo, 1},
      {"a folder", dir.path(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString png = dir.filePath(QStringLiteral("out.png"));
    // All cases share one output name, and a picture left by the case before would hide that none
    // was written.
    QFile::remove(png);
    const ToolRun render = RunTool(KORVALE_RENDER_EXE, {c.input, png});
    ASSERT_TRUE(render.finished);
    EXPECT_EQ(render.status, c.status) << "korvale-render";
    // An empty drawing counts as read whole, so it too must leave a picture.
    EXPECT_EQ(QFileInfo::exists(png), c.status != 1);
    const ToolRun info = RunTool(KORVALE_INFO_EXE, {c.input});
    ASSERT_TRUE(info.finished);
    EXPECT_EQ(info.status, c.status) << "korvale-info";
  }
  // korvale-info over several files tells the worst read.
  const QString whole = cases[0].input;
  const QString partial = cases[2].input;
  const QString absent = cases[3].input;
  EXPECT_EQ(RunTool(KORVALE_INFO_EXE, {whole, partial}).status, 3);
  // The worst is not the highest number: whole and partial give 3, but adding the absent file
  // gives 1, since nothing read outranks read in part.
  EXPECT_EQ(RunTool(KORVALE_INFO_EXE, {absent, whole, partial}).status, 1);
}

// korvale-render and korvale-info on a DWG, as on a fresh machine without
// settings: converted through korvale-dwg2dxf (from the build tree) into a
// conversion folder of their own. The converter's failure is the file's:
// nothing read, and why.
TEST(RenderFile, ToolsConvertADwgThroughKorvalesOwnConverter) {
  QTemporaryDir dir;
  // Runs a tool with its cache inside the temporary folder, so conversions neither come from nor
  // reach the user's own. A converter set in the surrounding environment is removed first; the
  // variable exists for the tool only when named is true. Standard output comes before standard
  // error in the returned bytes.
  const auto run = [&dir](const char* tool, const QStringList& arguments, const QString& converter, bool named) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("KORVALE_DWG2DXF"));
    if (named) environment.insert(QStringLiteral("KORVALE_DWG2DXF"), converter);
    process.setProcessEnvironment(environment);
    process.start(QString::fromLatin1(tool), arguments);
    process.waitForFinished(120000);
    return std::pair{process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError()};
  };
  const QString failing = Write(dir.filePath(QStringLiteral("failing")), "#!/bin/sh\nexit 4\n");
  // The script needs the execute permission to be started as a converter, which a newly written
  // file does not have.
  QFile::setPermissions(failing, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QString fake = Write(dir.filePath(QStringLiteral("model.dwg")), QByteArray("AC1015") + QByteArray(200, '\0'));
  const auto [failed, failure] = run(KORVALE_INFO_EXE, {fake}, failing, true);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(QString::fromUtf8(failure).contains(QStringLiteral("conversion failed: 変換プログラムが失敗しました（終了コード 4）")))
      << failure.constData();
  const auto [none, noneSaid] = run(KORVALE_INFO_EXE, {fake}, QString(), true);
  EXPECT_EQ(none, 1);
  EXPECT_TRUE(noneSaid.contains("not a text DXF: not read")) << noneSaid.constData();

  // What follows needs a real drawing, Node.js and the npm package; the failure checks above have
  // already run without them.
  const QString dwg = QStringLiteral(KORVALE_SHARED_DIR "/corpus/dwg/libredwg/example_2018.dwg");
  if (!QFileInfo::exists(dwg)) GTEST_SKIP() << "no corpus";
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() ||
      !QFileInfo::exists(QStringLiteral(KORVALE_DWG2DXF_SOURCE_DIR "/node_modules/@mlightcad/libredwg-web/package.json"))) {
    GTEST_SKIP() << "Node.js or the converter's npm package is not installed (scripts/setup-deps)";
  }
  const QString png = dir.filePath(QStringLiteral("example.png"));
  const auto [rendered, renderSaid] = run(KORVALE_RENDER_EXE, {dwg, png}, QString(), false);
  EXPECT_EQ(rendered, 0) << renderSaid.constData();
  EXPECT_GT(LitPixels(QImage(png), qRgb(0, 0, 0)), 1000);
  const auto [read, info] = run(KORVALE_INFO_EXE, {QStringLiteral("--json"), dwg}, QString(), false);
  EXPECT_EQ(read, 0) << info.constData();
  // Cuts the output after the last bracket, because standard error is appended behind the JSON and
  // would make it unreadable to the parser. If parsing fails, the report is an empty object and
  // the checks below fail.
  const QJsonObject report = QJsonDocument::fromJson(info.left(info.lastIndexOf(']') + 1)).array().at(0).toObject();
  EXPECT_EQ(report.value(QStringLiteral("kind")).toString(), QStringLiteral("dwg"));
  EXPECT_TRUE(report.value(QStringLiteral("converted")).toBool());
  EXPECT_EQ(report.value(QStringLiteral("version")).toString(), QStringLiteral("AC1032"));
  EXPECT_EQ(report.value(QStringLiteral("counts")).toObject().value(QStringLiteral("Line")).toInt(), 8);
  // One conversion, which the second tool found for the unchanged drawing.
  QDirIterator converted(dir.filePath(QStringLiteral("cache/korvale/converted")), {QStringLiteral("*.dxf")}, QDir::Files,
                         QDirIterator::Subdirectories);
  QStringList names;
  while (converted.hasNext()) names << QFileInfo(converted.next()).fileName();
  // The list would hold the name twice if korvale-info had converted the drawing again into
  // another folder, so its length matters as much as the name.
  EXPECT_EQ(names, QStringList{QStringLiteral("example_2018.dxf")});
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform when it is constructed.
  // Offscreen lets the tests run without a display, and the tools started from here inherit the
  // setting.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
