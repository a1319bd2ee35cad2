/*
 * Builds thumbnails for small drawings written to a temporary folder and checks the pictures,
 * table cells, status texts, messages and progress that come out. Build holds the folder and the
 * recorders, and its run() passes them as hooks to MakeThumbnailItems. The cases cover cached
 * pictures, files that fail, shared cache names, DWG previews, drawn DXF lines, the item limit and
 * an abandoned build. Records in a Build add up over several runs.
 */
#include "browser/thumbnail_cells.h"
#include "browser/thumbnail_maker.h"
#include "platform/qt_canvas.h"
#include "tests/browser/thumbnail_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The mask drops the alpha byte, because pixel() returns opaque black as 0xff000000, which would
// otherwise count as lit.
int Lit(const QImage& image) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) lit += (image.pixel(x, y) & 0xffffff) != 0;
  }
  return lit;
}

// One line from (0, 0) to (100, 50) on the given layer, which is also entered in the layer table.
// The line has its own colour 1, so the layer's colour 7 does not decide how it looks.
QByteArray LineDxf(const char* layer) {
  QByteArray text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  text += QByteArray("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n") + layer +
          "\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
  text += "0\nSECTION\n2\nENTITIES\n";
  text += QByteArray("0\nLINE\n8\n") + layer + "\n62\n1\n10\n0\n20\n0\n11\n100\n21\n50\n";
  text += "0\nENDSEC\n0\nEOF\n";
  return text;
}

// A folder of drawings and a build over it that records what it tells.
struct Build {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  QMap<QPair<int, int>, QString> cells;
  QStringList status;
  StoredProgress progress;
  ThumbnailOptions options;

  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  // ASSERT_TRUE needs a function returning void and leaves only this helper, not the test that
  // called it.
  void file(const char* name, const QByteArray& bytes) const { ASSERT_TRUE(WriteBytes(path(name), bytes)); }

  std::vector<TDxfbmp> run(const QStringList& names) {
    std::vector<ThumbnailSource> sources;
    for (const QString& name : names) sources.push_back({dir.filePath(name), dir.filePath(name), QByteArray()});
    return run(sources);
  }
  std::vector<TDxfbmp> run(const std::vector<ThumbnailSource>& sources) {
    // No abandoned hook is set, so the build has to run to its end and return true. The lambdas
    // hold `this` and are used only during the call.
    ThumbnailHooks hooks;
    hooks.messages = &messages;
    hooks.progress = &progress;
    hooks.status = [this](const QString& text) { status << text; };
    hooks.setCell = [this](int row, int column, const QString& text) { cells[{row, column}] = text; };
    std::vector<TDxfbmp> items;
    EXPECT_TRUE(MakeThumbnailItems(sources, options, hooks, items));
    return items;
  }
};

TEST(ThumbnailMaker, CachedDrawingIsNotReadAndShowsDashes) {
  Build build;
  // The DXF text is unreadable on purpose: the empty message list below proves that the cache was
  // used in its place.
  build.file("plan.dxf", "this is not a drawing");  // reading it would report an error
  QImage cached(200, 136, QImage::Format_RGB32);
  cached.fill(qRgb(0, 0, 255));
  // The cache name is the base name, an underscore, the extension in capitals and .bmp, so
  // plan.dxf looks for plan_DXF.bmp. A picture of one colour survives the 8-bit palette exactly,
  // which lets the test compare whole images.
  ASSERT_TRUE(SaveThumbnailCache(cached, QFile::encodeName(build.path("plan_DXF.bmp")), CacheDepth::Indexed8));
  const std::vector<TDxfbmp> items = build.run({QStringLiteral("plan.dxf")});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].imgFlag);
  EXPECT_EQ(items[0].bmp.convertToFormat(QImage::Format_RGB32), cached);
  EXPECT_EQ(build.cells.value({0, 1}), QStringLiteral("-"));
  EXPECT_EQ(build.cells.value({0, 5}), QStringLiteral("-"));
  EXPECT_FALSE(build.cells.contains({0, 4}));
  EXPECT_TRUE(build.messages.shown().empty());
  // The status text counts items from 1, not from 0.
  EXPECT_EQ(build.status.value(0), QStringLiteral("イメージ読み込み中 ... 1 / 1"));
}

