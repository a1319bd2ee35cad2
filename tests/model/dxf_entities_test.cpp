/*
 * Feeds short lists of DXF group-code pairs to the reader and checks the records that come out in
 * the drawing model. Most tests go through ReadDrawing, which surrounds the given pairs with a
 * shared layer table and a block named B, then reads the result as a whole file. Entities met in
 * ENTITIES are expected in the model's Ent arrays and those met inside the block in its Blk
 * arrays, with a few kinds kept elsewhere or not at all. A group 0 ends one entity and begins the
 * next, so the order of the pairs is part of what is tested.
 */
#include "dxf_fixture.h"

#include <gtest/gtest.h>

namespace {

// Every layer has a different colour, so a colour found in a record tells which layer it came
// from. Tests rely on these numbers: A gives 5, THREE gives 3, and OFF carries a negative colour
// because the layer is switched off.
const DxfPairs kLayers = Section("TABLES", LayerTable({{"0", 2, 0}, {"A", 5, 0}, {"THREE", 3, 0}, {"OFF", -4, 0}}));

// A drawing with one block "B" holding `inBlock` and ENTITIES holding `entities`.
std::unique_ptr<ReadOutcome> ReadDrawing(const DxfPairs& inBlock, const DxfPairs& entities) {
  // `inBlock` has to begin with a group 0 pair or be empty; otherwise its first pairs would count
  // as part of the BLOCK header. The header's 10 and 20 give the base point (1, 2, 0) that the
  // insert test expects.
  const DxfPairs blocks = Concat({{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {3, "B"}},
                                  inBlock, {{0, "ENDBLK"}, {8, "0"}}});
  // The layer table comes first, so the layers' colours are already read when the entities that
  // refer to them are completed.
  return ReadText(DxfFile({kLayers, Section("BLOCKS", blocks), Section("ENTITIES", entities)}));
}

// An entity without group 62 is BYLAYER and takes its layer's colour, while 62 with value 0 is
// BYBLOCK. The result can differ by place: BYBLOCK on layer A stays 0 in ENTITIES but becomes A's
// 5 inside a block.
TEST(DxfEntities, ColourRulesAtCompletion) {
  struct Case {
    const char* what;
    DxfPairs circle;
    int entityColour;  // in ENTITIES
    int blockColour;   // inside block B
  };
  // The value 256 marks a colour left open until the block is inserted. It is expected just for
  // layer 0 without an explicit colour: with 62 set to 1 on layer 0, the circle keeps 1 in both
  // places.
  const Case cases[] = {
      {"BYLAYER on a layer of colour 3", {{0, "CIRCLE"}, {8, "THREE"}}, 3, 3},
      {"explicit colour", {{0, "CIRCLE"}, {8, "THREE"}, {62, "1"}}, 1, 1},
      {"layer 0 with an explicit colour keeps it inside blocks", {{0, "CIRCLE"}, {8, "0"}, {62, "1"}}, 1, 1},
      {"layer 0 BYLAYER inside blocks waits for its reference", {{0, "CIRCLE"}, {8, "0"}}, 2, 256},
      {"layer 0 BYBLOCK inside blocks waits for its reference", {{0, "CIRCLE"}, {8, "0"}, {62, "0"}}, 0, 256},
      {"BYBLOCK: layer colour inside blocks", {{0, "CIRCLE"}, {8, "A"}, {62, "0"}}, 0, 5},
      {"layer that is off gives a negative colour", {{0, "CIRCLE"}, {8, "OFF"}}, -4, -4},
      {"missing layer gives 7", {{0, "CIRCLE"}, {8, "NEW"}}, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same circle goes into the block and into ENTITIES, so one read checks both expected
    // colours.
    auto read = ReadDrawing(c.circle, c.circle);
    ASSERT_EQ(read->model.EntCircleAry.size(), 1);
    ASSERT_EQ(read->model.BlkCircleAry.size(), 1);
    EXPECT_EQ(read->model.EntCircleAry[0].color, c.entityColour);
    EXPECT_EQ(read->model.BlkCircleAry[0].color, c.blockColour);
    EXPECT_EQ(read->model.BlkCircleAry[0].bname, QStringLiteral("B"));
    // Block B was read just before, so this also shows that its name does not carry over to
    // entities outside it.
    EXPECT_TRUE(read->model.EntCircleAry[0].bname.isEmpty());
  }
}

// Neither entity is followed by another one, only by ENDBLK or ENDSEC. The layer's colour is
// filled in at completion, so the 3 shows that those markers complete the entity too.
TEST(DxfEntities, TheLastEntityBeforeEndsecAndEndblkIsCompleted) {
  auto read = ReadDrawing({{0, "LINE"}, {8, "THREE"}}, {{0, "ARC"}, {8, "THREE"}});
  EXPECT_EQ(read->model.BlkLineAry.at(0).color, 3);
  EXPECT_EQ(read->model.EntArcAry.at(0).color, 3);
}

// The ARC leaves out groups 8 and 6 to show the defaults, layer 0 and BYLAYER. Both entities carry
// an extrusion of -1 in z, but it may change the ARC alone.
TEST(DxfEntities, LineCircleArcFields) {
  auto read = ReadDrawing({}, {{0, "LINE"}, {8, "A"}, {6, "dashed"}, {10, "1"}, {20, "2"}, {30, "3"},
                               {11, "4"}, {21, "5"}, {31, "6"}, {60, "1"}, {67, "1"}, {210, "0"}, {230, "-1"},
                               {0, "ARC"}, {10, "1"}, {20, "2"}, {40, "3.5"}, {50, "350"}, {51, "10"},
                               {67, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}});
  const TAcadLineBlk& line = read->model.EntLineAry.at(0);
  EXPECT_EQ(line.st, (TAcadPoint{1, 2, 3}));
  EXPECT_EQ(line.ed, (TAcadPoint{4, 5, 6}));
  // The file has "dashed": line type names are stored in upper case.
  EXPECT_EQ(line.ltype, QStringLiteral("DASHED"));
  EXPECT_EQ(line.code60, 1);
  EXPECT_EQ(line.code67, 1);             // paper space
  EXPECT_EQ(line.code210, kExtrusionUp);  // not read for LINE
  const TArcBlk& arc = read->model.EntArcAry.at(0);
  EXPECT_EQ(arc.hankei, 3.5);
  // The arc runs through zero degrees, from 350 to 10, and both angles are kept as written rather
  // than reordered or shifted.
  EXPECT_EQ(arc.st, 350.0);
  EXPECT_EQ(arc.ed, 10.0);
  EXPECT_EQ(arc.code67, 1);
  EXPECT_EQ(arc.code210, (TAcadPoint{0, 0, -1}));
  EXPECT_EQ(arc.layer, QStringLiteral("0"));
  EXPECT_EQ(arc.ltype, QStringLiteral("BYLAYER"));
}

// The vertices of both polylines lie in one array, and `ihand` holds the index of the polyline a
// vertex belongs to. The third vertex, the first of the second polyline, therefore has 1.
TEST(DxfEntities, LwPolylineVertices) {
  auto read = ReadDrawing({}, {{0, "LWPOLYLINE"}, {8, "THREE"}, {38, "5"}, {70, "1"}, {10, "1"}, {20, "2"},
                               {42, "0.5"}, {10, "3"}, {20, "4"}, {0, "LWPOLYLINE"}, {10, "9"}, {20, "9"}});
  const auto& polylines = read->model.EntLwpAry;
  const auto& vertices = read->model.EntLwpVerAry;
  ASSERT_EQ(polylines.size(), 2);
  ASSERT_EQ(vertices.size(), 3);
  EXPECT_EQ(polylines[0].color, 3);
  EXPECT_EQ(polylines[0].code70, 1);
  EXPECT_EQ(polylines[1].ihand, 1);
  // The z comes from the polyline's single elevation, group 38, since its vertices have no group
  // 30.
  EXPECT_EQ(vertices[0].code10, (TAcadPoint{1, 2, 5}));
  EXPECT_EQ(vertices[0].code42, 0.5);
  EXPECT_EQ(vertices[1].code10, (TAcadPoint{3, 4, 5}));
  // A group 42 belongs to the vertex whose point came before it, so the first vertex's 0.5 must
  // not spill into the second.
  EXPECT_EQ(vertices[1].code42, 0.0);
  EXPECT_EQ(vertices[2].ihand, 1);
}

// The header's own 10, 20 and 30 are not a vertex, so three VERTEX records give three vertices.
// The first one's flag 70 of 32 must not overwrite the header's 8.
TEST(DxfEntities, PolylineWithVertexRun) {
  const DxfPairs polyline = {{0, "POLYLINE"}, {8, "THREE"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "8"},
                             {0, "VERTEX"}, {8, "THREE"}, {10, "1"}, {20, "2"}, {30, "3"}, {42, "1"}, {70, "32"},
                             {0, "VERTEX"}, {10, "4"}, {20, "5"}, {30, "6"},
                             {0, "VERTEX"}, {10, "7"}, {20, "8"}, {30, "9"},
                             {0, "SEQEND"}, {8, "THREE"}, {0, "LINE"}, {10, "1"}};
  auto read = ReadDrawing(polyline, polyline);
  for (const auto* arrays : {&read->model.EntLwpAry, &read->model.BlkLwpAry}) {
    ASSERT_EQ(arrays->size(), 1);
    EXPECT_EQ((*arrays)[0].code70, 8);
    EXPECT_EQ((*arrays)[0].color, 3);
  }
  for (const auto* vertices : {&read->model.EntLwpVerAry, &read->model.BlkLwpVerAry}) {
    ASSERT_EQ(vertices->size(), 3);
    EXPECT_EQ((*vertices)[0].code10, (TAcadPoint{1, 2, 3}));
    EXPECT_EQ((*vertices)[0].code42, 1.0);
    EXPECT_EQ((*vertices)[2].code10, (TAcadPoint{7, 8, 9}));
  }
  // The LINE after SEQEND did not become a vertex.
  EXPECT_EQ(read->model.EntLineAry.at(0).st.x, 1.0L);
}

// Segment widths: an LWPOLYLINE's vertices carry 40 and 41 after their point
// unless a constant width (43) overrides them; a POLYLINE's VERTEX records
// carry theirs, in any order, and fall back to the header's 40 and 41.
TEST(DxfEntities, PolylineSegmentWidths) {
  using Widths = QList<std::array<double, 2>>;
  const struct {
    const char* what;
    DxfPairs polyline;
    double width;
    double endWidth;
    // One {start, end} pair per vertex, in order, or empty when no vertex differs from `width` and
    // `endWidth`. In the last case the header gives 1 and 1: a lone 40 of 4 becomes {4, 1}, a lone
    // 41 of 0 becomes {1, 0}, and a vertex with neither becomes {1, 1}.
    Widths vertexWidths;
  } cases[] = {
      {"LWPOLYLINE without widths", {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}}, 0, 0, {}},
      {"LWPOLYLINE constant width", {{0, "LWPOLYLINE"}, {43, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}}, 2, 2, {}},
      {"LWPOLYLINE arrow",
       {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {10, "8"}, {20, "0"}, {40, "3"}, {41, "0"}, {10, "10"}, {20, "0"}},
       0, 0, {{0, 0}, {3, 0}, {0, 0}}},
      {"LWPOLYLINE constant width wins over the vertices'",
       {{0, "LWPOLYLINE"}, {43, "1"}, {10, "0"}, {20, "0"}, {40, "3"}, {41, "0"}, {10, "1"}, {20, "0"}}, 1, 1, {}},
      {"POLYLINE header defaults", {{0, "POLYLINE"}, {40, "1"}, {41, "2"}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
                                    {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "SEQEND"}}, 1, 2, {}},
      {"POLYLINE vertices' own widths, before and after their point",
       {{0, "POLYLINE"}, {40, "1"}, {41, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {40, "4"},
        {0, "VERTEX"}, {41, "0"}, {10, "1"}, {20, "0"}, {0, "VERTEX"}, {10, "2"}, {20, "0"}, {0, "SEQEND"}},
       1, 1, {{4, 1}, {1, 0}, {1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadDrawing(c.polyline, c.polyline);
    for (const DynArray<TLwpBlk>* polylines : {&read->model.EntLwpAry, &read->model.BlkLwpAry}) {
      ASSERT_EQ(polylines->size(), 1);
      const TLwpBlk& p = polylines->at(0);
      EXPECT_EQ(p.width, c.width);
      EXPECT_EQ(p.endWidth, c.endWidth);
      EXPECT_EQ(p.vertexWidths, c.vertexWidths);
    }
  }
}

// Block P ends while its vertex run is still open. If ENDBLK did not close the run, the 10 and 20
// of the SOLID in block Q could be taken for a second vertex.
TEST(DxfEntities, PolylineWithoutSeqendDoesNotLeakVerticesIntoTheNextBlock) {
  const DxfPairs blocks = {{0, "BLOCK"}, {2, "P"}, {0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}, {20, "1"},
                           {0, "ENDBLK"}, {0, "BLOCK"}, {2, "Q"}, {0, "SOLID"}, {10, "5"}, {20, "5"}, {0, "ENDBLK"}};
  auto read = ReadText(DxfFile({Section("BLOCKS", blocks)}));
  EXPECT_EQ(read->model.BlkLwpVerAry.size(), 1);
  EXPECT_EQ(read->model.BlkSolidAry.at(0).p1.x, 5.0L);
}

// Three of the four texts are kept, so the ATTRIB has index 1 and the last TEXT index 2. The MTEXT
// string is its group 3 pieces in file order followed by group 1: "abc", "def", "gh".
TEST(DxfEntities, TextsMtextAndAttribs) {
  auto texts = ReadDrawing({}, {{0, "MTEXT"}, {8, "A"}, {3, "abc"}, {3, "def"}, {1, "gh"}, {71, "5"}, {44, "1.5"},
                                {0, "TEXT"}, {8, "A"}, {10, "1"}, {20, "2"}, {40, "2.5"},  // no string: dropped
                                {0, "ATTRIB"}, {8, "A"}, {1, "at"}, {74, "2"}, {73, "1"}, {70, "1"},
                                {0, "TEXT"}, {8, "A"}, {1, "tx"}, {74, "2"}, {73, "1"}, {50, "90"}, {72, "4"},
                                {11, "7"}, {21, "8"}, {41, "0.8"}});
  const auto& t = texts->model.EntTextAry;
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].str, QStringLiteral("abcdefgh"));
  EXPECT_TRUE(t[0].mtflag);
  EXPECT_FALSE(t[0].atflag);
  EXPECT_EQ(t[0].code71, 5);
  EXPECT_EQ(t[0].code44, 1.5);
  EXPECT_EQ(t[0].color, 5);
  EXPECT_EQ(t[1].str, QStringLiteral("at"));
  EXPECT_TRUE(t[1].atflag);
  // `code73` is filled from group 74 for an ATTRIB but from group 73 for a TEXT. Both entities
  // carry 74 as 2 and 73 as 1, so the values 2 here and 1 below tell the sources apart.
  EXPECT_EQ(t[1].code73, 2);
  EXPECT_EQ(t[1].code70, 1);
  EXPECT_EQ(t[2].str, QStringLiteral("tx"));
  EXPECT_EQ(t[2].code73, 1);
  EXPECT_EQ(t[2].code50, 90.0);
  EXPECT_EQ(t[2].code72, 4);
  EXPECT_EQ(t[2].pt11, (TAcadPoint{7, 8, 0}));
  EXPECT_EQ(t[2].code41, 0.8);
  EXPECT_EQ(t[2].code44, 1.0);
}

// An INSERT inside a block is stored in that block's own `InsertAry`, while one in ENTITIES goes
// to `EntInsertAry`. The ATTRIB that follows the outer INSERT becomes an ordinary text record with
// `atflag` set.
TEST(DxfEntities, InsertsInBlocksAndEntities) {
  auto read = ReadDrawing({{0, "INSERT"}, {8, "0"}, {2, "INNER"}, {10, "1"}, {41, "2"}, {42, "3"}, {43, "4"}, {50, "30"},
                           {210, "0"}, {230, "-1"}},
                          {{0, "INSERT"}, {8, "A"}, {2, "B"}, {66, "1"}, {10, "5"}, {20, "6"},
                           {0, "ATTRIB"}, {8, "A"}, {1, "tag value"}, {0, "SEQEND"}});
  const TBlockBlk& block = read->model.BlockAry.at(0);
  EXPECT_EQ(block.name, QStringLiteral("B"));
  EXPECT_EQ(block.base, (TAcadPoint{1, 2, 0}));
  ASSERT_EQ(block.InsertAry.size(), 1);
  const TInsertBlk& inner = block.InsertAry[0];
  EXPECT_EQ(inner.name, QStringLiteral("INNER"));
  EXPECT_EQ(inner.scale, (TAcadPoint{2, 3, 4}));
  EXPECT_EQ(inner.rotate, 30.0);
  EXPECT_EQ(inner.dimBlkName, QStringLiteral("B"));
  EXPECT_EQ(inner.color, 256);                     // layer 0 inside a block: its reference decides
  EXPECT_EQ(inner.code210, kExtrusionUp);          // not read for INSERT
  ASSERT_EQ(read->model.EntInsertAry.size(), 1);
  const TInsertBlk& outer = read->model.EntInsertAry[0];
  EXPECT_EQ(outer.base, (TAcadPoint{5, 6, 0}));
  EXPECT_EQ(outer.code66, 1);
  EXPECT_EQ(outer.color, 5);
  EXPECT_EQ(outer.dimBlkName, QStringLiteral("B"));  // the last block name read
  ASSERT_EQ(read->model.EntTextAry.size(), 1);
  EXPECT_TRUE(read->model.EntTextAry[0].atflag);
  // The inner INSERT is held by its block, so it must not appear here as well.
  EXPECT_TRUE(read->model.BlkInsertAry.empty());
}

// The last digit of a point's group code picks the corner and the tens digit the axis: 13, 23 and
// 33 make the fourth corner (4, 5, 6). An axis left out stays 0, as in the SOLID's (4, 0, 7).
TEST(DxfEntities, FacesSolidsEllipses) {
  const DxfPairs inBlock = {{0, "ELLIPSE"}, {8, "A"}, {40, "0.5"}, {0, "3DFACE"}, {10, "1"}};
  auto read = ReadDrawing(inBlock, {{0, "3DFACE"}, {10, "1"}, {11, "2"}, {12, "3"}, {13, "4"}, {23, "5"}, {33, "6"}, {70, "3"},
                                    {0, "3DFACE"}, {10, "1"},
                                    {0, "SOLID"}, {8, "A"}, {62, "1"}, {10, "1"}, {11, "2"}, {12, "3"}, {13, "4"}, {33, "7"},
                                    {0, "ELLIPSE"}, {10, "1"}, {11, "2"}, {40, "0.25"}, {41, "0.5"}, {42, "3"}, {230, "-1"}});
  const auto& faces = read->model.FaceAry;
  ASSERT_EQ(faces.size(), 2);  // the one inside the block is kept with the block
  ASSERT_EQ(read->model.BlkFaceAry.size(), 1);
  EXPECT_EQ(read->model.BlkFaceAry[0].bname, QStringLiteral("B"));
  EXPECT_EQ(faces[0].count, 4);
  EXPECT_EQ(faces[0].pt[3], (TAcadPoint{4, 5, 6}));
  EXPECT_EQ(faces[0].pt[2].x, 3.0L);
  EXPECT_EQ(faces[0].code70, 3);
  // The count is 3 although the file gives just one corner: it rises to 4 when a fourth corner is
  // present and does not count the corners read.
  EXPECT_EQ(faces[1].count, 3);
  const TSolidBlk& solid = read->model.EntSolidAry.at(0);
  EXPECT_EQ(solid.color, 1);  // its own colour
  EXPECT_EQ(solid.p4, (TAcadPoint{4, 0, 7}));
  const TEllipseBlk& ellipse = read->model.EntEllipseAry.at(0);
  EXPECT_EQ(ellipse.henpei, 0.25);
  EXPECT_EQ(ellipse.kaisi, 0.5);
  EXPECT_EQ(ellipse.owari, 3.0);
  EXPECT_EQ(ellipse.code210.z, -1.0L);
  ASSERT_EQ(read->model.BlkEllipseAry.size(), 1);
  EXPECT_EQ(read->model.BlkEllipseAry[0].bname, QStringLiteral("B"));
  EXPECT_EQ(read->model.BlkEllipseAry[0].color, 5);
}

// The fourth vertex is read past but not stored, while `code76` still reports 4. Group 41 comes
// after the vertices and is still taken; group 210 then ends the record.
TEST(DxfEntities, LeaderKeepsThreeVerticesAndEndsAfterItsCount) {
  auto read = ReadDrawing({{0, "LEADER"}, {76, "2"}},
                          {{0, "LEADER"}, {8, "A"}, {62, "1"}, {76, "4"},
                           {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"}, {20, "2"}, {30, "0"},
                           {10, "3"}, {20, "3"}, {30, "0"}, {10, "4"}, {20, "4"}, {30, "0"},
                           {41, "2.5"}, {210, "0"}, {8, "IGNORED"}});
  ASSERT_EQ(read->model.LeaderAry.size(), 1);  // the one inside the block is not kept
  const TLeaderBlk& leader = read->model.LeaderAry[0];
  EXPECT_EQ(leader.code76, 4);
  EXPECT_EQ(leader.p1, (TAcadPoint{1, 1, 0}));
  EXPECT_EQ(leader.p3, (TAcadPoint{3, 3, 0}));
  EXPECT_EQ(leader.code41, 2.5);
  EXPECT_EQ(leader.color, 5);  // 62 is not read; completed with the layer's colour
  EXPECT_EQ(leader.layer, QStringLiteral("A"));  // group 210 completed it before the 8
}

// The empty SPLINE and DIMENSION inside the block must add nothing to the two arrays checked here.
TEST(DxfEntities, SplineAndDimension) {
  auto read = ReadDrawing({{0, "SPLINE"}, {0, "DIMENSION"}},
                          {{0, "SPLINE"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {40, "0"}, {40, "0"}, {40, "1"},
                           {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "2"}, {41, "0.5"}, {11, "9"}, {62, "1"},
                           {0, "DIMENSION"}, {2, "*D1"}, {10, "1"}, {16, "6"}, {26, "7"}, {36, "8"}, {40, "1.5"},
                           {50, "45"}, {51, "90"}, {70, "32"}, {62, "1"}});
  ASSERT_EQ(read->model.EntSplineAry.size(), 1);
  const TSplineBlk& spline = read->model.EntSplineAry[0];
  EXPECT_EQ(spline.code70, 8);
  EXPECT_EQ(spline.code71, 3);
  // The list lengths follow the groups that were read, not the counts the file declares: 73
  // announces 4 control points and 72 announces 8 knots, but 2 and 3 are present.
  ASSERT_EQ(spline.code10Ary.size(), 2);
  EXPECT_EQ(spline.code10Ary[1], (TAcadPoint{1, 2, 0}));
  EXPECT_EQ(spline.code40Ary, (QList<double>{0, 0, 1}));
  EXPECT_EQ(spline.code41Ary, (QList<double>{0.5}));
  ASSERT_EQ(spline.code11Ary.size(), 1);  // the fit point
  EXPECT_EQ(spline.code11Ary[0].x, 9);
  EXPECT_EQ(spline.color, 1);  // its own group 62, not the layer's colour
  ASSERT_EQ(read->model.DimensionAry.size(), 1);
  const TDimensionBlk& dimension = read->model.DimensionAry[0];
  EXPECT_EQ(dimension.dimblkName, QStringLiteral("*D1"));
  EXPECT_EQ(dimension.P6, (TAcadPoint{6, 7, 8}));
  EXPECT_EQ(dimension.code40, 1.5);
  EXPECT_EQ(dimension.code50, 45.0);
  EXPECT_EQ(dimension.code51, 90.0);
  EXPECT_EQ(dimension.dimtype, 32);
  EXPECT_EQ(dimension.color, 1);
}

// The HATCH has a group 2 with the value SOLID, which must not start a SOLID, since entities begin
// at group 0. The LINE's x of 3 shows that the skipped entities' coordinates, 1 and 2, did not
// reach it.
TEST(DxfEntities, UnsupportedKindsPassWithoutEffect) {
  auto read = ReadDrawing({}, {{0, "POINT"}, {10, "1"}, {0, "HATCH"}, {2, "SOLID"}, {10, "2"},
                               {0, "VIEWPORT"}, {0, "LINE"}, {10, "3"}});
  ASSERT_EQ(read->model.EntLineAry.size(), 1);
  EXPECT_EQ(read->model.EntLineAry[0].st.x, 3.0L);
}

}  // namespace
