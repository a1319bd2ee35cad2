// MTEXT laid out as CAD shows it: wrapped to its reference width by the
// Japanese line-breaking rules, inline heights, columns; read from the file
// and painted.
#include "render/mtext_layout.h"

#include "platform/recording_canvas.h"
#include "render/decomposition.h"
#include "render/paint_text.h"
#include "render/text_layout.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

namespace {

using Kind = CanvasCall::Kind;

// Every character one unit wide per unit of height.
real80 UnitWidths(const QString& text, real80 height) { return static_cast<real80>(text.size()) * height; }

TTextBlk Mtext(const QString& str, double width, double height = 1) {
  TTextBlk t;
  t.mtflag = true;
  t.str = str;
  t.code40 = height;
  t.code41 = width;
  t.wraps = width > 0;
  return t;
}

QStringList Plain(const QList<MtextLine>& lines) {
  QStringList plain;
  for (const MtextLine& line : lines) plain << line.plain();
  return plain;
}

TEST(MtextLayout, JapaneseLinesBreakByTheirRules) {
  const struct {
    const char* what;
    const char* text;
    double width;
    QStringList lines;
  } cases[] = {
      {"between any two kanji", "日本語の文章", 4, {"日本語の", "文章"}},
      {"a stop does not start a line: it takes its character along", "あいう。えお", 3, {"あい", "う。え", "お"}},
      {"nor a closing bracket or small kana", "あいう」えおかっき", 3, {"あい", "う」え", "おかっ", "き"}},
      {"an opening bracket does not end one", "あい「うえ」", 3, {"あい", "「う", "え」"}},
      {"prolonged sound and comma", "データー、です", 3, {"デー", "ター、", "です"}},
      {"Latin words break at spaces, which are dropped", "one two three", 8, {"one two", "three"}},
      {"a word longer than a line stays whole", "abcdefgh ij", 3, {"abcdefgh", "ij"}},
      {"Latin within Japanese stays whole", "寸法はABCです", 5, {"寸法は", "ABCです"}},
      {"paragraphs start new lines", "ab\\Pcd", 10, {"ab", "cd"}},
      {"no width: no wrapping", "one two three", 0, {"one two three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Plain(LayoutMtext(Mtext(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.text), UnitWidths)),
              c.lines);
  }
}

TEST(MtextLayout, NoLineStartsOrEndsAgainstTheRules) {
  const QString text = QStringLiteral(
      "注記：図面（詳細図）は、「仕様書」に従うこと。寸法は実測とする！確認？はい。ボルト・ナットは【別途】支給。");
  const QString noStart = QStringLiteral("。、）」』】〕，．・ー！？");
  const QString noEnd = QStringLiteral("（「『【〔");
  for (int width = 2; width <= 12; ++width) {
    SCOPED_TRACE(width);
    const QList<MtextLine> lines = LayoutMtext(Mtext(text, width), text, UnitWidths);
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString line = lines[i].plain();
      ASSERT_FALSE(line.isEmpty());
      if (i > 0) {
        EXPECT_FALSE(noStart.contains(line.front())) << line.toStdString();
      }
      if (i + 1 < lines.size()) {
        EXPECT_FALSE(noEnd.contains(line.back())) << line.toStdString();
      }
      joined += line;
    }
    EXPECT_EQ(joined, text);
  }
  EXPECT_FALSE(MayBreakBetween(QChar(0xD840), QChar(0xDC0B)));  // a surrogate pair stays whole
}

TEST(MtextLayout, InlineHeightsMakeRunsAndBracesEndThem) {
  const QString text = QStringLiteral("a{\\H3x;BIG}b\\H0.5;c\\Pd{\\H2;e}f");
  const QList<MtextLine> lines = LayoutMtext(Mtext(text, 0, 2), text, UnitWidths);
  ASSERT_EQ(lines.size(), 2);
  ASSERT_EQ(lines[0].runs.size(), 4);
  EXPECT_EQ(lines[0].runs[0].text, QStringLiteral("a"));
  EXPECT_EQ(lines[0].runs[1].text, QStringLiteral("BIG"));
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[0].runs[1].height), 6);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[0].runs[2].height), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[0].runs[3].height), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[0].height), 6);
  // The height carries into the next paragraph; a brace restores it.
  ASSERT_EQ(lines[1].runs.size(), 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[1].runs[0].height), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[1].runs[1].height), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[1].runs[2].height), 0.5);
  // Wrapping measures each run at its height.
  const QString wide = QStringLiteral("ab {\\H3x;cd} ef");
  EXPECT_EQ(Plain(LayoutMtext(Mtext(wide, 6), wide, UnitWidths)), QStringList({"ab", "cd", "ef"}));
  // Heights out of all proportion are held near the text's own.
  const QString huge = QStringLiteral("\\H1e300x;x");
  EXPECT_LE(static_cast<double>(LayoutMtext(Mtext(huge, 0), huge, UnitWidths)[0].height), 1000);
}