TEST(ThumbnailMaker, EachFileThatFailsIsMarkedAndTheBuildGoesOn) {
  Build build;
  build.file("a.dwg", "AC1015");                             // header cut short
  build.file("b.dxf", LineDxf("0"));
  build.file("b_DXF.bmp", "BM not a bitmap");              // cache that cannot be loaded
  // The claimed size is far larger than the file, so the preview must be refused before that much
  // is read or allocated.
  build.file("c.dwg", DwgWithPreview("AC1015", 6, 0x60, 0xfffffff0u));  // 4 GB preview in a small file
  build.file("d.dxf", LineDxf("0"));
  const std::vector<TDxfbmp> items =
      build.run({QStringLiteral("a.dwg"), QStringLiteral("b.dxf"), QStringLiteral("c.dwg"), QStringLiteral("d.dxf")});
  ASSERT_EQ(items.size(), 4u);
  // A bad cache file is a failure of its drawing even though b.dxf itself is the same valid text
  // as d.dxf. Messages come in source order, one for each failed file.
  ASSERT_EQ(build.messages.shown().size(), 3u);
  const char* failed[] = {"a.dwg", "b.dxf", "c.dwg"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(build.messages.shown()[i].text, build.path(failed[i]) + QStringLiteral("\n 読み込みエラーです"));
    EXPECT_EQ(build.messages.shown()[i].caption, QStringLiteral("情報"));
    EXPECT_EQ(items[i].bmp.pixel(0, 0), qRgb(0, 0, 0));
    // The cross starts a third of the way in: 200 / 3 = 66 and 136 / 3 = 45.
    EXPECT_EQ(items[i].bmp.pixel(200 / 3, 136 / 3), qRgb(0, 255, 255)) << failed[i];
    EXPECT_FALSE(items[i].imgFlag);
  }
  // The last file is valid, so its picture shows that three failures before it did not stop the
  // build.
  EXPECT_TRUE(items[3].imgFlag);
  EXPECT_GT(Lit(items[3].bmp), 50);
}

// A FIFO (or other special file) named like a cache file is that file's
// failure: the build goes on instead of waiting for a writer for ever.
TEST(ThumbnailMaker, ASpecialFileNamedLikeACacheFileIsOneFilesFailure) {
  Build build;
  build.file("a.dxf", LineDxf("0"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(build.path("a_DXF.bmp")).constData(), 0644), 0);
  build.file("b.dxf", LineDxf("0"));
  const std::vector<TDxfbmp> items = build.run({QStringLiteral("a.dxf"), QStringLiteral("b.dxf")});
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(build.messages.shown().size(), 1u);
  EXPECT_EQ(build.messages.shown()[0].text, build.path("a.dxf") + QStringLiteral("\n 読み込みエラーです"));
  EXPECT_FALSE(items[0].imgFlag);
  EXPECT_TRUE(items[1].imgFlag);
}

// plan.dwg and plan.DWG would share plan_DWG.bmp: one's picture would show
// for the other, and writing one would overwrite the other's.
TEST(ThumbnailMaker, DrawingsSharingACacheNameHaveNoCacheFile) {
  Build build;
  build.file("plan.dwg", "AC1012");
  build.file("plan.DWG", "AC1012");
  build.file("solo.dwg", "AC1012");
  QImage cached(200, 136, QImage::Format_RGB32);
  cached.fill(qRgb(0, 0, 255));
  // This blue picture has the name that both plan files would use, so a blue corner in an item
  // would mean that the shared cache was read.
  ASSERT_TRUE(SaveThumbnailCache(cached, QFile::encodeName(build.path("plan_DWG.bmp")), CacheDepth::Rgb24));
  const std::vector<TDxfbmp> items =
      build.run({QStringLiteral("plan.dwg"), QStringLiteral("plan.DWG"), QStringLiteral("solo.dwg")});
  ASSERT_EQ(items.size(), 3u);
  // An empty cachePath is how an item is kept from reading or writing a cache file; solo.dwg,
  // whose name clashes with none, keeps its path.
  EXPECT_TRUE(items[0].cachePath.isEmpty());
  EXPECT_TRUE(items[1].cachePath.isEmpty());
  EXPECT_EQ(items[2].cachePath, QFile::encodeName(build.path("solo_DWG.bmp")));
  for (const TDxfbmp& item : items) EXPECT_NE(item.bmp.pixel(0, 0), qRgb(0, 0, 255));
}

// The status cell says when the bytes overruled the version, as opening and
// printing say it.
TEST(ThumbnailMaker, TheEncodingMarkReachesTheStatusCell) {
  Build build;
  QByteArray text = LineDxf("0");
  // Puts a TEXT entity first in the section. Its value is two characters of three UTF-8 bytes
  // each, while the header still says AC1015, so bytes and version disagree.
  text.replace("ENTITIES\n", "ENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n1\n\xE5\xBB\xBA\xE5\x85\xB7\n");
  build.file("utf8.dxf", text);
  const std::vector<TDxfbmp> items = build.run({QStringLiteral("utf8.dxf")});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].imgFlag);
  EXPECT_EQ(build.cells.value({0, 4}), QStringLiteral("UTF-8?"));
}

