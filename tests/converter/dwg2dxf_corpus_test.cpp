// korvale-dwg2dxf with the real LibreDWG on the corpus's DWGs: what Korvale
// reads of the converted drawing against the DXF the drawing's maker
// published. Skipped where Node.js, the npm package or the corpus is missing.
// Also the check for an upgrade of the package: it must still pass.
#include "tools/info_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <climits>

namespace {

QString Corpus(const char* relative) { return QStringLiteral(KORVALE_CORPUS_DIR "/") + QString::fromUtf8(relative); }

// Why the real conversion cannot be tried here, or empty.
QString MissingForConversion() {
  if (!QDir(QStringLiteral(KORVALE_CORPUS_DIR)).exists()) return QStringLiteral("no corpus");
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() &&
      QStandardPaths::findExecutable(QStringLiteral("nodejs")).isEmpty()) {
    return QStringLiteral("Node.js is not installed");
  }
  if (!QFile::exists(QStringLiteral(KORVALE_DWG2DXF_SOURCE_DIR
                                    "/node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.js"))) {
    return QStringLiteral("the npm package is not installed (scripts/setup-deps)");
  }
  return QString();
}

int Convert(const QString& dwg, const QString& dxf, QByteArray* errors = nullptr) {
  QProcess process;
  process.start(QStringLiteral(KORVALE_DWG2DXF_EXE), {dwg, dxf});
  if (!process.waitForFinished(300000)) return -1;
  if (errors) *errors = process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QJsonObject Inspect(const QString& path) {
  StderrMessageBoxes messages;
  return InspectDrawing(path, messages, Preparation::Prepared);
}

// One R13 to R2018 drawing of each version, with the DXF its maker published:
// the same version, counts and extents. The published DXFs give their two
// splines by control points, drawn as their curves (192 lines); LibreDWG
// writes them by their fit points, drawn through those (272 lines). LibreDWG 0.13 reads no bulges of R13
// polyline vertices (arcs become straight), and the published R13 and R14
// DXFs hold two inserts more than every later version of the drawing: there
// only the rest is compared. The published DXFs of 2010 on carry proxy
// graphics (of an arc dimension, a table, a multileader, wipeouts; gh109's
// walls, windows and axis bubbles are proxy entities), which are drawn;
// LibreDWG's DXF leaves them out, so there only the reading counts are
// compared, and the extents where the proxies lie inside the rest.
// LibreDWG also writes the table (ACAD_TABLE) of those drawings without its
// fields, so its picture shows in the published DXF only.
TEST(Dwg2DxfCorpus, ConvertedDrawingsReadAsTheirPublishedDxf) {
  if (const QString missing = MissingForConversion(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  constexpr int kSplinesAsCurves = 272 - 192;
  constexpr int kUnchecked = INT_MIN;
  const struct {
    const char* dwg;
    const char* dxf;
    const char* countsThatDiffer;
    int moreLines;  // prepared lines beyond the published DXF's; kUnchecked: the prepared counts differ
    bool sameExtents = true;
  } cases[] = {
      {"dwg/libredwg/example_r13.dwg", "dxf/libredwg/example_r13.dxf", "Insert", kUnchecked},
      {"dwg/libredwg/example_r14.dwg", "dxf/libredwg/example_r14.dxf", "Insert", kUnchecked},
      {"dwg/libredwg/example_2000.dwg", "dxf/libredwg/example_2000.dxf", "", kSplinesAsCurves},
      {"dwg/libredwg/example_2007.dwg", "dxf/libredwg/example_2007.dxf", "", kSplinesAsCurves},
      {"dwg/libredwg/example_2010.dwg", "dxf/libredwg/example_2010.dxf", "", kUnchecked},
      {"dwg/libredwg/example_2013.dwg", "dxf/libredwg/example_2013.dxf", "", kUnchecked},
      {"dwg/libredwg/example_2018.dwg", "dxf/libredwg/example_2018.dxf", "", kUnchecked},
      {"dwg/libredwg/2013_gh109_1.dwg", "dxf/libredwg/2013_gh109_1.dxf", "", kUnchecked, false},
  };
  QTemporaryDir out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwg);
    const QString dxf = out.filePath(QFileInfo(QString::fromUtf8(c.dwg)).completeBaseName() + QStringLiteral(".dxf"));
    QByteArray errors;
    ASSERT_EQ(Convert(Corpus(c.dwg), dxf, &errors), 0) << errors.constData();
    const QJsonObject converted = Inspect(dxf);
    const QJsonObject published = Inspect(Corpus(c.dxf));
    EXPECT_EQ(converted.value(QStringLiteral("read")).toString(), QStringLiteral("whole"));
    EXPECT_EQ(converted.value(QStringLiteral("version")), published.value(QStringLiteral("version")));
    const QStringList differ = QString::fromLatin1(c.countsThatDiffer).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QJsonObject counts = converted.value(QStringLiteral("counts")).toObject();
    const QJsonObject publishedCounts = published.value(QStringLiteral("counts")).toObject();
    ASSERT_EQ(counts.keys(), publishedCounts.keys());
    for (const QString& key : counts.keys()) {
      if (differ.contains(key)) continue;
      EXPECT_EQ(counts.value(key), publishedCounts.value(key)) << key.toStdString();
    }
    const QJsonObject a = converted.value(QStringLiteral("prepared")).toObject();
    const QJsonObject b = published.value(QStringLiteral("prepared")).toObject();
    for (const char* key : {"extMin", "extMax"}) {
      if (!c.sameExtents) break;
      const QJsonArray p = a.value(QLatin1String(key)).toArray();
      const QJsonArray q = b.value(QLatin1String(key)).toArray();
      for (int i = 0; i < 2; ++i) {
        const double scale = std::max(1.0, std::abs(q.at(i).toDouble()));
        EXPECT_NEAR(p.at(i).toDouble(), q.at(i).toDouble(), 1e-9 * scale) << key << i;
      }
    }
    if (c.moreLines == kUnchecked) continue;
    for (const char* key : {"circles", "arcs"}) {
      EXPECT_EQ(a.value(QLatin1String(key)), b.value(QLatin1String(key))) << key;
    }
    EXPECT_EQ(a.value(QStringLiteral("texts")), b.value(QStringLiteral("texts")));
    EXPECT_EQ(a.value(QStringLiteral("lines")).toInteger() - b.value(QStringLiteral("lines")).toInteger(), c.moreLines);
  }
}

// Japanese text of R2007 and later DWGs (UTF-16 there) comes out as UTF-8
// under the drawing's own $ACADVER, which Korvale reads as UTF-8: the same
// characters as in the DXF its maker published. (Older DWGs hold their code
// page's bytes, which pass through unchanged with their $DWGCODEPAGE and are
// read as a DXF of that version is.)
TEST(Dwg2DxfCorpus, JapaneseTextArrivesDecoded) {
  if (const QString missing = MissingForConversion(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  const struct {
    const char* dwg;
    const char* published;  // the maker's DXF, or null
    const char* japanese;   // a text of the drawing
  } cases[] = {
      {"dwg/tyautocad/九点円.dwg", nullptr, "破線１ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ JIS_02_1.0"},
      {"dwg/tyautocad/九点円.dwg", nullptr, "レイアウト1"},
      {"dwg/crkbd/crkbd.dwg", "dxf/crkbd/crkbd.dxf", "シート 1"},
  };
  QTemporaryDir out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwg);
    const QString dxf = out.filePath(QStringLiteral("converted.dxf"));
    QFile::remove(dxf);
    ASSERT_EQ(Convert(Corpus(c.dwg), dxf), 0);
    QFile file(dxf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The text as one value, in UTF-8 (LibreDWG also writes some binary
    // object data as values, which are no text to decode).
    EXPECT_TRUE(bytes.contains("\r\n" + QByteArray(c.japanese) + "\r\n"));
    const QJsonObject info = Inspect(dxf);
    EXPECT_EQ(info.value(QStringLiteral("dwgCodePage")).toString(), QStringLiteral("ANSI_932"));
    EXPECT_GE(info.value(QStringLiteral("version")).toString(), QStringLiteral("AC1021"));  // read as UTF-8
    if (c.published == nullptr) continue;
    QFile published(Corpus(c.published));
    ASSERT_TRUE(published.open(QIODevice::ReadOnly));
    EXPECT_TRUE(published.readAll().contains(QByteArray(c.japanese)));
    const QJsonObject theirs = Inspect(Corpus(c.published));
    EXPECT_EQ(info.value(QStringLiteral("layers")), theirs.value(QStringLiteral("layers")));
    EXPECT_EQ(info.value(QStringLiteral("texts")), theirs.value(QStringLiteral("texts")));
  }
  // The Japanese drawing's own texts.
  const QString dxf = out.filePath(QStringLiteral("九点円.dxf"));
  ASSERT_EQ(Convert(Corpus("dwg/tyautocad/九点円.dwg"), dxf), 0);
  EXPECT_EQ(Inspect(dxf).value(QStringLiteral("texts")).toArray(), (QJsonArray{QStringLiteral("0-00"), QStringLiteral("S=1/1")}));
}

// Texts of DWGs older than R2007 are bytes of the drawing's code page: they
// pass through as those bytes under the drawing's $DWGCODEPAGE and $ACADVER,
// and Korvale decodes them as any DXF of that version (in code page 932,
// whatever $DWGCODEPAGE says). The corpus has no such drawing with texts
// beyond ASCII: its R2000 example gets a text of the same length in code page
// 932 or 1251, and the header's code page to match (LibreDWG reads the object
// whose check sum no longer matches, as it reads any such object).
TEST(Dwg2DxfCorpus, OlderDrawingsTextsTravelInTheirCodePage) {
  if (const QString missing = MissingForConversion(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  QFile source(Corpus("dwg/libredwg/example_2000.dwg"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray drawing = source.readAll();
  const QByteArray ascii = "teksto simpla";  // a TEXT's value, whole bytes in the object's data
  const qsizetype at = drawing.indexOf(ascii);
  ASSERT_GT(at, 0);
  const struct {
    const char* name;
    char codePage;         // the header's code page number
    const char* text;      // as Korvale reads it, in UTF-8; null: only the bytes are compared
    QByteArray bytes;      // the same in the code page, as long as the ASCII text
  } cases[] = {
      {"ANSI_932", 38, "図面テキストA", QByteArray("\x90\x7d\x96\xca\x83\x65\x83\x4c\x83\x58\x83\x67" "A")},
      {"ANSI_1251", 29, nullptr,  // "простой текст"
       QByteArray("\xef\xf0\xee\xf1\xf2\xee\xe9\x20\xf2\xe5\xea\xf1\xf2")},
  };
  QTemporaryDir out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.bytes.size(), ascii.size());
    QByteArray patched = drawing;
    patched.replace(at, ascii.size(), c.bytes);
    patched[0x13] = c.codePage;  // the header's code page, a 16-bit number
    patched[0x14] = '\0';
    const QString dwg = out.filePath(QStringLiteral("older.dwg"));
    QFile file(dwg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(patched);
    file.close();
    const QString dxf = out.filePath(QStringLiteral("older.dxf"));
    QFile::remove(dxf);
    QByteArray errors;
    ASSERT_EQ(Convert(dwg, dxf, &errors), 0) << errors.constData();
    QFile converted(dxf);
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    EXPECT_TRUE(converted.readAll().contains("\r\n  1\r\n" + c.bytes + "\r\n"));
    const QJsonObject info = Inspect(dxf);
    EXPECT_EQ(info.value(QStringLiteral("version")).toString(), QStringLiteral("AC1015"));
    EXPECT_EQ(info.value(QStringLiteral("dwgCodePage")).toString(), QLatin1String(c.name));
    if (c.text == nullptr) continue;
    EXPECT_TRUE(info.value(QStringLiteral("texts")).toArray().contains(QString::fromUtf8(c.text)))
        << QJsonDocument(info.value(QStringLiteral("texts")).toArray()).toJson().constData();
  }
}

// Every other drawing of the corpus: R13 to R2018 converts (but for the one
// R2004 drawing LibreDWG cannot read, which fails cleanly), older ones are
// refused; none leaves a partial file.
TEST(Dwg2DxfCorpus, EveryCorpusDwgConvertsOrFailsCleanly) {
  if (const QString missing = MissingForConversion(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  const struct {
    const char* dwg;
    int status;
  } cases[] = {
      {"dwg/acadsharp/sample_AC1015.dwg", 0},    {"dwg/acadsharp/sample_AC1032.dwg", 0},
      {"dwg/crkbd/crkbd.dwg", 0},                {"dwg/crkbd/oled-cover.dwg", 0},
      {"dwg/ezdwg/mechanical_example-imperial.dwg", 0}, {"dwg/ezdxf/807_1.dwg", 0},
      {"dwg/ezdxf/dimstyle-vars.dwg", 0},        {"dwg/libopencad/5rays_3xlines.dwg", 0},
      {"dwg/librecad/rtext_arctext.dwg", 0},     {"dwg/librecad/tarch_t1.dwg", 0},
      {"dwg/libredwg/2007_ATMOS-DC22S.dwg", 0},  {"dwg/libredwg/2018_Constraints.dwg", 0},
      {"dwg/libredwg/2018_Dynblocks.dwg", 0},    {"dwg/acadsharp/AecObjects.dwg", 0},
      {"dwg/libredwg/example_2004.dwg", 1},
      {"dwg/libredwg/r1.4_entities.dwg", 4},     {"dwg/libredwg/r2.10_entities.dwg", 4},
      {"dwg/libredwg/r2.6_dim.dwg", 4},          {"dwg/libredwg/r9_entities.dwg", 4},
      {"dwg/libredwg/r10_entities.dwg", 4},      {"dwg/libredwg/r11_ACEB10.dwg", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwg);
    QTemporaryDir out;
    const QString dxf = out.filePath(QStringLiteral("out.dxf"));
    QByteArray errors;
    EXPECT_EQ(Convert(Corpus(c.dwg), dxf, &errors), c.status) << errors.constData();
    if (c.status != 0) {
      EXPECT_TRUE(QDir(out.path()).isEmpty());
      continue;
    }
    const QJsonObject info = Inspect(dxf);
    EXPECT_EQ(info.value(QStringLiteral("read")).toString(), QStringLiteral("whole"))
        << info.value(QStringLiteral("error")).toString().toStdString();
  }
}

}  // namespace
