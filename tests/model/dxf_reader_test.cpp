/*
 * Feeds small DXF texts to the reader and checks the model, version, error report and message
 * boxes that come out. Most tests build pairs with the fixture helpers and call ReadText, which
 * starts from a fresh outcome. Tests that need a certain path, a reused model or a progress
 * indicator write the file through DxfFiles and read it by path. The rules checked include when a
 * bad value ends the read, when a default layer appears and how bytes become text.
 */
#include "model/dxf_reader.h"
#include "model/layer_colour.h"
#include "platform/code_page.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <clocale>

namespace {

const DxfPairs kHeader = Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"},
                                            {9, "$DWGCODEPAGE"}, {3, "ANSI_932"}});

// Gives six pairs and no end marker, since the next code 0 closes the entity. std::to_string
// writes six decimals with the locale's separator, so 1 becomes 1.000000 only while the numeric
// locale uses a point.
DxfPairs Line(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
  return {{0, "LINE"}, {8, layer}, {10, std::to_string(x1)}, {20, std::to_string(y1)},
          {11, std::to_string(x2)}, {21, std::to_string(y2)}};
}

TEST(DxfReader, HeaderGivesVersionAndCodePage) {
  auto read = ReadText(DxfFile({kHeader, Section("ENTITIES", Line(0, 0, 1, 1))}));
  EXPECT_EQ(read->version, QStringLiteral("AC1015"));
  EXPECT_EQ(read->model.DwgCodePage, QStringLiteral("ANSI_932"));
  EXPECT_TRUE(read->errorReport.isEmpty());
  EXPECT_TRUE(read->messages.shown().empty());

  // Without a header section both texts stay empty and the entities are still read.
  auto bare = ReadText(DxfFile({Section("ENTITIES", Line(0, 0, 1, 1))}));
  EXPECT_TRUE(bare->version.isEmpty());
  EXPECT_TRUE(bare->model.DwgCodePage.isEmpty());
}

// $INSUNITS sets the drawing's unit for printing to scale; a value that is no
// number leaves it unitless without stopping the read.
TEST(DxfReader, HeaderGivesTheDrawingUnits) {
  struct Case {
    const char* value;
    int units;
  };
  // The blank in " 1" must not hinder the conversion. The last two values fall back to 0, whereas
  // a bad number in an entity's coordinate ends the read.
  for (const Case& c : {Case{"6", 6}, Case{" 1", 1}, Case{"metre", 0}, Case{"", 0}}) {
    auto read = ReadText(DxfFile({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, c.value}}),
                                  Section("ENTITIES", Line(0, 0, 1, 1))}));
    EXPECT_EQ(read->model.InsUnits, c.units) << c.value;
    EXPECT_TRUE(read->errorReport.isEmpty()) << c.value;
    // The line stands after the bad header value, so finding it proves that the read went on.
    EXPECT_EQ(read->model.EntLineAry.size(), 1) << c.value;
  }
  EXPECT_EQ(ReadText(DxfFile({kHeader}))->model.InsUnits, 0);
}

TEST(DxfReader, ASecondReadLeavesNothingOfTheFirst) {
  DxfFiles files;
  // The first file fills the version, code page, layers, blocks, lines and texts. The second holds
  // a lone circle, so anything else found after it is a leftover.
  const QString first = files.write(DxfFile(
      {kHeader, Section("TABLES", LayerTable({{"WALL", 3, 0}})),
       Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {0, "ENDBLK"}}),
       Section("ENTITIES", Concat({Line(0, 0, 1, 1), {{0, "TEXT"}, {1, "x"}}}))}));
  const QString second = files.write(DxfFile({Section("ENTITIES", {{0, "CIRCLE"}, {40, "2"}})}));
  // One outcome serves both reads on purpose: ReadText makes a new one each time and could not
  // show leftovers.
  ReadOutcome outcome;
  ReadDxf(outcome.model, first, nullptr, outcome.messages, WindowParent::None,
          outcome.errorReport, TextEncoding::Utf8, outcome.version);
  // Without this check the empty lists below would prove nothing if the first read had failed.
  ASSERT_EQ(outcome.model.EntLineAry.size(), 1);
  ReadDxf(outcome.model, second, nullptr, outcome.messages, WindowParent::None,
          outcome.errorReport, TextEncoding::Utf8, outcome.version);
  const DrawingModel& m = outcome.model;
  EXPECT_TRUE(m.EntLineAry.empty());
  EXPECT_TRUE(m.EntTextAry.empty());
  EXPECT_TRUE(m.BlockAry.empty());
  EXPECT_TRUE(m.BlkLineAry.empty());
  EXPECT_TRUE(m.DwgCodePage.isEmpty());
  EXPECT_TRUE(outcome.version.isEmpty());
  // The second file names no layer, so this single layer 0 is the reader's default and WALL is
  // gone.
  ASSERT_EQ(m.LayerAry.size(), 1);
  EXPECT_EQ(m.LayerAry[0].Name, QStringLiteral("0"));
  EXPECT_EQ(m.EntCircleAry.size(), 1);
}

