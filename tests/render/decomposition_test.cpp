#include "render/decomposition.h"

#include "model/block_expansion.h"
#include "model/header_probes.h"
#include "render/geometry.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QDirIterator>
#include <cmath>
#include <vector>

namespace {

// Owns the outcome of the read; model() refers into it, so references taken from the model are
// valid only while the Prepared object lives.
struct Prepared {
  std::unique_ptr<ReadOutcome> read;
  WorldBox extents;
  DrawingModel& model() { return read->model; }
};

// The extents can be filled in only after the read, because PrepareModel works on the model that
// ReadText made and changes it.
Prepared Prepare(const DxfPairs& tables, const DxfPairs& blocks, const DxfPairs& entities) {
  Prepared p{ReadText(DxfFile({Section("TABLES", tables), Section("BLOCKS", blocks), Section("ENTITIES", entities)})), {}};
  p.extents = PrepareModel(p.read->model);
  return p;
}

// The base point is the spot in the block that lands on the insertion point, so it is subtracted
// before scaling and turning. The entities of the block go between BLOCK and ENDBLK.
DxfPairs Block(const std::string& name, double baseX, double baseY, const DxfPairs& body, const std::string& layer = "0") {
  return Concat({{{0, "BLOCK"}, {8, layer}, {2, name}, {70, "0"}, {10, std::to_string(baseX)}, {20, std::to_string(baseY)}},
                 body, {{0, "ENDBLK"}}});
}

// One scale serves both x and y; a test that needs them to differ writes its own pairs. Colour 256
// is DXF's BYLAYER. std::to_string writes six decimals, so finer values would be rounded on their
// way into the text.
DxfPairs Insert(const std::string& name, double x, double y, double scale = 1, double rotation = 0,
                const std::string& layer = "0", int colour = 256) {
  return {{0, "INSERT"}, {8, layer}, {2, name}, {62, std::to_string(colour)}, {10, std::to_string(x)}, {20, std::to_string(y)},
          {41, std::to_string(scale)}, {42, std::to_string(scale)}, {50, std::to_string(rotation)}};
}

// Narrows to double for the comparison and leaves z unchecked.
void ExpectPoint(const TAcadPoint& p, double x, double y) {
  EXPECT_NEAR(static_cast<double>(p.x), x, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.y), y, 1e-9);
}

// The four layers have different colours, so a resolved colour tells which layer it came from.
const DxfPairs kLayers = LayerTable({{"0", 7, 0}, {"A", 4, 0}, {"B", 6, 0}, {"H", 3, 0}});

TEST(BlockExpansion, PlacementScaleRotationAndOrder) {
  const DxfPairs blocks = Concat({Block("L", 10, 0, {{0, "LINE"}, {8, "H"}, {10, "10"}, {20, "0"}, {11, "20"}, {21, "0"}}),
                                  Block("C", 0, 0, {{0, "CIRCLE"}, {8, "H"}, {40, "5"}, {0, "ARC"}, {8, "H"}, {40, "1"}, {50, "0"}, {51, "90"}})});
  const DxfPairs entities = Concat({Insert("L", 100, 100, 2, 90), Insert("L", 0, 0), Insert("C", 0, 0, 1, 30),
                                    {{0, "INSERT"}, {2, "C"}, {41, "-2"}, {42, "1"}},
                                    {{0, "INSERT"}, {2, "L"}, {60, "1"}}, Insert("MISSING", 0, 0)});
  Prepared p = Prepare(kLayers, blocks, entities);
  const auto& lines = p.model().EntLineAry;
  // Three references name L, but the one with group 60 set to 1 is invisible and adds nothing. The
  // reference to MISSING adds nothing either, and no message is shown for it.
  ASSERT_EQ(lines.size(), 2);
  ExpectPoint(lines[0].st, 100, 100);
  // Less the base, the line's end is (10, 0); doubled it is (20, 0), turned by 90° it is (0, 20),
  // and the insertion point takes it to (100, 120).
  ExpectPoint(lines[0].ed, 100, 120);
  ExpectPoint(lines[1].st, 0, 0);
  ExpectPoint(lines[1].ed, 10, 0);
  EXPECT_EQ(lines[0].bname, QStringLiteral("L"));
  const auto& circles = p.model().EntCircleAry;
  ASSERT_EQ(circles.size(), 2);
  EXPECT_EQ(circles[1].hankei, 10);  // |x scale| of -2
  const auto& arcs = p.model().EntArcAry;
  ASSERT_EQ(arcs.size(), 2);
  // The reference's rotation of 30° is added to both angles, so 0° to 90° becomes 30° to 120°.
  // Equal scales keep the arc's shape.
  EXPECT_EQ(arcs[0].st, 30);
  EXPECT_EQ(arcs[0].ed, 120);
  // Expansion uses up the references and the block list, so nothing is left that could be expanded
  // a second time.
  EXPECT_TRUE(p.model().EntInsertAry.isEmpty());
  EXPECT_TRUE(p.model().BlockAry.isEmpty());
  EXPECT_TRUE(p.read->messages.shown().empty());
}