TEST(ThumbnailMaker, DwgCellsAndPictures) {
  Build build;
  build.file("old.dwg", "AC1012");
  // A black diagonal on white, 64 x 48, so the preview differs in size and content from the black
  // default picture.
  const QByteArray dib = Dib8(64, 48, [](int x, int y) { return x == y ? 0 : 255; });
  build.file("new.dwg", DwgWithPreview("AC1015", 2, 0x80, quint32(dib.size()), dib));
  const std::vector<TDxfbmp> items = build.run({QStringLiteral("old.dwg"), QStringLiteral("new.dwg")});
  // A DWG without a preview is no failure: it gets a black 200 x 136 picture and its flag is set.
  EXPECT_TRUE(items[0].imgFlag);
  EXPECT_EQ(Lit(items[0].bmp), 0);
  EXPECT_EQ(build.cells.value({0, 4}), QStringLiteral("DWG (200x136)"));
  EXPECT_EQ(build.cells.value({1, 4}), QStringLiteral("DWG (64x48)"));
  EXPECT_FALSE(build.cells.value({1, 1}).isEmpty());
  EXPECT_GT(Lit(items[1].bmp), 0);
}

TEST(ThumbnailMaker, DxfPicturesFollowTheJisLayerSwitches) {
  Build build;
  build.file("sym.dxf", LineDxf("newjis"));
  // The length 22 is given because the signature ends in a NUL, which a plain C string conversion
  // would drop.
  build.file("bin.dxf", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22));
  build.options.NEWJIS = true;
  std::vector<TDxfbmp> items = build.run({QStringLiteral("sym.dxf"), QStringLiteral("bin.dxf")});
  EXPECT_GT(Lit(items[0].bmp), 50);
  EXPECT_EQ(build.cells.value({0, 1}), QStringLiteral("2000"));
  EXPECT_EQ(build.cells.value({0, 4}), QString());
  EXPECT_EQ(build.cells.value({1, 4}), QStringLiteral("BinaryDXF"));
  EXPECT_FALSE(items[1].imgFlag);
  build.options.NEWJIS = false;
  // The same file is built again with the switch off. Zero lit pixels also show that the picture
  // of the first run was not reused.
  items = build.run({QStringLiteral("sym.dxf")});
  EXPECT_EQ(Lit(items[0].bmp), 0);
}

TEST(ThumbnailMaker, AtMost2500ItemsAndProgressInFiftySteps) {
  Build build;
  std::vector<ThumbnailSource> sources;
  for (int i = 0; i < 2600; ++i) {
    const QString name = build.dir.filePath(QStringLiteral("gone%1.dwg").arg(i));  // deleted since the scan
    sources.push_back({name, name, QByteArray()});
  }
  const std::vector<TDxfbmp> items = build.run(sources);
  // The 100 sources past the limit are dropped, and the status text counts against 2500, not 2600.
  // None of the files exists, yet each kept source still has its item.
  EXPECT_EQ(items.size(), 2500u);
  EXPECT_EQ(build.progress.maximum(), 50);
  // The bar is back at 0 once the build is over.
  EXPECT_EQ(build.progress.position(), 0);
  EXPECT_FALSE(items[2499].imgFlag);
  EXPECT_EQ(build.status.last(), QStringLiteral("イメージ作成中 ... 2500 / 2500"));
}

TEST(ThumbnailMaker, AbandonedBuildStopsAtOnce) {
  Build build;
  build.file("a.dwg", "AC1009");
  build.file("b.dwg", "AC1009");
  ThumbnailHooks hooks;
  int asked = 0;
  // Answers false the first time and true from the second on, so a.dwg is made and the build stops
  // before b.dwg.
  hooks.abandoned = [&asked] { return ++asked > 1; };
  std::vector<TDxfbmp> items;
  const std::vector<ThumbnailSource> sources{{build.path("a.dwg"), build.path("a.dwg"), QByteArray()},
                                             {build.path("b.dwg"), build.path("b.dwg"), QByteArray()}};
  EXPECT_FALSE(MakeThumbnailItems(sources, build.options, hooks, items));
  EXPECT_FALSE(items[0].bmp.isNull());
  // The list already has an entry for b.dwg, but one without a picture.
  EXPECT_TRUE(items[1].bmp.isNull());
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