// A layer is hidden either by bit 1 of code 70 or by a negative colour. FrozenBit has 65, which is
// 64 + 1, so the flag must be tested as a bit and not compared with 1. The colour keeps its sign,
// as OFF shows with -5.
TEST(DxfReader, LayerTable) {
  auto read = ReadText(DxfFile({Section(
      "TABLES", LayerTable({{"0", 7, 0}, {"WALL", 3, 0}, {"FROZEN", 2, 1}, {"OFF", -5, 0},
                            {"FrozenBit", 4, 65}}))}));
  const auto& layers = read->model.LayerAry;
  ASSERT_EQ(layers.size(), 5);
  EXPECT_EQ(layers[1].Name, QStringLiteral("WALL"));
  EXPECT_EQ(layers[1].color, 3);
  // The fixture writes the line type in lower case, so the capitals come from the reader.
  EXPECT_EQ(layers[1].ltype, QStringLiteral("CONTINUOUS"));
  EXPECT_TRUE(layers[1].visible);
  EXPECT_FALSE(layers[2].visible);
  EXPECT_EQ(layers[3].color, -5);
  EXPECT_FALSE(layers[3].visible);
  EXPECT_FALSE(layers[4].visible);
  EXPECT_EQ(layers[4].code70, 65);
}

TEST(DxfReader, LayersEntitiesNameAreAddedAndAFileWithoutLayersGetsLayerZero) {
  auto read = ReadText(DxfFile({Section("ENTITIES", Line(0, 0, 1, 1, "MISSING"))}));
  const auto& layers = read->model.LayerAry;
  // Layer 0 is not added beside MISSING: the default appears when the list would otherwise stay
  // empty.
  ASSERT_EQ(layers.size(), 1);
  EXPECT_EQ(layers[0].Name, QStringLiteral("MISSING"));
  EXPECT_EQ(layers[0].color, 7);
  EXPECT_EQ(layers[0].ltype, QStringLiteral("CONTINUOUS"));
  EXPECT_TRUE(layers[0].visible);
  // The entity has no code 62, so its colour is that of the layer just added.
  EXPECT_EQ(read->model.EntLineAry[0].color, 7);

  auto empty = ReadText(DxfFile({Section("ENTITIES", {})}));
  ASSERT_EQ(empty->model.LayerAry.size(), 1);
  EXPECT_EQ(empty->model.LayerAry[0].Name, QStringLiteral("0"));
}

// A lookup can change the model: an unknown name is appended with colour 7. The second lookup of
// "a" must find that entry, so the list ends with 2 layers and not 3. A negative colour is
// returned as it is stored.
TEST(DxfReader, LayerColorOfAddsOnceAndFindsExactNames) {
  DrawingModel model;
  AppendDefaultLayer(model, QStringLiteral("A"));
  model.LayerAry[0].color = -3;
  EXPECT_EQ(LayerColorOf(model, QStringLiteral("A")), -3);
  EXPECT_EQ(LayerColorOf(model, QStringLiteral("a")), 7);  // case-sensitive: a new layer
  EXPECT_EQ(LayerColorOf(model, QStringLiteral("a")), 7);
  EXPECT_EQ(model.LayerAry.size(), 2);
}