// A group that opens before a break and closes on the next line ("{\\H1.4x;\\P}"
// as CAD writes a taller empty line) ends its height there: the text after it
// is set at the text's own height again.
TEST(MtextLayout, AGroupClosedAfterABreakEndsItsHeight) {
  const QString text = QStringLiteral("a{\\H2x;\\P}\\Pb\\Pc");
  const QList<MtextLine> lines = LayoutMtext(Mtext(text, 0, 1), text, UnitWidths);
  ASSERT_EQ(Plain(lines), QStringList({"a", "b", "c"}));
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[1].height), 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(lines[2].height), 1);
}

TEST(MtextLayout, LinesFlowIntoColumns) {
  // Pitch 1.7 per line: a column 4 units tall holds two lines.
  TTextBlk t = Mtext(QStringLiteral("a b c d e\\Nf"), 0);
  t.columns.count = 3;
  t.columns.width = 1;
  t.columns.height = 4;
  auto columnsOf = [](const TTextBlk& text) {
    std::vector<int> columns;
    for (const MtextLine& line : LayoutMtext(text, text.str, UnitWidths)) columns.push_back(line.column);
    return columns;
  };
  EXPECT_EQ(columnsOf(t), (std::vector<int>{0, 0, 1, 1, 2, 2}));  // the last column takes the rest
  t.str = QStringLiteral("a b\\Nc");
  EXPECT_EQ(columnsOf(t), (std::vector<int>{0, 0, 1}));  // \N starts the next column
  t.str = QStringLiteral("a b c d e f");
  t.columns.heights = {2, 4, 0};
  EXPECT_EQ(columnsOf(t), (std::vector<int>{0, 1, 1, 2, 2, 2}));
}

std::unique_ptr<ReadOutcome> ReadMtext(const DxfPairs& groups) {
  return ReadText(DxfFile({Section("ENTITIES", Concat({{{0, "MTEXT"}, {10, "0"}, {20, "0"}, {40, "1"}}, groups}))}));
}

