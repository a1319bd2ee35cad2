/*
 * Walks a folder of real Jw_cad drawings named by the environment and reads each into a fresh
 * model with ReadJww, checking what any sound drawing must satisfy. Layer and block names are
 * followed from figure to list, coordinates go through a bounding box, and texts are searched for
 * undecoded characters and room names. Two tallies outlive the loop, the drawings seen and whether
 * a room name turned up, and are judged after it. Without the folder the test skips.
 */
#include "model/jww_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A null string stands for a variable that is unset or empty; the test turns that, or a path that
// is no folder, into a skip.
QString CorpusFolder() {
  const QByteArray shared = qgetenv("KORVALE_SHARED");
  if (shared.isEmpty()) return QString();
  return QFile::decodeName(shared) + QStringLiteral("/corpus/jww");
}

// Starts inside out, so the first point sets all four sides: after add() of (3, 4) alone both x
// limits are 3 and both y limits 4. With no point minX stays above maxX, which is how isSet()
// tells an empty box.
struct Extents {
  double minX = INFINITY;
  double minY = INFINITY;
  double maxX = -INFINITY;
  double maxY = -INFINITY;
  void add(const TAcadPoint& p) {
    const auto x = static_cast<double>(p.x);
    const auto y = static_cast<double>(p.y);
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  bool isSet() const { return minX <= maxX; }
};

// Takes one anchor for each circle, arc, text and insert and both ends of a line, so radii and
// text widths do not widen the box. Solids add nothing, though the test counts them as figures.
Extents EntityExtents(const DrawingModel& m) {
  Extents e;
  for (const TAcadLineBlk& r : m.EntLineAry) e.add(r.st), e.add(r.ed);
  for (const TCircleBlk& r : m.EntCircleAry) e.add(r.center);
  for (const TArcBlk& r : m.EntArcAry) e.add(r.center);
  for (const TTextBlk& r : m.EntTextAry) e.add(r.pt10);
  for (const TInsertBlk& r : m.EntInsertAry) e.add(r.base);
  return e;
}

// A plain substring match that does not fold character widths, which is why the room names list
// both ＬＤＫ and LDK.
bool HoldsAny(const QString& text, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return text.contains(QString::fromUtf8(w)); });
}

// Every drawing of the corpus is read whole, with figures where a drawing
// has them, on layers the model lists, and its Japanese texts as text.
TEST(JwwCorpus, EveryDrawingReadsWhole) {
  const QString folder = CorpusFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) GTEST_SKIP() << "no Jw_cad corpus";
  QDirIterator files(folder, {QStringLiteral("*.jww")}, QDir::Files, QDirIterator::Subdirectories);
  int drawings = 0;
  bool roomNameFound = false;
  while (files.hasNext()) {
    const QString path = files.next();
    ++drawings;
    DrawingModel m;
    const JwwRead read = ReadJww(m, path);
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(read.read);
    EXPECT_EQ(read.errorReport, QString());
    EXPECT_TRUE(read.version == 600 || read.version == 700) << read.version;
    // In this corpus string form and version go together: 700 has UTF-16 strings, 600 does not.
    EXPECT_EQ(read.utf16, read.version == 700);
    const qsizetype figures = m.EntLineAry.size() + m.EntCircleAry.size() + m.EntArcAry.size() +
                              m.EntTextAry.size() + m.EntInsertAry.size() + m.EntSolidAry.size();
    EXPECT_GT(figures, 0);
    EXPECT_FALSE(m.LayerAry.isEmpty());
    for (const TAcadLineBlk& line : m.EntLineAry) {
      const auto found = std::find_if(m.LayerAry.begin(), m.LayerAry.end(),
                                      [&](const TLayer& l) { return l.Name == line.layer; });
      // ASSERT leaves the whole test at the first line on an unlisted layer, so later drawings go
      // unread; the EXPECT checks carry on.
      ASSERT_NE(found, m.LayerAry.end()) << line.layer.toStdString();
    }
    for (const TInsertBlk& insert : m.EntInsertAry) {
      const auto found = std::find_if(m.BlockAry.begin(), m.BlockAry.end(),
                                      [&](const TBlockBlk& b) { return b.name == insert.name; });
      EXPECT_NE(found, m.BlockAry.end()) << insert.name.toStdString();
    }
    const Extents e = EntityExtents(m);
    EXPECT_TRUE(e.isSet());
    // Millimetres of a drawing on paper up to A0 at 1:1000, or of its blocks.
    EXPECT_LT(std::max({std::fabs(e.minX), std::fabs(e.minY), std::fabs(e.maxX), std::fabs(e.maxY)}), 1e7);
    QStringList texts;
    for (const TTextBlk& t : m.EntTextAry) {
      // U+FFFD is what a decoder puts for bytes it cannot convert, so one here points to a wrong
      // code page.
      EXPECT_FALSE(t.str.contains(QChar(0xFFFD))) << t.str.toStdString();
      EXPECT_GT(t.code40, 0);
      if (HoldsAny(t.str, {"居間", "洋室", "和室", "台所", "寝室", "浴室", "玄関", "便所", "ＬＤＫ", "LDK"})) {
        roomNameFound = true;
      }
      if (texts.size() < 6) texts.push_back(t.str.left(20));
    }
    int hidden = 0;
    for (const TLayer& l : m.LayerAry) hidden += l.visible ? 0 : 1;
    std::printf("%s: JWW %u %s lines %lld circles %lld arcs %lld ellipses %lld points %lld texts %lld solids %lld "
                "hatches %lld inserts %lld blocks %lld (members: lines %lld circles %lld arcs %lld texts %lld) "
                "layers %lld (%d hidden) extents (%.1f, %.1f)-(%.1f, %.1f) texts: %s\n",
                QFileInfo(path).fileName().toUtf8().constData(), read.version, read.codePage().toUtf8().constData(),
                (long long)m.EntLineAry.size(), (long long)m.EntCircleAry.size(), (long long)m.EntArcAry.size(),
                (long long)m.EntEllipseAry.size(), (long long)m.EntPointAry.size(), (long long)m.EntTextAry.size(),
                (long long)m.EntSolidAry.size(), (long long)m.EntHatchAry.size(), (long long)m.EntInsertAry.size(),
                (long long)m.BlockAry.size(), (long long)m.BlkLineAry.size(), (long long)m.BlkCircleAry.size(),
                (long long)m.BlkArcAry.size(), (long long)m.BlkTextAry.size(), (long long)m.LayerAry.size(), hidden,
                e.minX, e.minY, e.maxX, e.maxY, texts.join(QStringLiteral(" | ")).toUtf8().constData());
  }
  // Keeps a nearly empty folder from passing: at least 11 drawings must have been found. The room
  // name need only occur in one of them.
  EXPECT_GT(drawings, 10);
  EXPECT_TRUE(roomNameFound);
}

}  // namespace
