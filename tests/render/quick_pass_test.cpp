// The quick drawing pass (box index, culling only what it finds), on one
// thread and painted in two halves at once, against the plain one on Qt
// pictures: every pixel, the count and the arcs' stored end angles must come
// out the same, for drawings of the corpus and a generated one, whole, zoomed
// in about several points, culled and thinned.
#include "render/draw_pass.h"
#include "render/paint_picture.h"

#include "platform/qt_canvas.h"
#include "render/box_index.h"
#include "render/decomposition.h"
#include "render/view.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

struct View {
  double zoomIn;  // fitted size divided by this
  double dx;      // centre moved by these shares of the fitted size
  double dy;
};

// Whole, two wheel steps in about three points, and far in.
const View kViews[] = {{1, 0, 0},      {4, 0.1, 0},      {4, -0.3, 0.2}, {4, 0.45, -0.4},
                       {16, 0.2, 0.1}, {64, -0.1, -0.05}, {0.25, 0, 0}};

struct Picture {
  QImage image;
  int count = 0;
  std::vector<double> arcEnds;
};

// How a picture is made: by DrawDxf's plain pass with everything handed to the
// painter (the pass and canvas as first written), by its quick pass, or by PaintDrawing in
// two halves at once.
enum class Way { Plain, Quick, TwoHalves };

// Quick passes keep the figures' box index in `index`, as the detail view does.
Picture Draw(DrawingModel& model, const WorldBox& extents, const View& v, Culling culling, Thinning thinning,
             Way way, FigureIndexCache& index) {
  const double fitWidth = static_cast<double>(extents.max.x - extents.min.x) / v.zoomIn;
  const double fitHeight = static_cast<double>(extents.max.y - extents.min.y) / v.zoomIn;
  const TAcadPoint centre{(extents.min.x + extents.max.x) / 2 + (extents.max.x - extents.min.x) * v.dx,
                          (extents.min.y + extents.max.y) / 2 + (extents.max.y - extents.min.y) * v.dy, 0};
  Picture picture;
  picture.image = QImage(kWidth, kHeight, QImage::Format_RGB32);
  if (way == Way::TwoHalves) {
    picture.count = PaintDrawing(picture.image, model,
                                 DrawRequest{.centre = centre, .fitWidth = fitWidth, .fitHeight = fitHeight,
                                             .zoom = 0.85, .culling = culling, .thinning = thinning,
                                             .figureIndex = &index},
                                 PaintThreads::Two);
  } else {
    QtPainterCanvas canvas(picture.image, way == Way::Plain ? PixelWrites::ByPainter : PixelWrites::Direct);
    ClearCanvas(canvas, kWidth, kHeight, 0);
    picture.count = DrawDxf(model, canvas,
                            DrawRequest{.centre = centre, .fitWidth = fitWidth, .fitHeight = fitHeight,
                                        .origin = {kWidth / 2, kHeight / 2}, .pixWidth = kWidth,
                                        .pixHeight = kHeight, .zoom = 0.85, .culling = culling, .thinning = thinning,
                                        .method = way == Way::Plain ? DrawMethod::Plain : DrawMethod::Quick,
                                        .figureIndex = &index});
  }
  for (const TArcBlk& arc : model.EntArcAry) picture.arcEnds.push_back(arc.ed);
  return picture;
}

