/*
 * Builds Jw_cad drawings in memory with JwwWriter, reads them with ReadJwwBytes and checks the
 * DrawingModel that results. Figure tests go through Drawing, which writes a figure list and an
 * empty block list, and then through Read, which expects the bytes to be accepted. Block tests
 * write both lists themselves, figures first and definitions second, each led by its count. The
 * bad-input tests cut, overstate or corrupt the bytes, then look at the error report and at the
 * figures left in the model.
 */
#include "model/jww_reader.h"

#include "tests/model/jww_fixture.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sys/stat.h>

namespace {

constexpr double kPi = std::numbers::pi;
using Base = JwwWriter::Base;

// A drawing of the figures `add` writes into the figure list, and no blocks.
template <class Add>
QByteArray Drawing(const JwwWriter::Header& header, std::uint32_t figures, Add add) {
  JwwWriter w(header);
  // The count stands ahead of the figures, so a figure added to a lambda needs the number passed
  // in raised too.
  w.count(figures);
  add(w);
  w.count(0);
  return w.bytes();
}

template <class Add>
QByteArray Drawing(std::uint32_t figures, Add add) {
  return Drawing(JwwWriter::Header(), figures, add);
}

// Accepted is not the same as read whole: a drawing cut short also has read set and carries an
// errorReport, so tests that need a complete read take outcome and check the report. ASSERT cannot
// stand here because the function returns a value.
DrawingModel Read(const QByteArray& bytes, JwwRead* outcome = nullptr) {
  DrawingModel m;
  const JwwRead read = ReadJwwBytes(m, bytes);
  EXPECT_TRUE(read.read);
  if (outcome) *outcome = read;
  return m;
}

double X(const TAcadPoint& p) { return static_cast<double>(p.x); }
double Y(const TAcadPoint& p) { return static_cast<double>(p.y); }

TEST(JwwReader, LineKeepsItsEndsLayerPenAndLineType) {
  JwwRead read;
  const DrawingModel m = Read(Drawing(1, [](JwwWriter& w) {
    w.line({.lineType = 5, .pen = 8, .layer = 0xA, .group = 3}, 1, 2, 30.5, -4);
  }), &read);
  EXPECT_EQ(read.errorReport, QString());
  ASSERT_EQ(m.EntLineAry.size(), 1);
  const TAcadLineBlk& line = m.EntLineAry[0];
  EXPECT_EQ(X(line.st), 1);
  EXPECT_EQ(Y(line.st), 2);
  EXPECT_EQ(X(line.ed), 30.5);
  EXPECT_EQ(Y(line.ed), -4);
  // The group digit comes first and the layer is hexadecimal: group 3, layer 0xA.
  EXPECT_EQ(line.layer, QStringLiteral("3-A"));
  EXPECT_EQ(line.color, 1);  // pen 8 is red in the header
  EXPECT_EQ(line.ltype, QStringLiteral("DASHDOT"));
  EXPECT_EQ(m.InsUnits, 4);
  EXPECT_EQ(m.DwgCodePage, QStringLiteral("CP932"));
}

TEST(JwwReader, RoundFiguresBecomeCirclesArcsAndEllipses) {
  const DrawingModel m = Read(Drawing(5, [](JwwWriter& w) {
    w.round({}, 10, 20, 5, 0, 2 * kPi, 0, 1, true);                // circle
    // Start, sweep and tilt are written in radians and arcs are kept in degrees: tilt 45 plus
    // start 90 gives 135, and the sweep of 90 ends at 225.
    w.round({}, 0, 0, 3, kPi / 2, kPi / 2, kPi / 4, 1, false);     // arc, tilted
    // A sweep of -90 degrees from 0 ends at -90. The ends change places, so that the arc is kept
    // running upwards, from -90 to 0.
    w.round({}, 0, 0, 3, 0, -kPi / 2, 0, 1, false);                // arc drawn clockwise
    w.round({}, 1, 1, 4, 0, kPi, kPi / 6, 0.5, false);             // flat ellipse arc
    w.round({}, 1, 1, 4, 0, 2 * kPi, 0, 2, true);                  // ellipse taller than wide
  }));
  ASSERT_EQ(m.EntCircleAry.size(), 1);
  EXPECT_EQ(m.EntCircleAry[0].hankei, 5);
  EXPECT_EQ(X(m.EntCircleAry[0].center), 10);
  ASSERT_EQ(m.EntArcAry.size(), 2);
  EXPECT_NEAR(m.EntArcAry[0].st, 135, 1e-9);
  EXPECT_NEAR(m.EntArcAry[0].ed, 225, 1e-9);
  EXPECT_NEAR(m.EntArcAry[1].st, -90, 1e-9);
  EXPECT_NEAR(m.EntArcAry[1].ed, 0, 1e-9);
  ASSERT_EQ(m.EntEllipseAry.size(), 2);
  // endpoint is the end of the long axis measured from the centre, so (1,1) is not in it: a length
  // of 4 turned by 30 degrees. The tilt lives in this vector alone, and kaisi and owari stay 0 and
  // pi, in radians unlike an arc's degrees.
  const TEllipseBlk& flat = m.EntEllipseAry[0];
  EXPECT_NEAR(X(flat.endpoint), 4 * std::cos(kPi / 6), 1e-12);
  EXPECT_NEAR(Y(flat.endpoint), 4 * std::sin(kPi / 6), 1e-12);
  EXPECT_EQ(flat.henpei, 0.5);
  EXPECT_NEAR(flat.kaisi, 0, 1e-12);
  EXPECT_NEAR(flat.owari, kPi, 1e-12);
  // A ratio of 2 makes the upright axis 4 * 2 = 8, longer than the one written. It becomes the
  // long axis (0,8), and the ratio turns over to 4 / 8 = 0.5. Changing axes can move where the
  // angles begin, so only their span is compared.
  const TEllipseBlk& tall = m.EntEllipseAry[1];
  EXPECT_NEAR(X(tall.endpoint), 0, 1e-12);
  EXPECT_NEAR(Y(tall.endpoint), 8, 1e-12);
  EXPECT_EQ(tall.henpei, 0.5);
  EXPECT_NEAR(tall.owari - tall.kaisi, 2 * kPi, 1e-12);
}

TEST(JwwReader, PointsKeepAllButTemporaryOnes) {
  const DrawingModel m = Read(Drawing(3, [](JwwWriter& w) {
    w.point({}, 1, 2);
    w.point({}, 3, 4, true);
    w.point({.lineType = 100}, 5, 6);  // an arrow marker, with its code, angle and size
  }));
  ASSERT_EQ(m.EntPointAry.size(), 2);
  EXPECT_EQ(X(m.EntPointAry[0].pt), 1);
  EXPECT_EQ(X(m.EntPointAry[1].pt), 5);
}

TEST(JwwReader, TextsInBothEncodings) {
  struct Case {
    std::uint32_t version;
    bool utf16;
    const char* codePage;
  };
  for (const Case& c : {Case{600, false, "CP932"}, Case{700, true, "UTF-16"}, Case{300, false, "CP932"}}) {
    SCOPED_TRACE(c.version);
    JwwWriter::Header header;
    header.version = c.version;
    header.utf16 = c.utf16;
    JwwRead read;
    const DrawingModel m = Read(Drawing(header, 3, [](JwwWriter& w) {
      w.text({.pen = 2}, 10, 20, 3, 4, 30, QStringLiteral("居間 8帖"));
      w.text({}, 0, 0, 3, 3, 0, QString());  // nothing to show
      w.text({}, 0, 0, 3, 3, 0, QStringLiteral("^@BMpicture.bmp"));
    }), &read);
    EXPECT_EQ(read.errorReport, QString());
    EXPECT_EQ(read.utf16, c.utf16);
    EXPECT_EQ(m.DwgCodePage, QString::fromLatin1(c.codePage));
    // Three texts were written and one is kept: the empty one and the ^@BM one are dropped without
    // an error.
    ASSERT_EQ(m.EntTextAry.size(), 1);
    const TTextBlk& t = m.EntTextAry[0];
    EXPECT_EQ(t.str, QStringLiteral("居間 8帖"));
    EXPECT_EQ(X(t.pt10), 10);
    EXPECT_EQ(Y(t.pt10), 20);
    EXPECT_EQ(t.code40, 4);
    EXPECT_EQ(t.code41, 0.75);
    EXPECT_EQ(t.code50, 30);
    EXPECT_EQ(t.color, 7);  // black ink
  }
}

TEST(JwwReader, SettingsKeptAsTextsAreNoDrawing) {
  const DrawingModel m = Read(Drawing(1, [](JwwWriter& w) {
    w.tag("CDataMoji");
    w.base({});
    w.real(0), w.real(-1000), w.real(0), w.real(-1000);
    w.u32(1);
    w.real(3), w.real(3), w.real(0), w.real(0);
    w.string(QString());
    w.string(QStringLiteral("Printer_Orientation = 0"));
  }));
  EXPECT_TRUE(m.EntTextAry.isEmpty());
}

TEST(JwwReader, SolidsKeepTheirCornersAndColours) {
  const DrawingModel m = Read(Drawing(3, [](JwwWriter& w) {
    // Stored as corners 1, 4, 2, 3 of the square (0,0) (1,0) (1,1) (0,1).
    w.solid({.pen = 8}, {0, 0, 0, 1, 1, 0, 1, 1});
    w.solid({.pen = 10}, {0, 0, 0, 1, 1, 0, 1, 1}, 0xFF0000);  // its own colour: blue
    w.solid({.lineType = 101, .pen = 3}, {5, 5, 2, 1, 0, 0, 2 * kPi, 100});  // a disc
  }));
  ASSERT_EQ(m.EntSolidAry.size(), 2);
  // The stored pairs land in p1, p3, p2 and p4 in turn: the second pair (0,1) is p3 and the third
  // (1,0) is p2.
  const TSolidBlk& s = m.EntSolidAry[0];
  // Drawn p1, p2, p4, p3 as a DXF solid is: the square's corners in turn.
  EXPECT_EQ(X(s.p1), 0);
  EXPECT_EQ(Y(s.p1), 0);
  EXPECT_EQ(X(s.p2), 1);
  EXPECT_EQ(Y(s.p2), 0);
  EXPECT_EQ(X(s.p4), 1);
  EXPECT_EQ(Y(s.p4), 1);
  EXPECT_EQ(X(s.p3), 0);
  EXPECT_EQ(Y(s.p3), 1);
  EXPECT_EQ(s.color, 1);
  // Blue is the high byte of the stored colour, so 0xFF0000 gives index 5. Taken as red-green-blue
  // it would give red, index 1.
  EXPECT_EQ(m.EntSolidAry[1].color, 5);
  ASSERT_EQ(m.EntHatchAry.size(), 1);
  EXPECT_TRUE(m.EntHatchAry[0].solid);
  ASSERT_EQ(m.EntHatchAry[0].loops.size(), 1);
  for (const TLwpVer& v : m.EntHatchAry[0].loops[0]) {
    EXPECT_NEAR(std::hypot(X(v.code10) - 5, Y(v.code10) - 5), 2, 1e-9);
  }
}

TEST(JwwReader, DimensionsBecomeTheirLinesAndTexts) {
  // Versions are stored times a hundred, so these are 3.51 and 6.00, one on each side of 4.20.
  for (const std::uint32_t version : {351u, 600u}) {
    SCOPED_TRACE(version);
    JwwWriter::Header header;
    header.version = version;
    const DrawingModel m = Read(Drawing(header, 1, [](JwwWriter& w) { w.dimension({}, 0, 0, 100, 0, "1,000"); }));
    // From 4.20 on an extension line comes too (the other one has no length).
    ASSERT_EQ(m.EntLineAry.size(), version >= 420 ? 2 : 1);
    EXPECT_EQ(X(m.EntLineAry[0].ed), 100);
    ASSERT_EQ(m.EntTextAry.size(), 1);
    EXPECT_EQ(m.EntTextAry[0].str, QStringLiteral("1,000"));
  }
}

TEST(JwwReader, LayersAreNamedAndHiddenAsJwCadShowsThem) {
  JwwWriter::Header header;
  header.groupState[1] = 0;     // group 1 hidden
  header.layerState[2][3] = 0;  // layer 2-3 hidden
  header.layerState[0][1] = 1;  // shown, not editable
  header.layerName[0][1] = QStringLiteral("壁");
  header.layerName[0][2] = QStringLiteral("建具");
  header.layerName[2][2] = QStringLiteral("建具");
  // The figures are written out of layer order, 2-2 before 1-5, while the list comes back by group
  // and layer, with just the six layers that hold figures.
  const DrawingModel m = Read(Drawing(header, 6, [](JwwWriter& w) {
    w.line({.layer = 0, .group = 0}, 0, 0, 1, 1);
    w.line({.layer = 1, .group = 0}, 0, 0, 1, 1);
    w.line({.layer = 2, .group = 0}, 0, 0, 1, 1);
    w.line({.layer = 2, .group = 2}, 0, 0, 1, 1);
    w.line({.layer = 5, .group = 1}, 0, 0, 1, 1);
    w.line({.layer = 3, .group = 2}, 0, 0, 1, 1);
  }));
  struct Expected {
    const char* name;
    bool visible;
  };
  // A layer without a name goes by its digits, and a name used once stands alone. The name shared
  // by 0-2 and 2-2 gets the digits in front, which keeps the two apart. A layer shows only when
  // both it and its group are on: 1-5 is hidden by its group, 2-3 by its own state.
  const Expected expected[] = {{"0-0", true},  {"壁", true},      {"0-2 建具", true},
                               {"1-5", false}, {"2-2 建具", true}, {"2-3", false}};
  ASSERT_EQ(m.LayerAry.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(m.LayerAry[i].Name, QString::fromUtf8(expected[i].name));
    EXPECT_EQ(m.LayerAry[i].visible, expected[i].visible) << expected[i].name;
  }
  EXPECT_EQ(m.EntLineAry[1].layer, QStringLiteral("壁"));
}

TEST(JwwReader, NestedBlocksAreDefinedAndReferenced) {
  JwwWriter w;
  w.count(2);
  // References come before the definitions they point to: this one to block 1, and block 1 in turn
  // to block 2. Their names can be settled only after the block list is read.
  w.blockReference({}, 100, 50, 2, 2, kPi / 2, 1);
  w.blockReference({}, 0, 0, 1, 1, 0, 9);  // no such block
  w.count(2);
  // The last number says how many of the following objects belong to the block, here the line and
  // the nested reference. The name is kept up to the @@.
  w.blockDefinition({}, 1, QStringLiteral("窓@@SfigorgFlag@@4"), 2);
  w.line({}, 0, 0, 10, 0);
  w.blockReference({}, 5, 5, 1, 1, 0, 2);
  w.blockDefinition({}, 2, QStringLiteral("把手"), 1);
  w.round({}, 0, 0, 1, 0, 2 * kPi, 0, 1, true);
  JwwRead read;
  const DrawingModel m = Read(w.bytes(), &read);
  EXPECT_EQ(read.errorReport, QString());
  ASSERT_EQ(m.BlockAry.size(), 2);
  EXPECT_EQ(m.BlockAry[0].name, QStringLiteral("窓"));
  EXPECT_EQ(m.BlockAry[1].name, QStringLiteral("把手"));
  ASSERT_EQ(m.BlockAry[0].InsertAry.size(), 1);
  EXPECT_EQ(m.BlockAry[0].InsertAry[0].name, QStringLiteral("把手"));
  ASSERT_EQ(m.EntInsertAry.size(), 2);
  EXPECT_EQ(m.EntInsertAry[0].name, QStringLiteral("窓"));
  EXPECT_NEAR(m.EntInsertAry[0].rotate, 90, 1e-12);
  EXPECT_EQ(static_cast<double>(m.EntInsertAry[0].scale.x), 2);
  // The reference to number 9 stays as an insert and raises no error, but its name must not match
  // a real block, or that block would be drawn in its place.
  EXPECT_NE(m.EntInsertAry[1].name, m.BlockAry[0].name);
  EXPECT_NE(m.EntInsertAry[1].name, m.BlockAry[1].name);
  ASSERT_EQ(m.BlkLineAry.size(), 1);
  EXPECT_EQ(m.BlkLineAry[0].bname, QStringLiteral("窓"));
  ASSERT_EQ(m.BlkCircleAry.size(), 1);
  EXPECT_EQ(m.BlkCircleAry[0].bname, QStringLiteral("把手"));
  EXPECT_TRUE(m.EntLineAry.isEmpty());
}

// Inserts find their block by name, not by number, so two blocks may not share one and a nameless
// block needs one made up. The first to come keeps A.
TEST(JwwReader, BlockNamesStayApart) {
  JwwWriter w;
  w.count(0);
  w.count(3);
  w.blockDefinition({}, 1, QStringLiteral("A"), 0);
  w.blockDefinition({}, 2, QStringLiteral("A"), 0);
  w.blockDefinition({}, 3, QString(), 0);
  const DrawingModel m = Read(w.bytes());
  ASSERT_EQ(m.BlockAry.size(), 3);
  EXPECT_EQ(m.BlockAry[0].name, QStringLiteral("A"));
  EXPECT_NE(m.BlockAry[1].name, QStringLiteral("A"));
  EXPECT_FALSE(m.BlockAry[2].name.isEmpty());
}

// A later version may keep more settings after the header than the ones
// described: the figure list is found where its first class is named.
TEST(JwwReader, SettingsBeyondTheKnownHeaderAreSkipped) {
  JwwWriter w;
  for (int i = 0; i < 37; ++i) w.u8(static_cast<std::uint8_t>(i * 7));
  w.count(1);
  w.line({}, 0, 0, 3, 4);
  w.count(0);
  JwwRead read;
  const DrawingModel m = Read(w.bytes(), &read);
  EXPECT_EQ(read.errorReport, QString());
  ASSERT_EQ(m.EntLineAry.size(), 1);
  EXPECT_EQ(X(m.EntLineAry[0].ed), 3);
}

TEST(JwwReader, VersionCells) {
  JwwRead read;
  read.version = 700;
  EXPECT_EQ(read.versionCell(), QStringLiteral("JWW 7.00"));
  read.version = 600;
  EXPECT_EQ(read.versionCell(), QStringLiteral("JWW 6.00"));
  read.version = 351;
  EXPECT_EQ(read.versionCell(), QStringLiteral("JWW 3.51"));
}

// --- Bad input ---------------------------------------------------------

QByteArray SmallDrawing() {
  JwwWriter::Header header;
  header.version = 700;
  header.utf16 = true;
  JwwWriter w(header);
  w.count(5);
  w.line({}, 0, 0, 1, 1);
  w.text({}, 0, 0, 3, 3, 0, QStringLiteral("洋室"));
  w.round({}, 0, 0, 2, 0, 1, 0, 1, false);
  w.line({}, 1, 1, 2, 2);
  w.blockReference({}, 0, 0, 1, 1, 0, 1);
  w.count(1);
  w.blockDefinition({}, 1, QStringLiteral("B"), 1);
  w.line({}, 0, 0, 5, 5);
  return w.bytes();
}

// Counts only the kinds SmallDrawing writes: 2 lines, a text, an arc, a reference, a block and the
// line inside it make 7. A new kind written there has to be added to this sum.
qsizetype FigureCount(const DrawingModel& m) {
  return m.EntLineAry.size() + m.EntTextAry.size() + m.EntArcAry.size() + m.EntInsertAry.size() +
         m.BlockAry.size() + m.BlkLineAry.size();
}

TEST(JwwReaderBadInput, EveryTruncationKeepsWhatWasRead) {
  const QByteArray whole = SmallDrawing();
  DrawingModel complete;
  ASSERT_EQ(ReadJwwBytes(complete, whole).errorReport, QString());
  ASSERT_EQ(FigureCount(complete), 7);
  qsizetype previous = 0;
  for (qsizetype size = 0; size < whole.size(); ++size) {
    DrawingModel m;
    const JwwRead read = ReadJwwBytes(m, whole.left(size));
    // The first eight bytes are the start "JwwData." that marks a Jw_cad drawing. With fewer there
    // is no drawing; from eight on it is one that ends early.
    if (size < 8) {
      EXPECT_FALSE(read.read);
      EXPECT_EQ(read.errorReport, QStringLiteral("error"));
      continue;
    }
    ASSERT_TRUE(read.read) << size;
    EXPECT_FALSE(read.errorReport.isEmpty()) << size;
    EXPECT_GE(read.stoppedAt, 0);
    EXPECT_LE(read.stoppedAt, size);
    // A report is the byte offset where reading stopped, a colon, and what was being read.
    EXPECT_TRUE(read.errorReport.startsWith(QString::number(read.stoppedAt) + QLatin1Char(':')))
        << read.errorReport.toStdString();
    const qsizetype figures = FigureCount(m);
    EXPECT_GE(figures, previous) << size;  // a longer piece never has fewer
    EXPECT_LT(figures, 7) << size;
    previous = figures;
    EXPECT_FALSE(m.LayerAry.isEmpty());
  }
  // One byte short of the end, only the last line is incomplete. The other six count, among them
  // block B, which is kept although its one figure is unfinished.
  EXPECT_GE(previous, 6);
}

TEST(JwwReaderBadInput, ReportsWhereAndInWhatItStopped) {
  const QByteArray whole = SmallDrawing();
  const qsizetype text = whole.indexOf("CDataMoji");
  DrawingModel m;
  const JwwRead read = ReadJwwBytes(m, whole.left(text + 30));
  EXPECT_TRUE(read.errorReport.endsWith(QStringLiteral(":CDataMoji"))) << read.errorReport.toStdString();
  EXPECT_EQ(m.EntLineAry.size(), 1);
}

TEST(JwwReaderBadInput, HugeCountsAreRefusedBeforeAnything) {
  {
    JwwWriter w;
    // A count takes 16 bits, and 0xFFFF there means that the real one follows in 32.
    w.u16(0xFFFF);
    w.u32(0xFFFFFFF0u);  // figures the rest of the file cannot hold
    w.line({}, 0, 0, 1, 1);
    DrawingModel m;
    const JwwRead read = ReadJwwBytes(m, w.bytes());
    EXPECT_TRUE(read.errorReport.endsWith(QStringLiteral(":figures"))) << read.errorReport.toStdString();
    EXPECT_TRUE(m.EntLineAry.isEmpty());
  }
  {
    JwwWriter w;
    w.count(1);
    w.tag("CDataMoji");
    w.base({});
    for (int i = 0; i < 4; ++i) w.real(0);
    w.u32(1);
    for (int i = 0; i < 4; ++i) w.real(1);
    // A string's length grows the same way: 0xFF passes on to 16 bits and 0xFFFF to 32, so this
    // name claims 2,147,483,647 characters.
    w.u8(0xFF), w.u16(0xFFFF), w.u32(0x7FFFFFFF);  // a font name longer than the file
    DrawingModel m;
    const JwwRead read = ReadJwwBytes(m, w.bytes());
    EXPECT_TRUE(read.errorReport.endsWith(QStringLiteral(":CDataMoji"))) << read.errorReport.toStdString();
  }
  {
    JwwWriter::Header header;
    header.version = 700;
    header.utf16 = true;
    JwwWriter w(header);
    w.count(0);
    w.u16(0xFFFF);
    w.u32(0x40000000);  // block definitions
    DrawingModel m;
    const JwwRead read = ReadJwwBytes(m, w.bytes());
    EXPECT_TRUE(read.errorReport.endsWith(QStringLiteral(":blocks"))) << read.errorReport.toStdString();
  }
}

TEST(JwwReaderBadInput, WhatNoDrawingHoldsStopsReading) {
  struct Case {
    const char* what;
    void (*write)(JwwWriter&);
    const char* report;
  };
  // An object starts with a 16-bit tag. 0xFFFF brings in a new class, with a version and a name
  // length after it, here 5000. A set high bit refers to a class met before, here number 40, and
  // other values to an object met before, here 77. The report gives the class name where one was
  // read, otherwise the list.
  const Case cases[] = {
      {"an unknown class", [](JwwWriter& w) { w.tag("CDataNazo"); }, ":CDataNazo"},
      {"a class reference to nothing", [](JwwWriter& w) { w.u16(0x8000 | 40); }, ":figures"},
      {"an object reference to nothing", [](JwwWriter& w) { w.u16(77); }, ":figures"},
      {"a class name too long", [](JwwWriter& w) { w.u16(0xFFFF), w.u16(600), w.u16(5000); }, ":figures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JwwWriter w;
    w.count(2);
    w.line({}, 0, 0, 1, 1);
    c.write(w);
    for (int i = 0; i < 40; ++i) w.u8(0);
    DrawingModel m;
    const JwwRead read = ReadJwwBytes(m, w.bytes());
    EXPECT_TRUE(read.errorReport.endsWith(QString::fromLatin1(c.report))) << read.errorReport.toStdString();
    EXPECT_EQ(m.EntLineAry.size(), 1);
  }
}

TEST(JwwReaderBadInput, BlocksNestedBeyondAnyDrawingStop) {
  JwwWriter w;
  w.count(0);
  w.count(1);
  // Each definition claims one object, which is the next definition, so the line lies 200 levels
  // down. The bytes are complete, and depth alone stops the reading.
  for (int depth = 0; depth < 200; ++depth) w.blockDefinition({}, depth + 1, QStringLiteral("B"), 1);
  w.line({}, 0, 0, 1, 1);
  DrawingModel m;
  const JwwRead read = ReadJwwBytes(m, w.bytes());
  EXPECT_TRUE(read.errorReport.endsWith(QStringLiteral(":CDataList"))) << read.errorReport.toStdString();
  EXPECT_LE(m.BlockAry.size(), 64);
}

TEST(JwwReaderBadInput, NumbersThatAreNoNumbersLeaveTheirFigureOut) {
  const DrawingModel m = Read(Drawing(4, [](JwwWriter& w) {
    w.line({}, std::nan(""), 0, 1, 1);
    w.round({}, 0, 0, INFINITY, 0, 1, 0, 1, false);
    // Both numbers are finite, but their product 1e600 is past a double's largest, about 1.8e308.
    // In the disc below, centre 1e308 plus radius 1e308 does the same, so looking at the stored
    // numbers alone would not catch either.
    w.round({}, 0, 0, 1e300, 0, 1, 0, 1e300, false);                         // a radius at infinity
    w.solid({.lineType = 101}, {1e308, 0, 1e308, 1, 0, 0, 2 * kPi, 100});  // points at infinity
  }));
  EXPECT_TRUE(m.EntLineAry.isEmpty());
  EXPECT_TRUE(m.EntArcAry.isEmpty());
  EXPECT_TRUE(m.EntEllipseAry.isEmpty());
  EXPECT_TRUE(m.EntHatchAry.isEmpty());
}

TEST(JwwReaderBadInput, FilesThatCannotBeReadReadNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe.jww"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  DrawingModel m;
  // Opening a pipe for reading normally blocks until someone opens it for writing, which would
  // hang the tests. A path that yields no file reports "busy", and bytes that are no Jw_cad
  // drawing report "error".
  EXPECT_EQ(ReadJww(m, fifo).errorReport, QStringLiteral("busy"));  // never waits for a writer
  EXPECT_EQ(ReadJww(m, dir.filePath(QStringLiteral("none.jww"))).errorReport, QStringLiteral("busy"));
  EXPECT_EQ(ReadJwwBytes(m, QByteArray("AC1015 not a Jw_cad drawing")).errorReport, QStringLiteral("error"));
  EXPECT_FALSE(ReadJwwBytes(m, QByteArray()).read);
}

}  // namespace