TEST(BlockExpansion, LayerAndColourThroughOneAndTwoLevels) {
  // ZERO holds a layer-0 line, a BYBLOCK one on H (which the reader already
  // gave H's colour) and a BYLAYER one on H; OUTER holds an INSERT of ZERO on
  // layer 0, so the second level takes the outer reference's layer.
  const DxfPairs blocks = Concat({Block("ZERO", 0, 0, {{0, "LINE"}, {8, "0"}, {11, "1"}, {0, "LINE"}, {8, "H"}, {62, "0"}, {11, "2"},
                                                       {0, "LINE"}, {8, "H"}, {11, "3"}}),
                                  Block("OUTER", 0, 0, Insert("ZERO", 5, 0))});
  // The references have colours 1 and 2 of their own, which must not show up in the result. The
  // layer-0 line takes the reference's layer and that layer's colour: 4 through A, 6 through B.
  // The lines on H keep layer H and colour 3 at both depths.
  Prepared p = Prepare(kLayers, blocks, Concat({Insert("ZERO", 0, 0, 1, 0, "A", 1), Insert("OUTER", 0, 0, 1, 0, "B", 2)}));
  const auto& lines = p.model().EntLineAry;
  ASSERT_EQ(lines.size(), 6);
  const struct {
    const char* layer;
    int colour;
  } expected[] = {{"A", 4}, {"H", 3}, {"H", 3}, {"B", 6}, {"H", 3}, {"H", 3}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].layer, QString::fromLatin1(expected[i].layer));
    EXPECT_EQ(lines[i].color, expected[i].colour);
  }
  ExpectPoint(lines[3].st, 5, 0);  // second level placed by OUTER
}