// Draws every view both ways from the same arcs and compares.
void ExpectSamePictures(DrawingModel& model, const WorldBox& extents, const QString& name) {
  FigureIndexCache index;
  for (const View& v : kViews) {
    for (const Culling culling : {Culling::CullToWindow, Culling::DrawAll}) {
      for (const Thinning thinning : {Thinning::Full, Thinning::EverySecond}) {
        const DynArray<TArcBlk> arcs = model.EntArcAry;
        const Picture plain = Draw(model, extents, v, culling, thinning, Way::Plain, index);
        for (const Way way : {Way::Quick, Way::TwoHalves}) {
          model.EntArcAry = arcs;
          const Picture other = Draw(model, extents, v, culling, thinning, way, index);
          const QString where = QStringLiteral("%1, zoom %2 about (%3, %4), %5, %6, %7")
                                    .arg(name)
                                    .arg(v.zoomIn)
                                    .arg(v.dx)
                                    .arg(v.dy)
                                    .arg(culling == Culling::DrawAll ? "all" : "culled")
                                    .arg(thinning == Thinning::Full ? "full" : "thinned")
                                    .arg(way == Way::Quick ? "quick" : "two halves");
          EXPECT_EQ(plain.count, other.count) << where.toStdString();
          EXPECT_EQ(plain.arcEnds, other.arcEnds) << where.toStdString();
          EXPECT_TRUE(plain.image == other.image) << where.toStdString();
        }
      }
    }
  }
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// A few thousand figures of every kind the pass draws, on layers of several
// colours (one switched off), with short and sub-pixel ones, arcs stored
// start above end, invisible and paper-space records, wide polylines (fills),
// texts and nested block references, in a 1000 x 1000 field.
std::string GeneratedDrawing() {
  std::mt19937 random(20251215);
  std::uniform_real_distribution<double> field(0, 1000);
  std::uniform_real_distribution<double> unit(0, 1);
  const char* layers[] = {"0", "A", "B", "C", "OFF"};
  const auto layer = [&] { return std::string(layers[random() % 5]); };
  DxfPairs entities;
  for (int i = 0; i < 6000; ++i) {
    const double x = field(random);
    const double y = field(random);
    const double r = unit(random);
    DxfPairs common = {{8, layer()}, {62, std::to_string(random() % 20 == 0 ? 1 + random() % 255 : 256)}};
    // Some figures dashed, dotted or dash-dotted in drawing units.
    if (i % 5 == 0) common.push_back({6, i % 3 == 0 ? "DASHED" : i % 3 == 1 ? "DOTS" : "CENTER"});
    if (i % 15 == 0) common.push_back({48, "0.2"});
    if (r < 0.5) {
      // Lengths from a hundredth of a pixel to half the field.
      const double length = std::pow(10.0, -3 + 5.7 * unit(random));
      const double angle = unit(random) * 2 * M_PI;
      entities.push_back({0, "LINE"});
      entities.insert(entities.end(), common.begin(), common.end());
      if (random() % 50 == 0) entities.push_back({60, "1"});
      if (random() % 50 == 0) entities.push_back({67, "1"});
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {11, Number(x + length * std::cos(angle))},
                                       {21, Number(y + length * std::sin(angle))}});
    } else if (r < 0.62) {
      entities.push_back({0, "CIRCLE"});
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {40, Number(std::pow(10.0, -2 + 4.5 * unit(random)))}});
    } else if (r < 0.75) {
      entities.push_back({0, "ARC"});
      entities.insert(entities.end(), common.begin(), common.end());
      const double start = unit(random) * 360;
      const double sweep = random() % 4 == 0 ? unit(random) * 1.5 : unit(random) * 359;
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {40, Number(std::pow(10.0, -2 + 4.5 * unit(random)))},
                                       {50, Number(start)}, {51, Number(std::fmod(start + sweep, 360))}});
    } else if (r < 0.85) {
      entities.push_back({0, "LWPOLYLINE"});
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{90, "4"}, {70, random() % 2 ? "1" : "0"}, {43, random() % 3 ? "0" : "2.5"}});
      double px = x;
      double py = y;
      for (int k = 0; k < 4; ++k) {
        entities.insert(entities.end(), {{10, Number(px)}, {20, Number(py)}, {42, random() % 3 ? "0" : "0.4"}});
        px += (unit(random) - 0.5) * 60;
        py += (unit(random) - 0.5) * 60;
      }
    } else if (r < 0.95) {
      entities.push_back({0, random() % 3 ? "TEXT" : "MTEXT"});
      const bool mtext = entities.back().value == "MTEXT";
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {40, Number(std::pow(10.0, -1 + 2.5 * unit(random)))},
                                       {50, Number(random() % 3 ? 0 : unit(random) * 360)},
                                       {1, mtext ? "NOTE\\PLINE " + std::to_string(i) : "TEXT " + std::to_string(i)}});
    } else {
      entities.insert(entities.end(), {{0, "INSERT"}, {8, layer()}, {2, random() % 2 ? "BOLT" : "FRAME"},
                                       {10, Number(x)}, {20, Number(y)}, {41, random() % 4 ? "1" : "-1"},
                                       {50, Number(unit(random) * 360)}});
    }
  }
  const DxfPairs blocks = {
      {0, "BLOCK"}, {8, "0"}, {2, "BOLT"}, {70, "0"}, {10, "0"}, {20, "0"},
      {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "3"},
      {0, "LINE"}, {8, "0"}, {10, "-4"}, {20, "0"}, {11, "4"}, {21, "0"},
      {0, "ENDBLK"},
      {0, "BLOCK"}, {8, "0"}, {2, "FRAME"}, {70, "0"}, {10, "0"}, {20, "0"},
      {0, "ARC"}, {8, "0"}, {10, "5"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "180"},
      {0, "INSERT"}, {8, "0"}, {2, "BOLT"}, {10, "10"}, {20, "0"},
      {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "-6"}, {40, "2.5"}, {1, "FRAME"},
      {0, "ENDBLK"}};
  const DxfPairs table = LayerTable({{"0", 7, 0}, {"A", 1, 0}, {"B", 3, 0}, {"C", 5, 0}, {"OFF", -2, 0}});
  const DxfPairs linetypes = {{0, "TABLE"}, {2, "LTYPE"},  {0, "LTYPE"}, {2, "DASHED"}, {73, "2"}, {40, "9"},
                              {49, "6"},    {49, "-3"},    {0, "LTYPE"}, {2, "DOTS"},   {73, "2"}, {40, "2"},
                              {49, "0"},    {49, "-2"},    {0, "LTYPE"}, {2, "CENTER"}, {73, "4"}, {40, "20"},
                              {49, "12"},   {49, "-3"},    {49, "2"},    {49, "-3"},    {0, "ENDTAB"}};
  return DxfFile({Section("TABLES", Concat({linetypes, table})), Section("BLOCKS", blocks),
                  Section("ENTITIES", entities)});
}

