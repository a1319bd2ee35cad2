// Meshes, pictures of dimensions in blocks and of tables, MLINEs and
// MULTILEADERs, read from small files and broken down.
#include "render/decompose_kinds.h"

#include "render/decomposition.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::unique_ptr<ReadOutcome> Prepared(std::initializer_list<DxfPairs> sections) {
  std::unique_ptr<ReadOutcome> read = ReadText(DxfFile(sections));
  PrepareModel(read->model);
  return read;
}

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

// The lines drawn, as rounded end points in a stable order.
std::vector<Segment> Segments(const DrawingModel& m) {
  std::vector<Segment> out;
  const auto r = [](real80 v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
  for (const TAcadLineBlk& line : m.EntLineAry) {
    if (line.code67 < 0) continue;
    std::pair<double, double> a{r(line.st.x), r(line.st.y)};
    std::pair<double, double> b{r(line.ed.x), r(line.ed.y)};
    if (b < a) std::swap(a, b);
    out.push_back({a, b});
  }
  std::sort(out.begin(), out.end());
  return out;
}

Segment Seg(double x1, double y1, double x2, double y2) {
  std::pair<double, double> a{x1, y1};
  std::pair<double, double> b{x2, y2};
  if (b < a) std::swap(a, b);
  return {a, b};
}

DxfPairs Vertex(double x, double y, int flags) {
  return {{0, "VERTEX"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0"}, {70, std::to_string(flags)}};
}

DxfPairs FaceRecord(std::vector<int> corners) {
  DxfPairs p{{0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}};
  for (std::size_t i = 0; i < corners.size(); ++i) p.push_back({71 + static_cast<int>(i), std::to_string(corners[i])});
  return p;
}

// A square of four corners with a triangle on top: faces 1-2-3-4 (the edge
// from 3 hidden) and 4-3-5, sharing the edge 3-4.
const DxfPairs kPolyface = Concat({{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "5"}, {72, "2"}},
                                   Vertex(0, 0, 192), Vertex(10, 0, 192), Vertex(10, 10, 192), Vertex(0, 10, 192),
                                   Vertex(5, 15, 192), FaceRecord({1, 2, -3, 4}), FaceRecord({4, 3, 5}),
                                   {{0, "SEQEND"}}});

TEST(MeshEdges, PolyfacesShowTheirVisibleEdgesOnce) {
  const std::vector<Segment> square{Seg(0, 0, 10, 0), Seg(10, 0, 10, 10), Seg(0, 10, 0, 0)};
  const std::vector<Segment> roof{Seg(0, 10, 10, 10), Seg(10, 10, 5, 15), Seg(5, 15, 0, 10)};
  std::vector<Segment> all = square;
  all.insert(all.end(), roof.begin(), roof.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(Segments(Prepared({Section("ENTITIES", kPolyface)})->model), all);
  // Inside a block, placed by its reference.
  const auto placed = Prepared({Section("BLOCKS", Concat({{{0, "BLOCK"}, {2, "PF"}, {10, "0"}, {20, "0"}}, kPolyface,
                                                          {{0, "ENDBLK"}}})),
                                Section("ENTITIES", {{0, "INSERT"}, {2, "PF"}, {10, "100"}, {20, "0"}})});
  std::vector<Segment> moved = all;
  for (Segment& s : moved) s = Seg(s.first.first + 100, s.first.second, s.second.first + 100, s.second.second);
  EXPECT_EQ(Segments(placed->model), moved);
}

TEST(MeshEdges, PolygonMeshesRunBothWaysAndMeshesShowTheirFaces) {
  // A 2×3 mesh: rows along N, columns along M; flag 32 closes each row.
  DxfPairs mesh{{0, "POLYLINE"}, {66, "1"}, {70, "48"}, {71, "2"}, {72, "3"}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) mesh = Concat({mesh, Vertex(j * 10, i * 10, 64)});
  }
  mesh.push_back({0, "SEQEND"});
  const std::vector<Segment> grid = Segments(Prepared({Section("ENTITIES", mesh)})->model);
  std::vector<Segment> expected{Seg(0, 0, 10, 0),   Seg(10, 0, 20, 0),   Seg(20, 0, 0, 0),   Seg(0, 10, 10, 10),
                                Seg(10, 10, 20, 10), Seg(20, 10, 0, 10), Seg(0, 0, 0, 10),   Seg(10, 0, 10, 10),
                                Seg(20, 0, 20, 10)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(grid, expected);

  // MESH: vertices, then the face list (93) as counts and corners from 0,
  // then edges (94) that are no faces.
  const DxfPairs subd{{0, "MESH"},  {8, "0"},   {92, "4"},  {10, "0"},  {20, "0"},  {30, "0"}, {10, "4"}, {20, "0"},
                      {30, "0"},    {10, "4"},  {20, "4"},  {30, "0"},  {10, "0"},  {20, "4"}, {30, "0"}, {93, "5"},
                      {90, "4"},    {90, "0"},  {90, "1"},  {90, "2"},  {90, "3"},  {94, "1"}, {90, "0"}, {90, "2"}};
  std::vector<Segment> square{Seg(0, 0, 4, 0), Seg(4, 0, 4, 4), Seg(4, 4, 0, 4), Seg(0, 4, 0, 0)};
  std::sort(square.begin(), square.end());
  EXPECT_EQ(Segments(Prepared({Section("ENTITIES", subd)})->model), square);
}

// A picture block holding one line, as dimensions and tables have them.
DxfPairs Picture(const std::string& name, double x1, double x2) {
  return {{0, "BLOCK"}, {2, name},  {70, "1"}, {10, "0"}, {20, "0"}, {0, "LINE"}, {8, "0"},
          {10, std::to_string(x1)}, {20, "0"}, {11, std::to_string(x2)}, {21, "0"}, {0, "ENDBLK"}};
}

TEST(PictureBlocks, DimensionsInBlocksArcDimensionsAndTablesAreDrawnThroughTheirPictures) {
  const DxfPairs holder{{0, "BLOCK"},     {2, "HOLDER"}, {10, "0"}, {20, "0"}, {0, "DIMENSION"}, {8, "0"},
                        {2, "*D1"},       {10, "7"},     {20, "7"}, {70, "32"}, {0, "ENDBLK"}};
  const auto read = Prepared({Section("BLOCKS", Concat({Picture("*D1", 0, 1), holder, Picture("*D2", 50, 51),
                                                        Picture("*T1", 0, 5)})),
                              Section("ENTITIES", {{0, "INSERT"},  {2, "HOLDER"}, {10, "10"}, {20, "0"},
                                                   {0, "ARC_DIMENSION"}, {2, "*D2"}, {10, "3"}, {20, "3"},
                                                   {0, "ACAD_TABLE"},    {100, "AcDbBlockReference"},
                                                   {2, "*T1"},           {10, "100"}, {20, "50"}, {30, "0"},
                                                   {100, "AcDbTable"},   {11, "1"},   {21, "0"},  {2, "a cell"},
                                                   {10, "9"},            {20, "9"},   {30, "0"}})});
  // The dimension moves with its block (and is not drawn where it stands
  // as well), the arc dimension's picture stays, the table's goes to its
  // insertion point.
  const std::vector<Segment> expected{Seg(10, 0, 11, 0), Seg(50, 0, 51, 0), Seg(100, 50, 105, 50)};
  EXPECT_EQ(Segments(read->model), expected);
}

const DxfPairs kStyles = Section("OBJECTS", {{0, "DICTIONARY"}, {5, "C"},     {3, "Standard"}, {350, "18"},
                                             {0, "MLINESTYLE"}, {5, "18"},    {2, "PAIR"},     {70, "272"},
                                             {62, "256"},       {71, "2"},    {49, "0.5"},     {62, "1"},
                                             {6, "BYLAYER"},    {49, "-0.5"}, {62, "3"},       {6, "BYLAYER"}});

TEST(Mlines, EachElementRunsAlongTheSegmentsInItsStylesColour) {
  // Two vertices with their miters; the first parameter of each element is
  // its distance along the miter (the file's, 1 and -1 at scale 2).
  const DxfPairs withParams{{0, "MLINE"}, {8, "0"}, {2, "PAIR"}, {340, "18"}, {40, "2"}, {70, "1"}, {71, "1"},
                            {72, "2"},    {73, "2"}, {10, "0"},   {20, "0"},    {30, "0"},
                            {11, "0"},    {21, "0"}, {31, "0"},   {12, "1"},    {22, "0"}, {32, "0"}, {13, "0"},
                            {23, "1"},    {33, "0"}, {74, "2"},   {41, "1"},    {41, "0"}, {75, "0"}, {74, "2"},
                            {41, "-1"},   {41, "0"}, {75, "0"},   {11, "10"},   {21, "0"}, {31, "0"}, {12, "1"},
                            {22, "0"},    {32, "0"}, {13, "0"},   {23, "1"},    {33, "0"}, {74, "1"}, {41, "1"},
                            {75, "0"},    {74, "1"}, {41, "-1"},  {75, "0"}};
  const auto read = Prepared({Section("ENTITIES", withParams), kStyles});
  // The two elements, and the square caps at both ends (flags 16 and 256).
  const std::vector<Segment> expected{Seg(0, -1, 0, 1), Seg(0, -1, 10, -1), Seg(0, 1, 10, 1), Seg(10, -1, 10, 1)};
  EXPECT_EQ(Segments(read->model), expected);
  const DynArray<TAcadLineBlk>& lines = read->model.EntLineAry;
  const auto colourAt = [&lines](double y) {
    for (const TAcadLineBlk& line : lines) {
      if (std::fabs(static_cast<double>(line.st.y) - y) < 1e-9 && std::fabs(static_cast<double>(line.ed.y) - y) < 1e-9) {
        return static_cast<int>(line.color);
      }
    }
    return -1;
  };
  EXPECT_EQ(colourAt(1), 1);
  EXPECT_EQ(colourAt(-1), 3);

  // Without parameters the style's offsets, scaled and justified (2: the
  // lowest element on the vertices), place the elements.
  const DxfPairs fromStyle{{0, "MLINE"}, {2, "PAIR"}, {40, "2"},  {70, "2"},  {11, "0"},  {21, "0"}, {12, "1"},
                           {22, "0"},    {13, "0"},   {23, "1"},  {11, "10"}, {21, "0"},  {12, "1"}, {22, "0"},
                           {13, "0"},    {23, "1"}};
  const std::vector<Segment> shifted = Segments(Prepared({Section("ENTITIES", fromStyle), kStyles})->model);
  ASSERT_EQ(shifted.size(), 4u);
  EXPECT_EQ(shifted[1], Seg(0, 0, 10, 0));
  EXPECT_EQ(shifted[2], Seg(0, 2, 10, 2));
}

// The pieces of the kinds broken down here keep their source's true colour
// (group 420) and linetype scale (group 48), as every other kind's pieces do.
TEST(KindLooks, PiecesKeepTheirSourcesTrueColourAndLinetypeScale) {
  const DxfPairs mline{{0, "MLINE"}, {8, "0"}, {2, "PAIR"}, {420, "1122867"}, {48, "2.5"}, {40, "2"}, {70, "2"},
                       {11, "0"},    {21, "0"}, {12, "1"},    {22, "0"},        {13, "0"},   {23, "1"},
                       {11, "10"},   {21, "0"}, {12, "1"},    {22, "0"},        {13, "0"},   {23, "1"}};
  const DxfPairs xline{{0, "XLINE"}, {8, "0"}, {420, "1122867"}, {48, "2.5"}, {10, "5"}, {20, "2"}, {11, "1"}, {21, "0"}};
  for (const DxfPairs* entities : {&mline, &xline}) {
    const auto read = Prepared({Section("ENTITIES", *entities), kStyles});
    const DynArray<TAcadLineBlk>& lines = read->model.EntLineAry;
    ASSERT_FALSE(lines.isEmpty());
    for (const TAcadLineBlk& line : lines) {
      EXPECT_EQ(line.trueColor, 0x112233);
      EXPECT_FLOAT_EQ(line.ltScale, 2.5f);
    }
  }
}

DxfPairs Multileader(const DxfPairs& content) {
  return Concat({{{0, "MULTILEADER"}, {8, "0"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"},
                  {10, "20"},        {20, "10"}, {30, "0"}, {41, "2"},   {140, "1.5"}},
                 content,
                 {{302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "10"},          {20, "10"}, {30, "0"},
                  {11, "1"},        {21, "0"},  {31, "0"},  {90, "0"},           {40, "3"},  {304, "LEADER_LINE{"},
                  {10, "0"},        {20, "0"},  {30, "0"},  {91, "0"},           {305, "}"}, {271, "0"},
                  {303, "}"},       {301, "}"}, {170, "1"}, {91, "-1056964608"}, {291, "1"}, {41, "3"},
                  {42, "1.5"},      {172, "2"}}});
}

TEST(Multileaders, ShowLeaderLinesArrowheadsAndTheirContent) {
  const DxfPairs text{{290, "1"}, {304, "Note\\Pline two"}, {11, "0"}, {21, "0"}, {31, "1"}, {12, "14"},
                      {22, "11"}, {32, "0"},                {13, "1"}, {23, "0"}, {33, "0"}, {42, "0"},
                      {43, "0"},  {171, "1"}, {296, "0"}};
  const auto read = Prepared({Section("ENTITIES", Multileader(text))});
  const DrawingModel& m = read->model;
  // From the arrow's tip to the landing, then the dogleg of length 3.
  const std::vector<Segment> expected{Seg(0, 0, 10, 10), Seg(10, 10, 13, 10)};
  EXPECT_EQ(Segments(m), expected);
  ASSERT_EQ(m.EntFillAry.size(), 1u);
  const QList<TAcadPoint> arrow = m.EntFillAry[0].rings.isEmpty() ? QList<TAcadPoint>() : m.EntFillAry[0].rings[0].toList();
  ASSERT_EQ(arrow.size(), 3);
  EXPECT_EQ(static_cast<double>(arrow[0].x), 0);
  // The base lies the arrow's size along the leader, a third as wide.
  const double along = 1.5 / std::sqrt(2.0);
  EXPECT_NEAR(static_cast<double>(arrow[1].x + arrow[2].x) / 2, along, 1e-9);
  EXPECT_NEAR(std::hypot(static_cast<double>(arrow[1].x - arrow[2].x), static_cast<double>(arrow[1].y - arrow[2].y)),
              0.5, 1e-9);
  ASSERT_EQ(m.EntTextAry.size(), 1u);
  const TTextBlk& note = m.EntTextAry[0];
  EXPECT_TRUE(note.mtflag);
  EXPECT_EQ(note.str, QStringLiteral("Note\\Pline two"));
  EXPECT_EQ(static_cast<double>(note.pt10.x), 14);
  EXPECT_EQ(note.code40, 2);
  EXPECT_EQ(note.code71, 1);

  // Block content: a reference to the block its BLOCK_RECORD handle names.
  const DxfPairs block{{290, "0"}, {296, "1"}, {341, "1F"}, {14, "0"}, {24, "0"}, {34, "1"},  {15, "30"},
                       {25, "40"}, {35, "0"},  {16, "2"},   {26, "2"}, {36, "1"}, {46, "0"}};
  const DxfPairs mark{{0, "BLOCK"}, {5, "20"}, {330, "1F"}, {2, "MARK"}, {10, "0"}, {20, "0"}, {0, "LINE"},
                      {10, "0"},    {20, "0"}, {11, "1"},   {21, "0"},   {0, "ENDBLK"}};
  const auto withBlock = Prepared({Section("BLOCKS", mark), Section("ENTITIES", Multileader(block))});
  const std::vector<Segment> lines = Segments(withBlock->model);
  EXPECT_NE(std::find(lines.begin(), lines.end(), Seg(30, 40, 32, 40)), lines.end());
}

}  // namespace