TEST(BlockExpansion, NestedLevels) {
  const DxfPairs blocks = Concat({Block("C", 0, 0, {{0, "CIRCLE"}, {40, "7"}}),
                                  Block("B", 0, 0, Concat({{{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}, Insert("C", 0, 0)})),
                                  Block("A", 0, 0, Insert("B", 5, 0))});
  Prepared p = Prepare(kLayers, blocks, Insert("A", 100, 0, 1, 90));
  const auto& lines = p.model().EntLineAry;
  ASSERT_EQ(lines.size(), 1);
  // B sits at (5, 0) inside A. A's turn of 90° moves that to (0, 5), and its insertion point then
  // to (100, 5). Placing before turning would give another point.
  ExpectPoint(lines[0].st, 100, 5);
  ExpectPoint(lines[0].ed, 100, 6);  // turned by 90°
  // The third level is drawn too.
  ASSERT_EQ(p.model().EntCircleAry.size(), 1);
  ExpectPoint(p.model().EntCircleAry[0].center, 100, 5);
  EXPECT_EQ(p.model().EntCircleAry[0].hankei, 7);
}

TEST(BlockExpansion, DimensionPictureIsCopiedUnplaced) {
  const DxfPairs picture = {{0, "LINE"}, {8, "A"}, {10, "1"}, {11, "2"}, {0, "LINE"}, {10, "3"}, {11, "4"},
                            {0, "SOLID"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "0"}, {23, "1"},
                            {0, "TEXT"}, {1, "12.5"}, {10, "7"}, {20, "8"}, {0, "CIRCLE"}, {40, "1"}};
  Prepared p = Prepare(kLayers, Block("*D1", 50, 50, picture),
                       {{0, "DIMENSION"}, {2, "*D1"}, {10, "0"}, {20, "0"}});
  // Two LINEs and three edges of the SOLID, whose third and fourth corners coincide and so leave
  // no edge between them. The CIRCLE in the picture is not copied.
  EXPECT_EQ(p.model().EntLineAry.size(), 5);
  ASSERT_EQ(p.model().EntTextAry.size(), 1);
  // The text stays at its own (7, 8) although the block's base is (50, 50): the base is not
  // subtracted from a dimension's picture.
  ExpectPoint(p.model().EntTextAry[0].pt10, 7, 8);
  EXPECT_TRUE(p.model().EntCircleAry.isEmpty());
  ExpectPoint(p.model().EntLineAry[4].st, 0, 1);  // the solid's third edge
  ExpectPoint(p.model().EntLineAry[4].ed, 0, 0);
}

// Fills the model by hand and calls only the expansion of entity references, so neither the reader
// nor the rest of preparation takes part.
TEST(BlockExpansion, ManyInsertsOfFewBlocksStayLinear) {
  DrawingModel model;
  for (int b = 0; b < 50; ++b) {
    TBlockBlk block;
    block.name = QStringLiteral("B%1").arg(b);
    model.BlockAry.push_back(block);
    for (int k = 0; k < 4; ++k) {
      TAcadLineBlk line;
      line.bname = block.name;
      line.ed = {1, static_cast<real80>(k), 0};
      model.BlkLineAry.push_back(line);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    TInsertBlk insert;
    insert.name = QStringLiteral("B%1").arg(i % 50);
    insert.base = {static_cast<real80>(i), 0, 0};
    model.EntInsertAry.push_back(insert);
  }
  ExpandEntityInserts(model);
  ASSERT_EQ(model.EntLineAry.size(), 80000);
  // Reference 123 names B23, and its third line ends at (1, 2). Moved by 123 in x, that is (124,
  // 2). The index holds only if the copies of a reference stay together and references keep their
  // order.
  ExpectPoint(model.EntLineAry[4 * 123 + 2].ed, 124, 2);  // same order as a scan per reference
}

// A block of N lines, a block of N references to it and N references to that
// ask for N³ lines: expansion stops at its budget, says so and keeps its work.
TEST(BlockExpansion, NestedReferencesStopAtTheBudget) {
  constexpr int kN = 60;
  DxfPairs lines;
  DxfPairs references;
  DxfPairs top;
  for (int i = 0; i < kN; ++i) {
    // Line i lies at height i, and below, the references are spread by 10 in y and by 1000 in x.
    lines = Concat({lines, {{0, "LINE"}, {10, "0"}, {20, std::to_string(i)}, {11, "1"}, {21, std::to_string(i)}}});
    references = Concat({references, Insert("L", 0, 10 * i)});
    top = Concat({top, Insert("R", 1000 * i, 0)});
  }
  const std::string file = DxfFile({Section("TABLES", kLayers),
                                    Section("BLOCKS", Concat({Block("L", 0, 0, lines), Block("R", 0, 0, references)})),
                                    Section("ENTITIES", top)});
  const struct {
    qsizetype budget;
    bool stops;
  } cases[] = {{kN * kN * kN + kN * kN, false}, {100'000, true}, {1, true}};
  // The first budget is 60³ = 216,000 lines plus 60² = 3,600 for the nested references, 219,600 in
  // all, and must just do. The other two must run out, the last one almost at once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    // Read anew for each budget, because preparation changes the model.
    auto read = ReadText(file);
    int stopped = 0;
    PrepareHooks hooks;
    hooks.expansionBudget = c.budget;
    hooks.expansionStopped = [&] { ++stopped; };
    const WorldBox extents = PrepareModel(read->model, hooks);
    // The hook reports the stop once for the whole drawing, not once for every reference left out.
    EXPECT_EQ(stopped, c.stops ? 1 : 0);
    const qsizetype made = read->model.EntLineAry.size();
    if (c.stops) {
      EXPECT_LE(made, c.budget);
    } else {
      EXPECT_EQ(made, kN * kN * kN);
    }
    // A budget of 1 may leave no line at all, and then the extents are not looked at.
    EXPECT_TRUE(made == 0 || std::isfinite(static_cast<double>(extents.max.x)));
  }
  // The default is held to a range here, not to one value.
  EXPECT_GE(ExpansionBudget::DefaultRecords(), 1'000'000);
  EXPECT_LE(ExpansionBudget::DefaultRecords(), 16'000'000);
}

// Twenty blocks, each inserting the next four times, the last holding one
// leaf: a few kilobytes that ask for 4^19 copies. Expansion stops at a budget
// that follows the drawing's own size, counting the references it walks and
// what each copy becomes, and keeps what it made.
std::string BlockName(int level) {
  std::string name = "B";  // appended: "B" + std::to_string() draws a false -Wrestrict from GCC 12
  name += std::to_string(level);
  return name;
}

// Builds the drawing text for a tree of blocks B0 to B19 with a single reference to B0 at the top,
// so the work asked for grows with depth while the text stays short.
std::string DeepTree(const DxfPairs& leaf) {
  constexpr int kDepth = 20;
  constexpr int kFan = 4;
  DxfPairs blocks;
  for (int level = 0; level < kDepth; ++level) {
    DxfPairs body;
    // The level test keeps the last block from naming a B20 that does not exist.
    for (int i = 0; level + 1 < kDepth && i < kFan; ++i) {
      body = Concat({body, Insert(BlockName(level + 1), i, level)});
    }
    // The leaf goes into every block and not just the last, so copies appear at each level that
    // expansion reaches. An empty leaf makes a tree of references alone.
    blocks = Concat({blocks, Block(BlockName(level), 0, 0, Concat({body, leaf}))});
  }
  return DxfFile({Section("TABLES", kLayers), Section("BLOCKS", blocks), Section("ENTITIES", Insert("B0", 0, 0))});
}

const DxfPairs kLineLeaf = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};
const DxfPairs kTextLeaf = {{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "HELLO"}};
const DxfPairs kEllipseLeaf = {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307"}};

// Counts the entity arrays and leaves out the block ones. It is meant for a prepared model, where
// ellipses and splines have already become lines.
qsizetype RecordsMade(const DrawingModel& m) {
  return m.EntLineAry.size() + m.EntCircleAry.size() + m.EntArcAry.size() + m.EntTextAry.size() + m.EntFillAry.size();
}

TEST(BlockExpansion, ADeepTreeStopsAtTheDrawingsOwnBudget) {
  const struct {
    const char* what;
    DxfPairs leaf;
  } cases[] = {{"lines", kLineLeaf}, {"texts", kTextLeaf}, {"nothing but references", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadText(DeepTree(c.leaf));
    // Taken before preparation, since the budget depends on the record counts that preparation
    // changes.
    const qsizetype budget = ExpansionBudget::ForDrawing(read->model);
    EXPECT_LT(budget, 2'000'000);  // a drawing of a few kilobytes
    int stopped = 0;
    PrepareHooks hooks;
    // No expansionBudget is set, so the limit being tested is the one preparation chooses for
    // itself.
    hooks.expansionStopped = [&] { ++stopped; };
    PrepareModel(read->model, hooks);
    // This holds for the tree without leaves too: walking references must use up budget even
    // though no record comes of it, or the 4^19 paths would all be followed.
    EXPECT_EQ(stopped, 1);
    const qsizetype made = RecordsMade(read->model);
    EXPECT_LE(made, budget);
    if (!c.leaf.empty()) {
      EXPECT_GT(made, 10'000);  // what was made is kept
    }
  }
}

// A copy costs what preparation makes of it: an ellipse its chords, a
// spline its segments, a text more than a line.
TEST(BlockExpansion, CopiesCostWhatTheyBecome) {
  DxfPairs spline = {{0, "SPLINE"}, {70, "8"}, {71, "1"}, {73, "200"}};
  // 200 control points at degree 1 become up to 199 segments, so roughly 500 copies already fill a
  // budget of 100,000. Charging a copy as one record would overshoot it many times.
  for (int i = 0; i < 200; ++i) spline = Concat({spline, {{10, std::to_string(i)}, {20, std::to_string(i % 7)}}});
  const struct {
    const char* what;
    DxfPairs leaf;
  } cases[] = {{"ellipses", kEllipseLeaf}, {"splines", spline}, {"lines", kLineLeaf}, {"texts", kTextLeaf}};
  constexpr qsizetype kBudget = 100'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadText(DeepTree(c.leaf));
    PrepareHooks hooks;
    hooks.expansionBudget = kBudget;
    PrepareModel(read->model, hooks);
    EXPECT_LE(RecordsMade(read->model), kBudget);
  }
  // Texts are dearer than lines: the same budget makes fewer of them.
  auto lines = ReadText(DeepTree(kLineLeaf));
  auto texts = ReadText(DeepTree(kTextLeaf));
  PrepareHooks hooks;
  hooks.expansionBudget = kBudget;
  PrepareModel(lines->model, hooks);
  PrepareModel(texts->model, hooks);
  // Both trees have the same shape and budget, so the difference comes from the price of a copy: a
  // text has to cost over four times as much as a line.
  EXPECT_LT(4 * texts->model.EntTextAry.size(), lines->model.EntLineAry.size());
}

TEST(BlockExpansion, TheBudgetFollowsTheDrawingsSize) {
  DrawingModel small;
  DrawingModel big;
  big.EntLineAry.resize(100'000);
  big.BlkLineAry.resize(100'000);
  const qsizetype most = ExpansionBudget::DefaultRecords();
  EXPECT_EQ(ExpansionBudget::ForDrawing(small), std::min<qsizetype>(1'000'000, most));
  // Entity and block records both count: 200,000 of them at 8 each add 1,600,000 to the base of
  // 1,000,000, giving 2,600,000 unless the default is lower and caps it.
  EXPECT_EQ(ExpansionBudget::ForDrawing(big), std::min<qsizetype>(1'000'000 + 8 * 200'000, most));
}

TEST(Decomposition, Polylines) {
  const DxfPairs square = {{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}};
  const DxfPairs halfCircle = {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "2"}, {20, "0"}};
  // A bulge is the tangent of a quarter of the arc's angle, so 0.004 spans under one degree, while
  // the bulge of 1 above spans 180°.
  const DxfPairs flat = {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "0.004"}, {10, "2"}, {20, "0"}};
  {
    Prepared p = Prepare(kLayers, {}, Concat({square, halfCircle, flat}));
    const auto& lines = p.model().EntLineAry;
    // Four sides of the closed square, the fourth leading back to its first vertex, and one
    // straight line in place of the flat bulge.
    ASSERT_EQ(lines.size(), 5);
    ExpectPoint(lines[3].st, 0, 1);
    ExpectPoint(lines[3].ed, 0, 0);
    ASSERT_EQ(p.model().EntArcAry.size(), 1);
    // The half circle has its centre at (1, 0). A positive bulge runs counter-clockwise, so it
    // starts at 180° on the left and ends at 0° on the right.
    EXPECT_NEAR(p.model().EntArcAry[0].st, 180, 1e-9);
    EXPECT_NEAR(p.model().EntArcAry[0].ed, 0, 1e-9);
    EXPECT_TRUE(p.model().EntLwpAry.isEmpty());
    EXPECT_TRUE(p.model().EntLwpVerAry.isEmpty());
  }
  {
    // In a block even a flat bulge stays an arc.
    Prepared p = Prepare(kLayers, Block("F", 0, 0, flat), Insert("F", 0, 0));
    EXPECT_EQ(p.model().EntArcAry.size(), 1);
    EXPECT_TRUE(p.model().EntLineAry.isEmpty());
  }
}

// Enough polylines for two threads to break them down: wide ones with
// bulges (bands), closed ones, meshes, polyfaces and invisible ones, in
// entities and in a block. Both threads' records must be those one thread
// makes, in the same order.
TEST(Decomposition, PolylinesBrokenDownByTwoThreadsAsByOne) {
  const auto number = [](double v) { return std::to_string(v); };
  DxfPairs entities;
  DxfPairs blockBody;
  for (int i = 0; i < 2500; ++i) {
    const double x = i % 50 * 7.5;
    const double y = i / 50 * 3.25;
    // Every tenth polyline goes into the block, so both explode steps have work to do.
    DxfPairs& out = i % 10 == 9 ? blockBody : entities;
    if (i % 7 == 3) {
      // Flag 17 is a mesh closed in one direction (16 + 1); 81 sets the polyface bit 64 as well.
      // Nine vertices fill the 3 by 3 grid exactly.
      DxfPairs mesh = {{0, "POLYLINE"}, {8, "A"}, {70, i % 14 == 3 ? "81" : "17"}, {71, "3"}, {72, "3"}};
      for (int k = 0; k < 9; ++k) {
        mesh.insert(mesh.end(), {{0, "VERTEX"}, {10, number(x + k % 3)}, {20, number(y + k / 3)}, {30, "0"}});
      }
      mesh.push_back({0, "SEQEND"});
      out.insert(out.end(), mesh.begin(), mesh.end());
      continue;
    }
    if (i % 11 == 5) {
      const DxfPairs face = {{0, "POLYLINE"}, {70, "64"}, {0, "VERTEX"}, {10, number(x)}, {20, number(y)},
                             {0, "VERTEX"}, {10, number(x + 1)}, {20, number(y)}, {0, "SEQEND"}};
      out.insert(out.end(), face.begin(), face.end());
      continue;
    }
    out.insert(out.end(), {{0, "LWPOLYLINE"}, {8, i % 3 == 0 ? "A" : "0"}, {70, std::to_string(i % 2)}});
    if (i % 13 == 0) out.push_back({60, "1"});
    // Group 43 is a constant width. Every third number goes without one, so plain outlines are
    // mixed with bands.
    if (i % 3 != 2) out.push_back({43, number(0.05 * (1 + i % 4))});
    for (int k = 0; k < 12; ++k) {
      out.insert(out.end(), {{10, number(x + k * 0.5)}, {20, number(y + (k % 2) * 0.75)}});
      // The bulge follows the coordinates because it belongs to the vertex just written. It takes
      // the values -0.498, -0.198, 0.102, 0.402 and 0.702, so arcs bend both ways.
      if ((i + k) % 4 == 1) out.push_back({42, number(0.002 + (k % 5) * 0.3 - 0.5)});
    }
  }
  const auto file = DxfFile({Section("TABLES", kLayers), Section("BLOCKS", Block("B", 0, 0, blockBody)),
                             Section("ENTITIES", entities)});
  const std::unique_ptr<ReadOutcome> one = ReadText(file);
  const std::unique_ptr<ReadOutcome> two = ReadText(file);
  // Keeps the drawing large: with few vertices AsItPays could settle for one thread, and the
  // comparison would show nothing.
  ASSERT_GE(one->model.EntLwpVerAry.size(), 20000);
  // The steps are called directly, in the same order for both models, so that expansion of
  // references has no part in the comparison.
  ExplodeBlockPolylines(one->model, PolylineThreads::One);
  ExplodePolylines(one->model, PolylineThreads::One);
  ExplodeBlockPolylines(two->model, PolylineThreads::AsItPays);
  ExplodePolylines(two->model, PolylineThreads::AsItPays);
  for (DrawingModel* m : {&one->model, &two->model}) {
    EXPECT_TRUE(m->EntLwpAry.isEmpty());
    EXPECT_TRUE(m->EntLwpVerAry.isEmpty());
  }
  // Compares with == and no tolerance, since dividing the work must not change a single bit of the
  // coordinates. A failed ASSERT_EQ leaves only this lambda; it guards the indexing, and the other
  // arrays are still compared.
  const auto sameLines = [](const DynArray<TAcadLineBlk>& a, const DynArray<TAcadLineBlk>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(a[i].st == b[i].st && a[i].ed == b[i].ed && a[i].layer == b[i].layer && a[i].bname == b[i].bname &&
                  a[i].ltype == b[i].ltype && a[i].color == b[i].color && a[i].code210 == b[i].code210)
          << "line " << i;
    }
  };
  const auto sameArcs = [](const DynArray<TArcBlk>& a, const DynArray<TArcBlk>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(a[i].center == b[i].center && a[i].hankei == b[i].hankei && a[i].st == b[i].st &&
                  a[i].ed == b[i].ed && a[i].layer == b[i].layer)
          << "arc " << i;
    }
  };
  const auto sameFills = [](const DynArray<TFillBlk>& a, const DynArray<TFillBlk>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(a[i].rings == b[i].rings && a[i].winding == b[i].winding &&
                  a[i].minimumWidth == b[i].minimumWidth && a[i].layer == b[i].layer)
          << "fill " << i;
    }
  };
  // Without these two checks, empty arrays on both sides would pass as equal.
  EXPECT_GT(two->model.EntFillAry.size(), 500);
  EXPECT_GT(two->model.EntArcAry.size(), 500);
  sameLines(one->model.EntLineAry, two->model.EntLineAry);
  sameArcs(one->model.EntArcAry, two->model.EntArcAry);
  sameFills(one->model.EntFillAry, two->model.EntFillAry);
  sameLines(one->model.BlkLineAry, two->model.BlkLineAry);
  sameArcs(one->model.BlkArcAry, two->model.BlkArcAry);
  sameFills(one->model.BlkFillAry, two->model.BlkFillAry);
}

TEST(Decomposition, MeshesNeverReadPastTheirVertices) {
  // M x N = 100 but only 5 vertices.
  DxfPairs mesh = {{0, "POLYLINE"}, {70, "17"}, {71, "10"}, {72, "10"}};
  for (int i = 0; i < 5; ++i) {
    mesh.insert(mesh.end(), {{0, "VERTEX"}, {10, std::to_string(i)}, {20, "0"}, {30, "0"}});
  }
  mesh.push_back({0, "SEQEND"});
  DxfPairs huge = {{0, "POLYLINE"}, {70, "16"}, {71, "32767"}, {72, "-32768"}, {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}};
  Prepared p = Prepare(kLayers, {}, Concat({mesh, huge}));
  EXPECT_EQ(p.model().EntLineAry.size(), 4);  // the one row there is: its four edges along N
}

TEST(Decomposition, EllipsesArcsAndCirclesOffThePlane) {
  const DxfPairs entities = {
      {0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"},
      {0, "ELLIPSE"}, {8, "H"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {41, "5.5"}, {42, "0.5"},
      {0, "CIRCLE"}, {10, "10"}, {20, "0"}, {40, "1"}, {230, "-1"},
      {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}};
  Prepared p = Prepare(kLayers, {}, entities);
  const auto& lines = p.model().EntLineAry;
  int full = 0;
  int partial = 0;
  int chords = 0;
  bool passesZero = false;
  for (const TAcadLineBlk& line : lines) {
    if (line.layer == QStringLiteral("H")) {
      ++partial;
      passesZero = passesZero || line.st.x > 1.99L;  // near parameter 0, the +x vertex
    } else if (line.code210.z < 0) {
      ++chords;
    } else {
      ++full;
    }
  }
  EXPECT_EQ(full, 36);
  EXPECT_EQ(chords, 0);  // the circle facing down stays a circle, turned over to -10
  EXPECT_GT(partial, 0);
  EXPECT_TRUE(passesZero);
  EXPECT_EQ(p.model().EntCircleAry[0].code67, 0);
  ExpectPoint(p.model().EntCircleAry[0].center, -10, 0);
  EXPECT_EQ(p.model().EntArcAry.size(), 1);  // the flat arc stays a true arc
  EXPECT_EQ(p.model().EntArcAry[0].code67, 0);
  EXPECT_NEAR(static_cast<double>(p.extents.min.x), -11, 1e-9);  // nothing is left at +10
  EXPECT_LT(p.extents.max.x, 2.5L);
}

// Seen from above, a curve whose plane faces straight down is a true curve,
// mirrored; on a tilted plane it becomes chords as fine as a view of the
// whole drawing needs (here 4096 units across: a unit of deviation at most),
// never coarser than 10 degrees.
TEST(Decomposition, CurvesOffThePlaneFollowTheirSize) {
  const DxfPairs span = {{0, "LINE"}, {10, "-2048"}, {20, "0"}, {11, "2048"}, {21, "0"}};
  const struct {
    const char* what;
    DxfPairs curve;
    int chords;
  } cases[] = {
      {"arc facing down", {{0, "ARC"}, {10, "10"}, {20, "5"}, {40, "1000"}, {50, "0"}, {51, "90"}, {230, "-1"}}, 0},
      {"circle facing down", {{0, "CIRCLE"}, {10, "10"}, {20, "5"}, {40, "1000"}, {230, "-1"}}, 0},
      {"large tilted circle", {{0, "CIRCLE"}, {40, "1000"}, {220, "1"}, {230, "1"}}, 71},  // 2 acos(1 - 1/1000) = 5.1°
      {"small tilted circle", {{0, "CIRCLE"}, {40, "10"}, {220, "1"}, {230, "1"}}, 36},    // 10°
      // The drawing is then the circle: 2 acos(1 - 1/2048) = 3.58°.
      {"huge tilted circle", {{0, "CIRCLE"}, {40, "1e7"}, {220, "1"}, {230, "1"}}, 101},
      {"large tilted quarter", {{0, "ARC"}, {40, "1000"}, {50, "0"}, {51, "90"}, {220, "1"}, {230, "1"}}, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(kLayers, {}, Concat({span, c.curve}));
    const auto& lines = p.model().EntLineAry;
    ASSERT_EQ(lines.size(), 1 + c.chords);
    for (qsizetype i = 2; i < lines.size(); ++i) {
      ExpectPoint(lines[i].st, static_cast<double>(lines[i - 1].ed.x), static_cast<double>(lines[i - 1].ed.y));
    }
    if (c.chords > 0) continue;
    if (!p.model().EntArcAry.isEmpty()) {
      const TArcBlk& arc = p.model().EntArcAry[0];
      ExpectPoint(arc.center, -10, 5);
      EXPECT_NEAR(arc.st, 90, 1e-9);  // 0° to 90° of the plane is 90° to 180° of the world
      EXPECT_NEAR(arc.ed, 180, 1e-9);
      EXPECT_EQ(arc.code67, 0);
      EXPECT_FALSE(IsExtruded(arc.code210));
    } else {
      ASSERT_EQ(p.model().EntCircleAry.size(), 1);
      ExpectPoint(p.model().EntCircleAry[0].center, -10, 5);
      EXPECT_FALSE(IsExtruded(p.model().EntCircleAry[0].code210));
    }
  }
}

TEST(Decomposition, TextsUnderAFlippedExtrusion) {
  // Seen from above, a TEXT written on the plane's back runs at 180° − r from
  // its mirrored insertion point; an MTEXT already holds world values.
  const struct {
    const char* what;
    DxfPairs entity;
    TAcadPoint at;
    double degrees;
    TAcadPoint direction;
  } cases[] = {
      {"TEXT at 30°", {{0, "TEXT"}, {1, "A"}, {10, "10"}, {20, "5"}, {40, "1"}, {50, "30"}, {230, "-1"}}, {-10, 5, 0}, 150, {}},
      {"TEXT at 0°", {{0, "TEXT"}, {1, "A"}, {10, "10"}, {20, "5"}, {40, "1"}, {230, "-1"}}, {-10, 5, 0}, 180, {}},
      {"TEXT at 90°", {{0, "TEXT"}, {1, "A"}, {10, "10"}, {20, "5"}, {40, "1"}, {50, "90"}, {230, "-1"}}, {-10, 5, 0}, 90, {}},
      {"TEXT at 200°", {{0, "TEXT"}, {1, "A"}, {10, "10"}, {20, "5"}, {40, "1"}, {50, "200"}, {230, "-1"}}, {-10, 5, 0}, 340, {}},
      {"MTEXT with a direction",
       {{0, "MTEXT"}, {1, "A"}, {10, "10"}, {20, "5"}, {40, "1"}, {11, "1"}, {21, "0"}, {230, "-1"}}, {10, 5, 0}, 0, {1, 0, 0}},
      {"MTEXT with a rotation", {{0, "MTEXT"}, {1, "A"}, {10, "10"}, {20, "5"}, {40, "1"}, {50, "30"}, {230, "-1"}}, {10, 5, 0}, 30, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(kLayers, {}, c.entity);
    ASSERT_EQ(p.model().EntTextAry.size(), 1);
    const TTextBlk& text = p.model().EntTextAry[0];
    ExpectPoint(text.pt10, c.at.x, c.at.y);
    // For 200° the rule gives 180 - 200 = -20, which is kept as 340.
    EXPECT_NEAR(text.code50, c.degrees, 1e-9);
    // Only an MTEXT has a direction to check. The one given by rotation expects (0, 0), so its
    // angle must not be turned into a direction vector.
    if (text.mtflag) ExpectPoint(text.pt11, c.direction.x, c.direction.y);
  }
}

TEST(Decomposition, FacesLeadersSolidsSplines) {
  const DxfPairs entities = {
      {0, "3DFACE"}, {10, "0"}, {11, "1"}, {12, "1"}, {22, "1"}, {13, "0"}, {23, "1"},
      {0, "LEADER"}, {76, "3"}, {41, "5"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"}, {20, "1"}, {30, "0"},
      {0, "SOLID"}, {10, "0"}, {11, "4"}, {12, "0"}, {22, "4"}, {13, "4"}, {23, "4"},
      {0, "SPLINE"}, {70, "8"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"},
      {0, "SPLINE"}, {70, "0"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}};  // not planar: drawn all the same
  Prepared p = Prepare(kLayers, {}, entities);
  const auto& lines = p.model().EntLineAry;
  ASSERT_EQ(lines.size(), 4 + 3 + 2 + 1);
  ExpectPoint(lines[6].st, 2, 1);  // the leader's annotation stroke, 5 to the right
  ExpectPoint(lines[6].ed, 7, 1);
  // The solid is filled, its corners taken 1-2-4-3.
  ASSERT_EQ(p.model().EntFillAry.size(), 1);
  const auto& ring = p.model().EntFillAry[0].rings.at(0);
  ASSERT_EQ(ring.size(), 4);
  ExpectPoint(ring[0], 0, 0);
  ExpectPoint(ring[1], 4, 0);
  ExpectPoint(ring[2], 4, 4);
  ExpectPoint(ring[3], 0, 4);
}

// Edges flagged invisible (group 70) are not drawn: bit 1 hides the first
// edge, 2 the second, 4 the third, 8 the one back to the first corner.
TEST(Decomposition, FaceEdgesFlaggedInvisibleAreNotDrawn) {
  const DxfPairs square = {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {13, "0"}, {23, "1"}};
  const DxfPairs triangle = {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}};
  const struct {
    const char* what;
    const DxfPairs& corners;
    const char* flags;
    std::vector<std::pair<TAcadPoint, TAcadPoint>> edges;
  } cases[] = {
      {"all shown", square, "0", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}}},
      {"first hidden", square, "1", {{{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}}},
      {"second and fourth hidden", square, "10", {{{0, 0}, {1, 0}}, {{1, 1}, {0, 1}}}},
      {"third hidden", square, "4", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{0, 1}, {0, 0}}}},
      {"all hidden", square, "15", {}},
      {"a triangle's closing side hidden", triangle, "8", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p = Prepare(kLayers, {}, Concat({{{0, "3DFACE"}, {70, c.flags}}, c.corners}));
    const auto& lines = p.model().EntLineAry;
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.edges.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      ExpectPoint(lines[i].st, static_cast<double>(c.edges[i].first.x), static_cast<double>(c.edges[i].first.y));
      ExpectPoint(lines[i].ed, static_cast<double>(c.edges[i].second.x), static_cast<double>(c.edges[i].second.y));
    }
  }
}

// A spline given by fit points only (LibreDWG writes newer DWGs' splines so)
// is a curve through them, cut as finely as its size asks; control points
// without a degree stay their polygon.
TEST(Decomposition, ASplineOfFitPointsOnlyIsDrawnThroughThem) {
  const DxfPairs entities = {
      {0, "SPLINE"}, {8, "A"}, {70, "8"}, {71, "3"}, {74, "3"}, {11, "0"}, {21, "0"}, {11, "10"}, {21, "10"},
      {11, "20"}, {21, "0"},
      {0, "SPLINE"}, {8, "B"}, {70, "0"}, {74, "2"}, {11, "0"}, {21, "0"}, {11, "5"}, {21, "5"},  // not planar: drawn too
      {0, "SPLINE"}, {70, "8"}, {74, "1"}, {11, "0"}, {21, "0"},                                   // one point: nothing
      {0, "SPLINE"}, {8, "H"}, {70, "8"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {11, "7"}, {21, "7"}, {11, "8"},
      {21, "8"}};
  Prepared p = Prepare(kLayers, {}, entities);
  QHash<QString, QList<TAcadLineBlk>> byLayer;
  for (const TAcadLineBlk& line : p.model().EntLineAry) byLayer[line.layer].push_back(line);
  EXPECT_EQ(byLayer.size(), 3);
  const QList<TAcadLineBlk>& arch = byLayer.value("A");
  ASSERT_GE(arch.size(), 16);
  EXPECT_LE(arch.size(), 2 * 256);
  ExpectPoint(arch.first().st, 0, 0);
  ExpectPoint(arch.last().ed, 20, 0);
  bool throughTop = false;
  const TAcadLineBlk* nearFive = &arch.first();
  for (qsizetype i = 0; i < arch.size(); ++i) {
    const TAcadLineBlk& line = arch[i];
    if (i > 0) ExpectPoint(line.st, static_cast<double>(arch[i - 1].ed.x), static_cast<double>(arch[i - 1].ed.y));
    // A smooth arch between the ends, never below them nor far above the top.
    EXPECT_GE(line.ed.y, -1e-9) << i;
    EXPECT_LE(line.ed.y, 11) << i;
    throughTop = throughTop || std::hypot(static_cast<double>(line.ed.x) - 10, static_cast<double>(line.ed.y) - 10) < 1e-9;
    if (std::fabs(line.ed.x - 5) < std::fabs(nearFive->ed.x - 5)) nearFive = &line;
  }
  EXPECT_TRUE(throughTop);
  EXPECT_GT(nearFive->ed.y, 6);  // bent, not the straight chord from 0,0 to 10,10 at x = 5
  // Fine enough to stay round when zoomed in: no corner of more than 2°.
  for (qsizetype i = 1; i < arch.size(); ++i) {
    const auto heading = [](const TAcadLineBlk& l) {
      return std::atan2(static_cast<double>(l.ed.y - l.st.y), static_cast<double>(l.ed.x - l.st.x));
    };
    EXPECT_LT(std::fabs(heading(arch[i]) - heading(arch[i - 1])) * 180 / M_PI, 2) << i;
  }
  const QList<TAcadLineBlk>& run = byLayer.value("B");  // the straight run through two points
  ASSERT_FALSE(run.isEmpty());
  ExpectPoint(run.first().st, 0, 0);
  ExpectPoint(run.last().ed, 5, 5);
  for (const TAcadLineBlk& line : run) EXPECT_NEAR(static_cast<double>(line.ed.y), static_cast<double>(line.ed.x), 1e-9);
  const QList<TAcadLineBlk>& polygon = byLayer.value("H");  // the control polygon
  ASSERT_EQ(polygon.size(), 1);
  ExpectPoint(polygon[0].st, 0, 0);
  ExpectPoint(polygon[0].ed, 1, 1);
}

TEST(Decomposition, DegenerateGeometryGivesResultsOrNothing) {
  const DxfPairs entities = {
      {0, "LINE"}, {10, "1"}, {11, "1"},                               // zero length
      {0, "CIRCLE"}, {40, "0"},                                         // zero radius
      {0, "CIRCLE"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "0"},     // zero extrusion
      {0, "ARC"}, {40, "1"}, {50, "-1e300"}, {51, "1e300"}, {230, "-1"},  // absurd angles
      {0, "ELLIPSE"}, {11, "1"}, {40, "0"}, {41, "0"}, {42, "3"},       // axis ratio 0
      {0, "ELLIPSE"}, {11, "0"}, {40, "1"}, {41, "0"}, {42, "3"},       // no major axis
      {0, "ELLIPSE"}, {11, "1"}, {40, "1"}, {41, "0"}, {42, "1e300"},   // absurd parameter
      {0, "LWPOLYLINE"}, {10, "1e300"}, {20, "-1e300"}, {42, "1"}, {10, "-1e300"}, {20, "1e300"},
      {0, "LWPOLYLINE"}, {10, "5"}, {20, "5"}, {42, "1"}, {10, "5"}, {20, "5"},  // bulge on a zero-length segment
      {0, "LINE"}, {10, "1e300"}, {11, "-1e300"}};
  Prepared p = Prepare(kLayers, {}, entities);
  // Most of these entities may vanish. It is enough that preparation gets through them and that
  // some lines remain.
  EXPECT_FALSE(p.model().EntLineAry.isEmpty());
  // The huge line spans ±1e300; the bulge arc between the huge points is a
  // half circle of radius √2·1e300 about the origin that passes 0° and 90°.
  EXPECT_DOUBLE_EQ(static_cast<double>(p.extents.min.x / 1e300L), -1.0);
  // The arc runs from -45° to 135° and so misses 180° and 270°; the minimum comes from the end
  // points. Dividing by 1e300 before narrowing keeps the numbers near 1, where the comparison is
  // meaningful.
  EXPECT_DOUBLE_EQ(static_cast<double>(p.extents.min.y / 1e300L), -1.0);
  EXPECT_NEAR(static_cast<double>(p.extents.max.x / 1e300L), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(static_cast<double>(p.extents.max.y / 1e300L), std::sqrt(2.0), 1e-12);
}

TEST(Decomposition, EveryCorpusDrawingPrepares) {
  const QString corpus = QStringLiteral(KORVALE_SHARED_DIR "/corpus/dxf");
  // The drawings are optional: without the directory the test is skipped, not failed.
  if (!QDir(corpus).exists()) GTEST_SKIP();
  QDirIterator it(corpus, {QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files, QDirIterator::Subdirectories);
  int prepared = 0;
  while (it.hasNext()) {
    const QString file = it.next();
    SCOPED_TRACE(file.toStdString());
    QString signature;
    QString version;
    ASSERT_TRUE(ReadSignature(file, signature));
    // Binary drawings are passed over and do not count as prepared.
    if (IsBinaryDrawingSignature(signature)) continue;
    ASSERT_TRUE(ProbeAcadVer(file, version));
    // The version has to be probed first, because it decides the encoding in which the file's text
    // is read.
    auto read = ReadFile(file, EncodingForVersion(version));
    const WorldBox extents = PrepareModel(read->model);
    for (const real80 v : {extents.min.x, extents.min.y, extents.max.x, extents.max.y}) {
      EXPECT_TRUE(std::isfinite(static_cast<double>(v)));
    }
    EXPECT_LE(extents.min.x, extents.max.x);
    for (const TAcadLineBlk& line : read->model.EntLineAry) {
      // A failed ASSERT ends the whole test, so the first bad line also stops the walk through the
      // remaining drawings.
      ASSERT_TRUE(std::isfinite(static_cast<double>(line.st.x)) && std::isfinite(static_cast<double>(line.ed.y)));
    }
    ++prepared;
  }
  // Guards against a directory that exists but holds few readable drawings, which would otherwise
  // pass with hardly anything checked.
  EXPECT_GT(prepared, 50);
}

// What preparation breaks down into lines and arcs leaves no buffer behind:
// for a big drawing the polylines, their vertices and the inserts held tens
// of megabytes after they were emptied.
TEST(Preparation, TheRecordsItBreaksDownGiveTheirMemoryBack) {
  const DxfPairs polyline = {{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "0"}, {10, "0"}, {20, "0"},
                             {42, "0.5"},       {10, "1"}, {20, "0"},  {10, "1"},  {20, "1"}};
  Prepared p = Prepare({}, Block("B", 0, 0, {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "2"}}),
                       Concat({polyline, Insert("B", 5, 5)}));
  const DrawingModel& m = p.model();
  EXPECT_GE(m.EntLineAry.size(), 2);  // the polyline's straight piece and the block's line
  EXPECT_EQ(m.EntArcAry.size(), 1);   // the polyline's bulge
  EXPECT_EQ(m.EntLwpAry.capacity(), 0);
  EXPECT_EQ(m.EntLwpVerAry.capacity(), 0);
  EXPECT_EQ(m.EntInsertAry.capacity(), 0);
  EXPECT_EQ(m.BlockAry.capacity(), 0);
}

}  // namespace