TEST(QuickPass, PaintsTheSamePixelsAsThePlainPassOnAGeneratedDrawing) {
  std::unique_ptr<ReadOutcome> read = ReadText(GeneratedDrawing());
  const WorldBox extents = PrepareModel(read->model);
  ASSERT_GT(read->model.EntLineAry.size(), 3000);
  ASSERT_GT(read->model.EntFillAry.size(), 0);
  ASSERT_TRUE(std::any_of(read->model.EntArcAry.begin(), read->model.EntArcAry.end(),
                          [](const TArcBlk& arc) { return arc.ltIndex >= 0; }));  // some dashed in drawing units
  ExpectSamePictures(read->model, extents, QStringLiteral("generated"));
}

TEST(QuickPass, PaintsTheSamePixelsAsThePlainPassOnTheCorpus) {
  const QString corpus = QStringLiteral(KORVALE_SHARED_DIR "/corpus/dxf");
  if (!QFileInfo(corpus).isDir()) GTEST_SKIP() << "corpus not here";
  QDirIterator it(corpus, {QStringLiteral("*.dxf")}, QDir::Files, QDirIterator::Subdirectories);
  int drawings = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    // The biggest drawings take long here and are covered by the benchmark check.
    if (QFileInfo(path).size() > (4 << 20)) continue;
    std::unique_ptr<ReadOutcome> read = ReadFile(path, TextEncoding::AnsiCodePage);
    const WorldBox extents = PrepareModel(read->model);
    if (extents.max.x - extents.min.x <= 0 || extents.max.y - extents.min.y <= 0) continue;
    ++drawings;
    ExpectSamePictures(read->model, extents, QFileInfo(path).fileName());
  }
  EXPECT_GT(drawings, 0);
}

