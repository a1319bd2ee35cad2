#include "model/proxy_graphics.h"

#include "model/block_expansion.h"

#include "dxf_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A proxy graphics stream written command by command.
class Stream {
public:
  Stream& command(quint32 type, const QByteArray& data) {
    QByteArray c;
    u32(c, static_cast<quint32>(8 + data.size()));
    u32(c, type);
    commands_ += c + data;
    ++count_;
    return *this;
  }
  QByteArray bytes() const {
    QByteArray header;
    u32(header, static_cast<quint32>(8 + commands_.size()));
    u32(header, count_);
    return header + commands_;
  }

  static void u32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  }
  static void f64(QByteArray& out, double v) {
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
  }
  static void point(QByteArray& out, double x, double y, double z = 0) {
    f64(out, x);
    f64(out, y);
    f64(out, z);
  }
  // UTF-16, ended by two zero bytes, padded to four.
  static void wide(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
      char b[2];
      qToLittleEndian(c.unicode(), b);
      out.append(b, 2);
    }
    out.append(2, '\0');
    while (out.size() % 4 != 0) out.append('\0');
  }

private:
  QByteArray commands_;
  quint32 count_ = 0;
};

QByteArray Longs(std::initializer_list<quint32> values) {
  QByteArray out;
  for (const quint32 v : values) Stream::u32(out, v);
  return out;
}

QByteArray Points(std::initializer_list<std::pair<double, double>> points) {
  QByteArray out;
  Stream::u32(out, static_cast<quint32>(points.size()));
  for (const auto& [x, y] : points) Stream::point(out, x, y);
  return out;
}

// An entity of `kind` holding the graphics as DXF writes them: the byte
// count, then 310 groups of at most 127 bytes in hex; then entity data of
// its own that is no picture.
DxfPairs Carrier(const std::string& kind, const QByteArray& graphics, const std::string& layer = "A",
                 const std::string& countCode = "92") {
  DxfPairs pairs = {{0, kind}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbProxyEntity"}, {90, "498"},
                    {std::stoi(countCode), std::to_string(graphics.size())}};
  for (qsizetype at = 0; at < graphics.size(); at += 127) {
    pairs.push_back({310, graphics.mid(at, 127).toHex().toUpper().toStdString()});
  }
  pairs.push_back({93, "64"});
  pairs.push_back({310, "0C000000020000000000000000000000"});
  return pairs;
}

const DxfPairs kLayers = LayerTable({{"0", 7, 0}, {"A", 4, 0}, {"B", 6, 0}});

std::unique_ptr<ReadOutcome> ReadAndExplode(const DxfPairs& blocks, const DxfPairs& entities) {
  auto read = ReadText(DxfFile({Section("TABLES", kLayers), Section("BLOCKS", blocks), Section("ENTITIES", entities)}));
  ExplodeProxies(read->model);
  return read;
}

void ExpectPoint(const TAcadPoint& p, double x, double y) {
  EXPECT_NEAR(static_cast<double>(p.x), x, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.y), y, 1e-9);
}

QByteArray Circle(double x, double y, double r, double nz = 1) {
  QByteArray d;
  Stream::point(d, x, y);
  Stream::f64(d, r);
  Stream::point(d, 0, 0, nz);
  return d;
}

QByteArray Arc(double r, double nz, double startX, double startY, double sweep) {
  QByteArray d;
  Stream::point(d, 0, 0);
  Stream::f64(d, r);
  Stream::point(d, 0, 0, nz);
  Stream::point(d, startX, startY);
  Stream::f64(d, sweep);
  Stream::u32(d, 0);
  return d;
}

QByteArray UnicodeText2(const QString& text, double x, double y, double dirX, double dirY, double nz, double height,
                        bool backward) {
  QByteArray d;
  Stream::point(d, x, y);
  Stream::point(d, 0, 0, nz);
  Stream::point(d, dirX, dirY);
  Stream::wide(d, text);
  d += Longs({0xFFFFFFFF, 0});
  for (const double v : {height, 1.0, 0.0, 1.0}) Stream::f64(d, v);
  d += Longs({backward ? 1u : 0u, 0, 0, 0, 0, 0, 0, 0, 0});
  Stream::wide(d, QStringLiteral("Arial"));
  Stream::wide(d, QString());
  Stream::wide(d, QString());
  return d;
}