// The UCS entry uses codes 2, 10 and 40 just as a view does. If the reader still filled the last
// view after ENDTAB, SIDE would end up named MYUCS with a height of 99.
TEST(DxfReader, ViewTableSurvivesTheTablesAfterIt) {
  const DxfPairs tables = {
      {0, "TABLE"}, {2, "VIEW"},
      {0, "VIEW"}, {2, "FRONT"}, {10, "1.5"}, {20, "2.5"}, {40, "10"}, {41, "20"}, {70, "0"},
      {0, "VIEW"}, {2, "SIDE"}, {10, "3"}, {20, "4"}, {40, "5"}, {41, "6"}, {70, "1"},
      {0, "ENDTAB"},
      {0, "TABLE"}, {2, "UCS"}, {0, "UCS"}, {2, "MYUCS"}, {10, "99"}, {40, "99"}, {0, "ENDTAB"}};
  auto read = ReadText(DxfFile({Section("TABLES", tables)}));
  const auto& views = read->model.ViewAry;
  ASSERT_EQ(views.size(), 2);
  EXPECT_EQ(views[0].name, QStringLiteral("FRONT"));
  EXPECT_EQ(views[0].center.x, 1.5L);
  EXPECT_EQ(views[0].center.y, 2.5L);
  EXPECT_EQ(views[0].height, 10.0);
  EXPECT_EQ(views[0].width, 20.0);
  EXPECT_EQ(views[1].name, QStringLiteral("SIDE"));
  EXPECT_EQ(views[1].height, 5.0);
  EXPECT_EQ(views[1].code70, 1);
}

// The value line is dropped along with its code line, so the LINE after abc creates nothing.
// Skipping the code line alone would swap codes and values for the rest of the file.
TEST(DxfReader, ACodeLineThatIsNotANumberIsPassedOver) {
  auto read = ReadText("0\nSECTION\n2\nENTITIES\nabc\nLINE\n0\nLINE\n10\n1\n0\nENDSEC\n0\nEOF\n");
  EXPECT_TRUE(read->errorReport.isEmpty());
  ASSERT_EQ(read->model.EntLineAry.size(), 1);
  EXPECT_EQ(read->model.EntLineAry[0].st.x, 1.0L);
}

TEST(DxfReader, ABadValueStopsTheReadAndKeepsWhatWasRead) {
  // Pair 21 is the bad one: lines 41 and 42.
  DxfPairs pairs = Concat({{{0, "SECTION"}, {2, "ENTITIES"}}, Line(0, 0, 1, 1), Line(2, 2, 3, 3),
                           {{999, "a"}, {999, "b"}, {999, "c"}, {999, "d"}, {999, "e"}},
                           {{0, "LINE"}, {10, "1,5"}, {20, "7"}}});
  ASSERT_EQ(pairs[20].value, "1,5");
  DxfFiles files;
  const QString path = files.write(DxfText(pairs), QStringLiteral("bad.dxf"));
  // Make sure the locale's separator plays no part.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  auto read = ReadFile(path);
  // The locale holds for the whole process, so it is put back before later tests format or parse
  // numbers with it.
  std::setlocale(LC_NUMERIC, "C");
  // The report reads as code line, code, value line and value.
  EXPECT_EQ(read->errorReport, QStringLiteral("41:10/42:1,5"));
  // A bad value shows its box even without a parent window, unlike the busy message for unreadable
  // files.
  ASSERT_EQ(read->messages.shown().size(), 1);
  const ShownMessage& message = read->messages.shown()[0];
  EXPECT_EQ(message.caption, QStringLiteral("Pelthorne"));
  EXPECT_TRUE(message.text.endsWith(QStringLiteral("bad.dxf\n41 行=10\n42 行=1,5"))) << message.text.toStdString();
  // The message names the file without its folder.
  EXPECT_FALSE(message.text.contains(QLatin1Char('/')));
  // Two complete lines and the open one.
  ASSERT_EQ(read->model.EntLineAry.size(), 3);
  EXPECT_EQ(read->model.EntLineAry[1].ed.x, 3.0L);
  ASSERT_FALSE(read->model.LayerAry.empty());
}

