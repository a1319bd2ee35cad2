#include "compare/compare_picture.h"
#include "compare_fixture.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A drawing about 100 units wide: the tolerance is about 1e-4.
DxfPairs Base() {
  return Concat({Line(0, 0, 100, 0), Line(100, 0, 100, 80), Circle(50, 40, 10), Arc(20, 60, 5, 0, 90),
                 Text(10, 10, "ROOM 1"), Square(70, 50, 10)});
}

struct CompareCase {
  const char* name;
  DxfPairs first;
  DxfPairs second;
  QStringList lines;  // what korvale-compare prints, in order
  DxfPairs firstTables = {};
  DxfPairs secondTables = {};
  DxfPairs secondBlocks = {};
};

std::vector<CompareCase> Cases() {
  // The base again, in another order, every line drawn the other way, the
  // polyline from another corner and the other way round.
  const DxfPairs reordered = Concat({Square(70, 50, 10, 2), Text(10, 10, "ROOM 1"), Arc(20, 60, 5, 0, 90),
                                     Line(100, 80, 100, 0), Circle(50, 40, 10), Line(100, 0, 0, 0)});
  // Every number off by a ten-millionth of the drawing's size.
  const double e = 1e-5;
  const DxfPairs noisy = Concat({Line(0 + e, 0 - e, 100 - e, 0), Line(100, 0 + e, 100 + e, 80), Circle(50 - e, 40, 10 + e),
                                 Arc(20 + e, 60, 5, 0.00001, 90), Text(10 + e, 10 - e, "ROOM 1"), Square(70 + e, 50, 10)});
  return {
      {"Identical", Base(), Base(), {}},
      {"ReorderedAndReversed", Base(), reordered, {}},
      {"TinyNoise", Base(), noisy, {}},
      {"MovedLine",
       Base(),
       Concat({Line(0, 5, 100, 5), Line(100, 0, 100, 80), Circle(50, 40, 10), Arc(20, 60, 5, 0, 90), Text(10, 10, "ROOM 1"),
               Square(70, 50, 10)}),
       {"removed LINE (0,0)-(100,0) layer 0", "added LINE (0,5)-(100,5) layer 0"}},
      // A thousandth of a unit is a real edit, however small.
      {"SmallEditIsAChange",
       Concat({Line(0, 0, 100, 0)}),
       Concat({Line(0, 0, 100.001, 0)}),
       {"removed LINE (0,0)-(100,0) layer 0", "added LINE (0,0)-(100.001,0) layer 0"}},
      {"ChangedText",
       Base(),
       Concat({Line(0, 0, 100, 0), Line(100, 0, 100, 80), Circle(50, 40, 10), Arc(20, 60, 5, 0, 90), Text(10, 10, "ROOM 2"),
               Square(70, 50, 10)}),
       {"changed TEXT at (10,10): \"ROOM 1\" -> \"ROOM 2\" layer 0"}},
      {"MovedText",
       Concat({Line(0, 0, 100, 0), Text(10, 10, "A")}),
       Concat({Line(0, 0, 100, 0), Text(10, 20, "A")}),
       {"removed TEXT at (10,10): \"A\" layer 0", "added TEXT at (10,20): \"A\" layer 0"}},
      {"AddedCircle",
       Base(),
       Concat({Base(), Circle(80, 20, 3, "HOLES")}),
       {"added CIRCLE (80,20) r=3 layer HOLES"}},
      // An arc and the rest of its circle share their end points.
      {"ArcTurnedToItsComplement",
       Concat({Line(0, 0, 100, 0), Arc(50, 50, 10, 0, 90)}),
       Concat({Line(0, 0, 100, 0), Arc(50, 50, 10, 90, 360)}),
       {"removed ARC (50,50) r=10 angles 0-90 layer 0", "added ARC (50,50) r=10 angles 90-360 layer 0"}},
      // Two lines on top of each other are two figures: one of them went.
      {"OneOfTwoDuplicatesRemoved",
       Concat({Line(0, 0, 100, 0), Line(0, 0, 100, 0)}),
       Concat({Line(0, 0, 100, 0)}),
       {"removed LINE (0,0)-(100,0) layer 0"}},
      // What a hidden layer holds is not drawn, so it is not compared.
      {"HiddenLayerLeftOut",
       Concat({Line(0, 0, 100, 0), Circle(5, 5, 1, "OFF")}),
       Concat({Line(0, 0, 100, 0)}),
       {},
       LayerTable({{"0", 7, 0}, {"OFF", -3, 0}})},
      // A block's figures are compared where the reference puts them.
      {"BlockExpanded",
       Concat({Line(0, 0, 100, 0), Circle(60, 10, 2)}),
       Concat({Line(0, 0, 100, 0), {{0, "INSERT"}, {8, "0"}, {2, "HOLE"}, {10, "50"}, {20, "10"}}}),
       {},
       {},
       {},
       Concat({{{0, "BLOCK"}, {8, "0"}, {2, "HOLE"}, {70, "0"}, {10, "0"}, {20, "0"}}, Circle(10, 0, 2), {{0, "ENDBLK"}}})},
  };
}