TEST(ProxyGraphics, CommandsBecomeFigures) {
  const QByteArray graphics =
      Stream()
          .command(2, Circle(10, 20, 5))
          .command(6, Points({{0, 0}, {10, 0}, {10, 10}}))
          .command(16, Longs({2}))  // layer index 2: "B"
          .command(14, Longs({1}))  // red
          .command(20, Longs({1}))  // fill on
          .command(7, Points({{0, 0}, {4, 0}, {4, 4}}))
          .command(20, Longs({0}))
          .command(14, Longs({256}))  // by layer: B's magenta
          .command(7, Points({{0, 0}, {4, 0}, {4, 4}}))
          .command(6, Points({{7, 7}, {7, 7}}))  // a point
          .command(4, Arc(2, -1, 1, 0, M_PI / 2))  // clockwise seen from above: from -90° to 0°
          .command(4, Arc(3, 1, 0, 1, M_PI / 2))   // 90° to 180°
          .command(38, UnicodeText2(QStringLiteral("軸1"), 1, 2, 0, 1, 1, 2.5, false))
          .command(38, UnicodeText2(QStringLiteral("M"), 1, 2, 1, 0, -1, 2.5, true))
          .command(99, QByteArray(12, '\x7f'))  // unknown: passed over
          .bytes();
  auto read = ReadAndExplode({}, Carrier("ACAD_PROXY_ENTITY", graphics));
  const DrawingModel& m = read->model;
  EXPECT_TRUE(m.EntProxyAry.isEmpty());
  ASSERT_EQ(m.EntCircleAry.size(), 1);
  ExpectPoint(m.EntCircleAry[0].center, 10, 20);
  EXPECT_EQ(m.EntCircleAry[0].hankei, 5);
  EXPECT_EQ(m.EntCircleAry[0].layer, QStringLiteral("A"));
  EXPECT_EQ(m.EntCircleAry[0].color, 4);  // the entity's layer colour
  // Two lines of the polyline, three of the unfilled polygon; the entity
  // data after group 93 is no part of the picture.
  ASSERT_EQ(m.EntLineAry.size(), 5);
  EXPECT_EQ(m.EntLineAry[0].color, 4);
  EXPECT_EQ(m.EntLineAry[2].layer, QStringLiteral("B"));
  EXPECT_EQ(m.EntLineAry[2].color, 6);
  ExpectPoint(m.EntLineAry[4].ed, 0, 0);  // closed
  ASSERT_EQ(m.EntFillAry.size(), 1);
  EXPECT_EQ(m.EntFillAry[0].color, 1);
  EXPECT_EQ(m.EntFillAry[0].rings[0].size(), 3);
  ASSERT_EQ(m.EntPointAry.size(), 1);
  ExpectPoint(m.EntPointAry[0].pt, 7, 7);
  ASSERT_EQ(m.EntArcAry.size(), 2);
  EXPECT_NEAR(m.EntArcAry[0].st, -90, 1e-9);
  EXPECT_NEAR(m.EntArcAry[0].ed, 0, 1e-9);
  EXPECT_NEAR(m.EntArcAry[1].st, 90, 1e-9);
  EXPECT_NEAR(m.EntArcAry[1].ed, 180, 1e-9);
  ASSERT_EQ(m.EntTextAry.size(), 2);
  const TTextBlk& label = m.EntTextAry[0];
  EXPECT_EQ(label.str, QStringLiteral("軸1"));
  ExpectPoint(label.pt10, 1, 2);
  EXPECT_EQ(label.code40, 2.5);
  EXPECT_NEAR(label.code50, 90, 1e-9);
  EXPECT_EQ(label.code71, 0);
  EXPECT_EQ(label.mirror, 0);
  // Backward, on a plane seen from behind.
  EXPECT_EQ(m.EntTextAry[1].code71, 2);
  EXPECT_EQ(m.EntTextAry[1].mirror, 4);
}