TEST(DxfReader, UnreadableFilesReportBusyAndMissingFilesNothing) {
  DxfFiles files;
  auto missing = ReadFile(files.path(QStringLiteral("absent.dxf")));
  EXPECT_TRUE(missing->errorReport.isEmpty());
  EXPECT_TRUE(missing->messages.shown().empty());
  ASSERT_EQ(missing->model.LayerAry.size(), 1);
  EXPECT_EQ(missing->model.LayerAry[0].Name, QStringLiteral("0"));

  // A folder is there but cannot be read as a file.
  auto withoutParent = ReadFile(files.path(QString()), TextEncoding::Utf8, WindowParent::None);
  // An empty name makes path() return the temporary folder itself. The error report says busy with
  // or without a parent, but the box appears only when there is a parent window.
  EXPECT_EQ(withoutParent->errorReport, QStringLiteral("busy"));
  EXPECT_TRUE(withoutParent->messages.shown().empty());
  auto withParent = ReadFile(files.path(QString()), TextEncoding::Utf8, WindowParent::MainWindow);
  EXPECT_EQ(withParent->errorReport, QStringLiteral("busy"));
  ASSERT_EQ(withParent->messages.shown().size(), 1);
  EXPECT_EQ(withParent->messages.shown()[0].text, QStringLiteral("DXFファイルは使用中です．"));
  EXPECT_EQ(withParent->model.LayerAry.size(), 1);
}

TEST(DxfReader, LineEndsOfEveryKind) {
  // Assembled by hand because DxfFile joins its lines with a plain line feed and takes no other
  // line end.
  const DxfPairs pairs = Concat({Section("ENTITIES", Line(1, 2, 3, 4)), {{0, "EOF"}}});
  for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
    auto read = ReadText(DxfText(pairs, lineEnd));
    ASSERT_EQ(read->model.EntLineAry.size(), 1) << int(lineEnd[0]);
    EXPECT_EQ(read->model.EntLineAry[0].ed.y, 4.0L);
  }
  // Mixed endings, spaces and tabs around codes and values, no final line end.
  auto mixed = ReadText("  0\r\nSECTION\n  2\r\nENTITIES\n\t0 \nLINE\r\n 10\n  7.5  \r\n  0\nENDSEC");
  // The last value runs to the end of the data and no EOF pair follows, yet the line is kept.
  ASSERT_EQ(mixed->model.EntLineAry.size(), 1);
  EXPECT_EQ(mixed->model.EntLineAry[0].st.x, 7.5L);
}

TEST(DxfReader, ProgressIsResetAndMoves) {
  std::string text = DxfText(Section("ENTITIES", {}));
  DxfPairs lines;
  // Six pairs for each of 2000 lines make 12,000 pairs, enough to move the indicator more than ten
  // steps.
  for (int i = 0; i < 2000; ++i) {
    const DxfPairs line = Line(i, 0, i, 1);
    lines.insert(lines.end(), line.begin(), line.end());
  }
  DxfFiles files;
  const QString path = files.write(DxfFile({Section("ENTITIES", lines)}));
  // Every position the reader sets, in order.
  class RecordedProgress final : public ProgressIndicator {
  public:
    void setMaximum(int maximum) override { maximum_ = maximum; }
    void setPosition(int position) override { positions_.push_back(position); }
    // Returns 33 until a position is set, as if an earlier read had left the indicator there. A
    // reader that failed to reset it would go on from 34.
    int position() const override { return positions_.empty() ? 33 : positions_.back(); }
    int maximum() const { return maximum_; }
    const std::vector<int>& positions() const { return positions_; }

  private:
    int maximum_ = 0;
    std::vector<int> positions_;
  } progress;
  DrawingModel model;
  RecordingMessageBoxes messages;
  QString error;
  QString version;
  ReadDxf(model, path, &progress, messages, WindowParent::None, error, TextEncoding::Utf8, version);
  EXPECT_EQ(progress.maximum(), 50);
  // Reset from the 33 a reading before left, then one step at a time. The
  // step comes from an estimate of pairs per kilobyte, so the count may pass
  // the maximum on files of short lines.
  const std::vector<int>& positions = progress.positions();
  // Stops the test before front() could be called on an empty list.
  ASSERT_GT(positions.size(), 10u);
  EXPECT_EQ(positions.front(), 0);
  for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_EQ(positions[i], positions[i - 1] + 1) << i;
  EXPECT_EQ(model.EntLineAry.size(), 2000);
}