class CompareCases : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCases, ListTheChanges) {
  const CompareCase& c = GetParam();
  DxfFiles files;
  const QString first = files.write(Drawing(c.first, c.firstTables), QStringLiteral("a.dxf"));
  const QString second = files.write(Drawing(c.second, c.secondTables, c.secondBlocks), QStringLiteral("b.dxf"));
  RecordingMessageBoxes messages;
  const FileComparison result = CompareFiles(first, second, DrawingUse::Tool, messages);
  ASSERT_TRUE(result.compared);
  EXPECT_EQ(result.lines, c.lines);
  EXPECT_EQ(result.comparison.same(), c.lines.isEmpty());
  // Compared the other way, what was removed is added.
  const FileComparison back = CompareFiles(second, first, DrawingUse::Tool, messages);
  EXPECT_EQ(back.comparison.count(ChangeKind::Added), result.comparison.count(ChangeKind::Removed));
  EXPECT_EQ(back.comparison.count(ChangeKind::Removed), result.comparison.count(ChangeKind::Added));
  EXPECT_EQ(back.comparison.count(ChangeKind::ChangedText), result.comparison.count(ChangeKind::ChangedText));
}

INSTANTIATE_TEST_SUITE_P(Pairs, CompareCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareDrawings, ToleranceIsAMillionthOfBothDrawingsTogether) {
  EXPECT_DOUBLE_EQ(CompareTolerance({{0, 0, 0}, {200, 50, 0}}), 200e-6);
  EXPECT_DOUBLE_EQ(CompareTolerance({{-5, -1000, 0}, {5, 1000, 0}}), 2000e-6);
  // An empty or one-point drawing still has a tolerance.
  EXPECT_GT(CompareTolerance({}), 0);
  EXPECT_GT(CompareTolerance({{0, 0, 0}, {std::numeric_limits<real80>::infinity(), 0, 0}}), 0);
  // The extents of both: a line far away in the second makes the first's noise small.
  DxfFiles files;
  RecordingMessageBoxes messages;
  const FileComparison result = CompareFiles(files.write(Drawing(Line(0, 0, 10, 0)), QStringLiteral("a.dxf")),
                                             files.write(Drawing(Concat({Line(0, 0, 10, 0), Line(0, 1000, 10, 1000)})),
                                                         QStringLiteral("b.dxf")),
                                             DrawingUse::Tool, messages);
  EXPECT_DOUBLE_EQ(result.comparison.tolerance, 1000e-6);
}

TEST(CompareDrawings, ChangesKnowWhereTheyAre) {
  DxfFiles files;
  RecordingMessageBoxes messages;
  const FileComparison result =
      CompareFiles(files.write(Drawing(Concat({Line(0, 0, 100, 0), Text(10, 10, "OLD")})), QStringLiteral("a.dxf")),
                   files.write(Drawing(Concat({Line(0, 0, 100, 0), Circle(80, 20, 3), Text(10, 10, "NEW")})),
                               QStringLiteral("b.dxf")),
                   DrawingUse::Tool, messages);
  ASSERT_EQ(result.comparison.changes.size(), 2u);
  const DrawingChange& added = result.comparison.changes[0];
  EXPECT_EQ(added.change, ChangeKind::Added);
  EXPECT_DOUBLE_EQ(static_cast<double>(added.at.x), 80);
  EXPECT_DOUBLE_EQ(static_cast<double>(added.at.y), 20);
  EXPECT_DOUBLE_EQ(static_cast<double>(added.box.min.x), 77);
  EXPECT_DOUBLE_EQ(static_cast<double>(added.box.max.y), 23);
  const DrawingChange& changed = result.comparison.changes[1];
  EXPECT_EQ(changed.change, ChangeKind::ChangedText);
  EXPECT_DOUBLE_EQ(static_cast<double>(changed.at.x), 10);
  EXPECT_GT(changed.box.max.x, changed.box.min.x);
}