// A shell's faces show their edges, less those its edge data marks
// invisible; with the fill on they are filled too (a column's section).
TEST(ProxyGraphics, ShellsShowTheirVisibleEdgesAndFill) {
  QByteArray square;
  Stream::u32(square, 4);
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) Stream::point(square, x, y);
  square += Longs({5, 4, 0, 1, 2, 3});
  QByteArray hidden = square + Longs({0x40, 1, 0, 1, 1, 0});  // edge visibilities: the second one hidden
  auto read = ReadAndExplode({}, Carrier("ACAD_PROXY_ENTITY", Stream()
                                                                   .command(9, hidden)
                                                                   .command(20, Longs({1}))
                                                                   .command(9, square + Longs({0, 0}))
                                                                   .bytes()));
  const DrawingModel& m = read->model;
  EXPECT_EQ(m.EntLineAry.size(), 3 + 4);
  ASSERT_EQ(m.EntFillAry.size(), 1);
  EXPECT_EQ(m.EntFillAry[0].rings.size(), 1);
  EXPECT_EQ(m.EntFillAry[0].rings[0].size(), 4);
}

// A DWG LWPOLYLINE as an architectural program stores a door's swing: two
// vertices, the first with a bulge (bytes taken from a real drawing).
TEST(ProxyGraphics, BitCodedPolylinesKeepTheirBulges) {
  const QByteArray swing = QByteArray::fromHex(
      "2d0000004410240b6188c7c24c074503fda647fd61930503d86231f0d32bd040ec05b7369ed6efd000160d295bd07da3fb000000");
  auto read = ReadAndExplode({}, Carrier("ACAD_PROXY_ENTITY", Stream().command(33, swing).bytes(), "A", "160"));
  const DrawingModel& m = read->model;
  ASSERT_EQ(m.EntLwpAry.size(), 1);
  ASSERT_EQ(m.EntLwpVerAry.size(), 2);
  EXPECT_EQ(m.EntLwpVerAry[0].ihand, m.EntLwpAry[0].ihand);
  EXPECT_NEAR(static_cast<double>(m.EntLwpVerAry[0].code10.x), 17414.3115, 1e-3);
  EXPECT_NEAR(static_cast<double>(m.EntLwpVerAry[1].code10.y), 8027.4838, 1e-3);
  EXPECT_NEAR(m.EntLwpVerAry[0].code42, 0.40672, 1e-5);
  EXPECT_EQ(m.EntLwpVerAry[1].code42, 0);
  EXPECT_EQ(m.EntLwpAry[0].layer, QStringLiteral("A"));
}

// Inside a block the figures are the block's, placed with each reference.
TEST(ProxyGraphics, ProxiesInBlocksArePlacedWithTheirReferences) {
  const DxfPairs block = Concat({{{0, "BLOCK"}, {8, "0"}, {2, "WIN"}, {70, "0"}, {10, "0"}, {20, "0"}},
                                 Carrier("AEC_WINDOW", Stream().command(6, Points({{0, 0}, {1, 0}})).bytes(), "0"),
                                 {{0, "ENDBLK"}}});
  const DxfPairs inserts = {{0, "INSERT"}, {8, "B"}, {2, "WIN"}, {10, "100"}, {20, "0"},
                            {0, "INSERT"}, {8, "A"}, {2, "WIN"}, {10, "0"}, {20, "50"}, {50, "90"}};
  auto read = ReadAndExplode(block, inserts);
  DrawingModel& m = read->model;
  ASSERT_EQ(m.BlkLineAry.size(), 1);
  ExpandEntityInserts(m);
  ASSERT_EQ(m.EntLineAry.size(), 2);
  ExpectPoint(m.EntLineAry[0].ed, 101, 0);
  EXPECT_EQ(m.EntLineAry[0].color, 6);  // layer "0" follows the reference's layer
  ExpectPoint(m.EntLineAry[1].ed, 0, 51);
}