// A figure added after the index was made is still drawn: an index made for
// other arrays is made anew.
TEST(QuickPass, FindsFiguresAddedAfterTheIndexWasMade) {
  std::unique_ptr<ReadOutcome> read = ReadText(DxfFile({Section(
      "ENTITIES", {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "100"}})}));
  DrawingModel& model = read->model;
  const WorldBox extents = PrepareModel(model);
  const View whole{1, 0, 0};
  FigureIndexCache index;
  Draw(model, extents, whole, Culling::CullToWindow, Thinning::Full, Way::Quick, index);
  const std::shared_ptr<const BoxIndex> made = index.indexFor(model);
  ASSERT_TRUE(made);
  TAcadLineBlk line = model.EntLineAry[0];
  line.st = {10, 90, 0};
  line.ed = {90, 10, 0};
  model.EntLineAry.append(line);
  EXPECT_EQ(Draw(model, extents, whole, Culling::CullToWindow, Thinning::Full, Way::Quick, index).count, 2);
  EXPECT_NE(index.indexFor(model), made);
}

// A kept index serves the pictures that follow until the figures are
// prepared again, even when the new figures are as many as the old: a window
// that opens a second drawing of the same size draws the second one.
TEST(QuickPass, AKeptIndexIsMadeAnewForNewlyPreparedFigures) {
  std::unique_ptr<ReadOutcome> read = ReadText(DxfFile({Section(
      "ENTITIES", {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "100"}})}));
  DrawingModel& model = read->model;
  const WorldBox extents = PrepareModel(model);
  FigureIndexCache index;
  const std::shared_ptr<const BoxIndex> first = index.indexFor(model);
  ASSERT_TRUE(first);
  EXPECT_EQ(index.indexFor(model), first);
  const View whole{1, 0, 0};
  EXPECT_EQ(Draw(model, extents, whole, Culling::CullToWindow, Thinning::Full, Way::Quick, index).count, 1);

  // The same count of lines, now far off to the right of the old one.
  std::unique_ptr<ReadOutcome> other = ReadText(DxfFile({Section(
      "ENTITIES", {{0, "LINE"}, {8, "0"}, {10, "1000"}, {20, "0"}, {11, "1100"}, {21, "100"}})}));
  model = std::move(other->model);
  const WorldBox moved = PrepareModel(model);
  EXPECT_NE(index.indexFor(model), first);
  EXPECT_EQ(Draw(model, moved, whole, Culling::CullToWindow, Thinning::Full, Way::Quick, index).count, 1);
}

// Records whose places are not finite numbers are always looked at, so the
// exact tests decide about them as before.
TEST(BoxIndex, AlwaysFindsRecordsWithoutAFiniteBox) {
  DrawingModel model;
  TAcadLineBlk line;
  line.st = {std::nanl(""), 0, 0};
  line.ed = {5, 5, 0};
  model.EntLineAry.append(line);
  line.st = {0, 0, 0};
  line.ed = {1, 1, 0};
  model.EntLineAry.append(line);
  TCircleBlk circle;
  circle.center = {1e30L, 0, 0};
  circle.hankei = std::numeric_limits<double>::infinity();
  model.EntCircleAry.append(circle);
  const std::shared_ptr<const BoxIndex> index = BoxIndex::Build(model);
  BoxIndex::Found found;
  ASSERT_TRUE(index->find({{500, 500, 0}, {600, 600, 0}}, found));
  EXPECT_TRUE(found.has(BoxIndex::Line, 0));
  EXPECT_FALSE(found.has(BoxIndex::Line, 1));
  EXPECT_TRUE(found.has(BoxIndex::Circle, 0));
  ASSERT_TRUE(index->find({{0.5, 0.5, 0}, {0.6, 0.6, 0}}, found));
  EXPECT_TRUE(found.has(BoxIndex::Line, 1));
  EXPECT_FALSE(index->find({{0, 0, 0}, {std::numeric_limits<real80>::infinity(), 1, 0}}, found));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