TEST(DxfReader, ThousandAndOneLinesAreExactlyThat) {
  DxfPairs lines;
  for (int i = 0; i < 1001; ++i) {
    const DxfPairs line = Line(i, 0, i, 1);
    lines.insert(lines.end(), line.begin(), line.end());
  }
  auto read = ReadText(DxfFile({Section("ENTITIES", lines)}));
  EXPECT_EQ(read->model.EntLineAry.size(), 1001);
  // The last entry still has its own x value, so no line was lost, doubled or moved.
  EXPECT_EQ(read->model.EntLineAry[1000].st.x, 1000.0L);
}

TEST(DxfReader, JapaneseTextArrivesTheSameFromCp932AndUtf8) {
  const QString japanese = QStringLiteral("配管図 ①ｱｲｳ 表示");
  const QByteArray sjis = EncodeCp932(japanese);
  const QByteArray utf8 = japanese.toUtf8();
  // The same bytes serve as table layer, entity layer and text, so one wrong decoding shows in all
  // three places.
  const auto text = [](const QByteArray& bytes, const char* version) {
    return DxfFile({Section("HEADER", {{9, "$ACADVER"}, {1, version}}),
                    Section("TABLES", LayerTable({{bytes.toStdString(), 3, 0}})),
                    Section("ENTITIES", {{0, "TEXT"}, {8, bytes.toStdString()}, {1, bytes.toStdString()},
                                         {0, "MTEXT"}, {8, bytes.toStdString()}, {3, "\\U+3042"}, {1, "x"}})});
  };
  // The encoding is passed in by the caller, so the version is given twice: once in the header and
  // once to choose the encoding.
  auto fromSjis = ReadText(text(sjis, "AC1015"), EncodingForVersion(QStringLiteral("AC1015")));
  auto fromUtf8 = ReadText(text(utf8, "AC1032"), EncodingForVersion(QStringLiteral("AC1032")));
  for (const ReadOutcome* read : {fromSjis.get(), fromUtf8.get()}) {
    ASSERT_EQ(read->model.EntTextAry.size(), 2);
    EXPECT_EQ(read->model.EntTextAry[0].str, japanese);
    EXPECT_EQ(read->model.EntTextAry[0].layer, japanese);
    // The text has no code 62 and takes colour 3 from its layer, which works only if both layer
    // names decode alike.
    EXPECT_EQ(read->model.EntTextAry[0].color, 3);
    EXPECT_EQ(read->model.LayerAry[0].Name, japanese);
    // A name decoded differently in the entity would have added a second layer.
    EXPECT_EQ(read->model.LayerAry.size(), 1);
    // The code 3 piece comes before the code 1 piece, and the escape \U+3042 becomes one character
    // whatever the file's encoding.
    EXPECT_EQ(read->model.EntTextAry[1].str, QStringLiteral("あx"));
  }
}

// The change comes between AC1018 and AC1021. The results fit a comparison as text: an empty
// version sorts before AC1021, and AC2.10 sorts after it because 2 is greater than 1 in the third
// place.
TEST(DxfReader, EncodingChoiceFollowsTheVersion) {
  const std::pair<const char*, TextEncoding> cases[] = {
      {"", TextEncoding::AnsiCodePage},       {"AC1009", TextEncoding::AnsiCodePage},
      {"AC1018", TextEncoding::AnsiCodePage}, {"AC1021", TextEncoding::Utf8},
      {"AC1032", TextEncoding::Utf8},         {"AC2.10", TextEncoding::Utf8},
  };
  for (const auto& [version, encoding] : cases) {
    EXPECT_EQ(EncodingForVersion(QString::fromLatin1(version)), encoding) << version;
  }
}

// Left in place, the three bytes would make the first code line no number. The pair that opens the
// section would be passed over and the version never found.
TEST(DxfReader, AUtf8ByteOrderMarkIsNotPartOfTheFirstCode) {
  auto read = ReadText("\xEF\xBB\xBF" + DxfFile({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1032"}})}));
  EXPECT_EQ(read->version, QStringLiteral("AC1032"));
}

}  // namespace