// Streams that lie about their counts and sizes draw what they hold, and
// entities of unknown kinds without a picture leave nothing behind.
TEST(ProxyGraphics, LyingStreamsDrawLessNeverMore) {
  QByteArray brokenShell;
  Stream::u32(brokenShell, 2);
  Stream::point(brokenShell, 0, 0);
  Stream::point(brokenShell, 1, 0);
  brokenShell += Longs({3, 2, 0, 7});  // a face whose second vertex does not exist
  QByteArray lwpLie = Longs({0x7FFFFFFF});
  QByteArray hugeScale;  // a placement scaling by 1e300: a line out to 1e300 would reach infinity
  for (int i = 0; i < 16; ++i) Stream::f64(hugeScale, i % 5 == 0 ? 1e300 : 0);
  const struct {
    const char* what;
    QByteArray graphics;
    qsizetype lines;
  } cases[] = {
      {"huge polyline count", Stream().command(6, Longs({0xFFFFFFFF, 0, 0})).bytes(), 0},
      {"mesh of billions", Stream().command(8, Longs({0x10000, 0x10000})).bytes(), 0},
      {"shell with a wrong index", Stream().command(9, brokenShell).bytes(), 0},
      {"lwpolyline longer than its command", Stream().command(33, lwpLie).bytes(), 0},
      {"string without its end", Stream().command(38, QByteArray(80, '\x41')).bytes(), 0},
      {"line then a command longer than the stream",
       Stream().command(6, Points({{0, 0}, {1, 1}})).bytes() + Longs({0xFFFF, 6}), 1},
      {"header larger than the data", Longs({0xFFFFFF, 1}) + Longs({60, 6}) + Points({{0, 0}, {1, 1}}), 1},
      {"command smaller than its header", Longs({16, 1, 4, 6}), 0},
      {"not a stream", QByteArray(40, '\xff'), 0},
      {"placement beyond every number",
       Stream()
           .command(29, hugeScale)
           .command(6, Points({{0, 0}, {1e300, 1e300}}))
           .command(2, Circle(0, 0, 1e300, 0.5))
           .bytes(),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadAndExplode({}, Concat({Carrier("ACAD_PROXY_ENTITY", c.graphics),
                                           {{0, "MY_KIND"}, {100, "AcDbEntity"}, {8, "A"}, {100, "MyData"},
                                            {62, "not a number"}, {92, "5"}}}));
    EXPECT_TRUE(read->errorReport.isEmpty()) << read->errorReport.toStdString();
    EXPECT_EQ(read->model.EntLineAry.size(), c.lines);
    EXPECT_TRUE(read->model.EntTextAry.isEmpty());
  }
}

// An architectural drawing made of proxies: walls, windows and doors, axis
// bubbles with their numbers.
TEST(ProxyGraphics, ArchitecturalCorpusDrawing) {
  const QByteArray shared = qgetenv("KORVALE_SHARED");
  const QString path = QFile::decodeName(shared) + QStringLiteral("/corpus/dxf/libredwg/2013_gh109_1.dxf");
  if (shared.isEmpty() || !QFileInfo(path).isFile()) GTEST_SKIP() << "no corpus";
  auto read = ReadFile(path);
  DrawingModel& m = read->model;
  EXPECT_GE(m.EntProxyAry.size(), 25);
  const qsizetype linesBefore = m.EntLineAry.size();
  const qsizetype textsBefore = m.EntTextAry.size();
  ExplodeProxies(m);
  EXPECT_GT(m.EntLineAry.size() - linesBefore, 150);
  EXPECT_GE(m.EntLwpAry.size(), 9);  // door swings, the stair
  EXPECT_GE(m.EntCircleAry.size(), 4);  // the axis bubbles
  QStringList labels;
  for (qsizetype i = textsBefore; i < m.EntTextAry.size(); ++i) labels << m.EntTextAry[i].str;
  for (const char* label : {"1", "2", "M0921", "C1815"}) EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
}

}  // namespace