TEST(CompareDrawings, ThePictureColoursEachFigureByWhereItIs) {
  DxfFiles files;
  RecordingMessageBoxes messages;
  const FileComparison result = CompareFiles(
      files.write(Drawing(Concat({Line(0, 0, 100, 0, "WALL"), Line(0, 5, 100, 5), Text(1, 1, "OLD")})),
                  QStringLiteral("a.dxf")),
      files.write(Drawing(Concat({Line(0, 0, 100, 0), Circle(50, 50, 5), Text(1, 1, "NEW")})), QStringLiteral("b.dxf")),
      DrawingUse::Tool, messages);
  const DrawingModel& both = result.picture.both;
  const DrawingModel& changes = result.picture.changes;
  // The line both drawings have, dimmed; the rest over it in the colour of
  // the drawing that has it.
  ASSERT_EQ(both.EntLineAry.size(), 1);
  EXPECT_EQ(both.EntLineAry[0].PenColor, kBothColour);
  ASSERT_EQ(changes.EntLineAry.size(), 1);
  EXPECT_EQ(changes.EntLineAry[0].PenColor, kOnlyFirstColour);
  EXPECT_DOUBLE_EQ(static_cast<double>(changes.EntLineAry[0].st.y), 5);
  ASSERT_EQ(changes.EntCircleAry.size(), 1);
  EXPECT_EQ(changes.EntCircleAry[0].PenColor, kOnlySecondColour);
  // A changed text shows both strings.
  ASSERT_EQ(changes.EntTextAry.size(), 2);
  EXPECT_EQ(changes.EntTextAry[0].str, QStringLiteral("OLD"));
  EXPECT_EQ(changes.EntTextAry[0].PenColor, kOnlyFirstColour);
  EXPECT_EQ(changes.EntTextAry[1].str, QStringLiteral("NEW"));
  EXPECT_EQ(changes.EntTextAry[1].PenColor, kOnlySecondColour);
  // Everything on the picture's one shown layer.
  ASSERT_EQ(both.LayerAry.size(), 1);
  EXPECT_EQ(changes.EntLineAry[0].layindex, 0);
  const ViewState view = CompareView(result.comparison);
  EXPECT_GT(view.FitWidth, 0);
}

TEST(CompareDrawings, ATextStringIsToldAsOneLine) {
  DxfFiles files;
  RecordingMessageBoxes messages;
  const FileComparison result =
      CompareFiles(files.write(Drawing(Line(0, 0, 10, 0)), QStringLiteral("a.dxf")),
                   files.write(Drawing(Concat({Line(0, 0, 10, 0), Text(1, 1, "say \"hi\" \\ now")})), QStringLiteral("b.dxf")),
                   DrawingUse::Tool, messages);
  EXPECT_EQ(result.lines, QStringList{QStringLiteral("added TEXT at (1,1): \"say \\\"hi\\\" \\\\ now\" layer 0")});
}

TEST(CompareDrawings, AnUnreadableSideIsNotCompared) {
  DxfFiles files;
  RecordingMessageBoxes messages;
  const QString drawing = files.write(Drawing(Line(0, 0, 10, 0)), QStringLiteral("a.dxf"));
  const FileComparison missing = CompareFiles(drawing, files.path(QStringLiteral("none.dxf")), DrawingUse::Tool, messages);
  EXPECT_FALSE(missing.compared);
  EXPECT_TRUE(missing.first.opened.isRead());
  EXPECT_EQ(missing.second.opened.outcome, OpenOutcome::NotFound);
  EXPECT_FALSE(CompareFiles(files.path(QStringLiteral("none.dxf")), drawing, DrawingUse::Tool, messages).compared);
}

// Many figures on one spot (concentric circles, a stack of the same line)
// are matched one for one.
TEST(CompareDrawings, ManyFiguresInOneCell) {
  DxfPairs first;
  DxfPairs second;
  for (int k = 0; k < 300; ++k) {
    first = Concat({first, Circle(0, 0, 1 + k * 0.5), Line(-1, 0, 1, 0)});
    second = Concat({Circle(0, 0, 1 + (299 - k) * 0.5), Line(1, 0, -1, 0), second});
  }
  second = Concat({second, Line(-1, 0, 1, 0)});
  DxfFiles files;
  RecordingMessageBoxes messages;
  const FileComparison result = CompareFiles(files.write(Drawing(first), QStringLiteral("a.dxf")),
                                             files.write(Drawing(second), QStringLiteral("b.dxf")), DrawingUse::Tool, messages);
  // Which of the stacked lines is left over does not matter.
  ASSERT_EQ(result.comparison.changes.size(), 1u);
  EXPECT_EQ(result.comparison.changes[0].change, ChangeKind::Added);
  EXPECT_EQ(result.comparison.changes[0].kind, FigureKind::Line);
  EXPECT_EQ(result.comparison.commonA.size(), 600u);
}

// A drawing of thousands of copies of one line (a stacked block, a bad
// export) against one copy fewer: every copy but one is matched.
TEST(CompareDrawings, ThousandsOfCopiesOfOneFigure) {
  DxfPairs first;
  DxfPairs second;
  for (int k = 0; k < 20000; ++k) {
    first.insert(first.end(), {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"}});
    if (k > 0) second.insert(second.end(), {{0, "LINE"}, {8, "0"}, {10, "10"}, {20, "10"}, {11, "0"}, {21, "0"}});
  }
  DxfFiles files;
  RecordingMessageBoxes messages;
  const FileComparison result = CompareFiles(files.write(Drawing(first), QStringLiteral("a.dxf")),
                                             files.write(Drawing(second), QStringLiteral("b.dxf")), DrawingUse::Tool, messages);
  EXPECT_EQ(result.lines, QStringList{QStringLiteral("removed LINE (0,0)-(10,10) layer 0")});
  EXPECT_EQ(result.comparison.commonA.size(), 19999u);
}

}  // namespace