TEST(MtextLayout, TheReaderKeepsTheFrame) {
  auto plain = ReadMtext({{1, "x"}});
  ASSERT_EQ(plain->model.EntTextAry.size(), 1u);
  EXPECT_FALSE(plain->model.EntTextAry[0].wraps);  // no group 41: no wrapping
  // Older files: the columns in the extended data of ACAD.
  auto older = ReadMtext({{41, "20"}, {46, "50"}, {1, "x"}, {1001, "ACAD"},
                          {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"}, {1070, "75"}, {1070, "2"}, {1070, "76"},
                          {1070, "3"}, {1070, "48"}, {1040, "20.0"}, {1070, "49"}, {1040, "1.5"}, {1070, "50"},
                          {1070, "2"}, {1040, "10"}, {1040, "0"}, {1000, "ACAD_MTEXT_COLUMN_INFO_END"}});
  ASSERT_EQ(older->model.EntTextAry.size(), 1u);
  const TTextBlk& o = older->model.EntTextAry[0];
  EXPECT_TRUE(o.wraps);
  EXPECT_EQ(o.code41, 20);
  EXPECT_EQ(o.columns.height, 50);
  EXPECT_EQ(o.columns.count, 3);
  EXPECT_EQ(o.columns.width, 20);
  EXPECT_EQ(o.columns.gutter, 1.5);
  EXPECT_EQ(o.columns.heights, (QList<double>{10, 0}));
  // Newer files: the embedded object, whose groups are not the text's.
  auto newer = ReadMtext({{41, "20"}, {44, "1.0"}, {1, "x"}, {101, "Embedded Object"}, {70, "1"}, {10, "1"},
                          {11, "0"}, {40, "20"}, {41, "30"}, {71, "2"}, {72, "0"}, {44, "20"}, {45, "2"}, {73, "1"}});
  ASSERT_EQ(newer->model.EntTextAry.size(), 1u);
  const TTextBlk& n = newer->model.EntTextAry[0];
  EXPECT_EQ(n.code44, 1.0);
  EXPECT_EQ(n.columns.height, 30);
  EXPECT_EQ(n.columns.width, 20);
  EXPECT_EQ(n.columns.gutter, 2);
  EXPECT_EQ(n.columns.count, 100);  // dynamic, as many as it takes
}

std::vector<CanvasCall> PaintRead(const DxfPairs& groups) {
  auto read = ReadMtext(groups);
  PrepareModel(read->model);
  if (read->model.EntTextAry.size() != 1) return {};
  const TTextBlk& t = read->model.EntTextAry[0];
  RecordingCanvas canvas;  // 8 pixels a character
  PaintText(canvas, {0, 0}, t, ReplaceSpecialCodes(t.str), {0, 0, 0}, 0, 0.1);
  return canvas.callsOf(Kind::TextOut);
}

TEST(MtextLayout, PaintedWrappedInColumnsAndInHeights) {
  // Height 1 at 0.1 units a pixel: 8 pixels a character are 0.8 units, so a
  // reference width of 4 holds five characters.
  const auto wrapped = PaintRead({{41, "4"}, {1, "abc def ghi"}});
  ASSERT_EQ(wrapped.size(), 3u);
  EXPECT_EQ(wrapped[0].text, QStringLiteral("abc"));
  EXPECT_EQ(wrapped[2].text, QStringLiteral("ghi"));
  EXPECT_EQ(wrapped[1].point.x(), wrapped[0].point.x());
  EXPECT_EQ(wrapped[1].point.y() - wrapped[0].point.y(), 17);  // a pitch of 1.7 units
  // Columns 5 wide and 1 apart; a column 2 units tall holds one line.
  const auto columned = PaintRead({{41, "4"}, {46, "2"}, {1, "abc def"}, {1001, "ACAD"},
                                   {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"}, {1070, "75"}, {1070, "1"},
                                   {1070, "76"}, {1070, "2"}, {1070, "48"}, {1040, "4"}, {1070, "49"},
                                   {1040, "1"}, {1000, "ACAD_MTEXT_COLUMN_INFO_END"}});
  ASSERT_EQ(columned.size(), 2u);
  EXPECT_EQ(columned[1].point.x() - columned[0].point.x(), 50);
  EXPECT_EQ(columned[1].point.y(), columned[0].point.y());
  // A taller run gets its own font and shares the line's baseline.
  const auto sized = PaintRead({{1, "a{\\H2x;B}c"}});
  ASSERT_EQ(sized.size(), 3u);
  EXPECT_EQ(sized[0].font.cellHeight, 13);
  EXPECT_EQ(sized[1].font.cellHeight, 26);
  EXPECT_EQ(sized[1].text, QStringLiteral("B"));
  EXPECT_EQ(sized[1].point.x() - sized[0].point.x(), 8);
  const int baseline0 = sized[0].point.y() + 11;  // 0.855 of each cell
  const int baseline1 = sized[1].point.y() + 22;
  EXPECT_NEAR(baseline0, baseline1, 1);
  EXPECT_EQ(sized[2].point.y(), sized[0].point.y());
}

TEST(MtextLayout, TheFootprintCoversTheWrappedLines) {
  TTextBlk t = Mtext(QStringLiteral("one two three four five six"), 4);
  const WorldBox wrapped = TextBox(t);
  t.wraps = false;
  const WorldBox single = TextBox(t);
  EXPECT_GT(single.max.y - wrapped.min.y, 3 * (single.max.y - single.min.y));
}

}  // namespace
