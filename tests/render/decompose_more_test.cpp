// Kinds shown through lines and texts of their own: XLINE and RAY across the
// drawing, stand-alone ATTDEF by its tag.
#include "render/decompose_more.h"

#include "render/decomposition.h"
#include "render/view.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Prepared {
  std::unique_ptr<ReadOutcome> read;
  WorldBox extents;
};

Prepared Prepare(const DxfPairs& entities) {
  Prepared p;
  p.read = ReadText(DxfFile({Section("ENTITIES", entities)}));
  p.extents = PrepareModel(p.read->model);
  return p;
}

const DxfPairs kSquare = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"}};

TEST(ConstructionLines, RunAcrossTheDrawingAndStayOutOfItsExtents) {
  const struct {
    const char* what;
    DxfPairs entity;
    TAcadPoint from;
    TAcadPoint to;
  } cases[] = {
      // The frame: the extents (0,0)-(10,10) grown by their size all round.
      {"a horizontal xline", {{0, "XLINE"}, {10, "5"}, {20, "2"}, {11, "1"}, {21, "0"}}, {-10, 2, 0}, {20, 2, 0}},
      {"a ray runs one way", {{0, "RAY"}, {10, "5"}, {20, "2"}, {11, "-1"}, {21, "0"}}, {5, 2, 0}, {-10, 2, 0}},
      {"a slanted ray", {{0, "RAY"}, {10, "0"}, {20, "0"}, {11, "0.6"}, {21, "0.8"}}, {0, 0, 0}, {15, 20, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Prepared p = Prepare(Concat({kSquare, c.entity}));
    ASSERT_EQ(p.read->model.EntLineAry.size(), 2u);
    const TAcadLineBlk& line = p.read->model.EntLineAry[1];
    EXPECT_TRUE(line.construction);
    EXPECT_NEAR(static_cast<double>(line.st.x), static_cast<double>(c.from.x), 1e-9);
    EXPECT_NEAR(static_cast<double>(line.st.y), static_cast<double>(c.from.y), 1e-9);
    EXPECT_NEAR(static_cast<double>(line.ed.x), static_cast<double>(c.to.x), 1e-9);
    EXPECT_NEAR(static_cast<double>(line.ed.y), static_cast<double>(c.to.y), 1e-9);
    EXPECT_EQ(static_cast<double>(p.extents.max.x), 10);
    EXPECT_EQ(static_cast<double>(p.extents.min.y), 0);
    EXPECT_EQ(static_cast<double>(ComputeExtents(p.read->model).max.x), 10);
  }
  // A ray pointing away from the frame, a direction without length, and a
  // drawing of nothing else (a frame about the base point).
  EXPECT_EQ(Prepare(Concat({kSquare, {{0, "RAY"}, {10, "100"}, {20, "0"}, {11, "1"}, {21, "0"}}}))
                .read->model.EntLineAry.size(),
            1u);
  EXPECT_EQ(Prepare(Concat({kSquare, {{0, "XLINE"}, {10, "1"}, {20, "1"}, {11, "0"}, {21, "0"}, {31, "1"}}}))
                .read->model.EntLineAry.size(),
            1u);
  const Prepared alone = Prepare({{0, "XLINE"}, {10, "1"}, {20, "1"}, {11, "0"}, {21, "1"}});
  ASSERT_EQ(alone.read->model.EntLineAry.size(), 1u);
  EXPECT_NEAR(static_cast<double>(alone.read->model.EntLineAry[0].ed.y), 101, 1e-9);
}

TEST(StandAloneAttdef, IsShownByItsTag) {
  const Prepared p = Prepare({{0, "ATTDEF"}, {8, "A"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "default"},
                              {3, "Prompt?"}, {2, "TAG1"}, {70, "1"}, {73, "12"}, {74, "2"}, {72, "1"},
                              {11, "4"}, {21, "2"}});
  ASSERT_EQ(p.read->model.EntTextAry.size(), 1u);
  const TTextBlk& t = p.read->model.EntTextAry[0];
  EXPECT_EQ(t.str, QStringLiteral("TAG1"));
  EXPECT_EQ(t.code70, 0);  // an invisible flag hides nothing of a definition
  EXPECT_EQ(t.code73, 2);
  EXPECT_EQ(t.code72, 1);
  EXPECT_TRUE(IsListedText(t));
  // Inside a block a definition is not shown: the references show their attributes.
  auto inBlock = ReadText(DxfFile({Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "ATTDEF"},
                                                      {2, "TAG"}, {10, "0"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"}})}));
  EXPECT_TRUE(inBlock->model.BlkTextAry.empty());
}

}  // namespace
