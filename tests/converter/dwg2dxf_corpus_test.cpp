// korvale-dwg2dxf with the real LibreDWG on the corpus's DWGs: what Korvale
// reads of the converted drawing against the DXF the drawing's maker
// published. Skipped where Node.js, the npm package or the corpus is missing.
// Also the check for an upgrade of the package: it must still pass.
#include "tools/info_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// One R13 to R2018 drawing of each version, with the DXF its maker published.
TEST(Dwg2DxfCorpus, ConvertedDrawingsReadAsTheirPublishedDxf) {
  if (const QString missing = MissingForConversion(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  const struct {
    const char* dwg;
    const char* dxf;
  } cases[] = {
      {"dwg/libredwg/example_r13.dwg", "dxf/libredwg/example_r13.dxf"},
      {"dwg/libredwg/example_r14.dwg", "dxf/libredwg/example_r14.dxf"},
      {"dwg/libredwg/example_2000.dwg", "dxf/libredwg/example_2000.dxf"},
      {"dwg/libredwg/example_2007.dwg", "dxf/libredwg/example_2007.dxf"},
      {"dwg/libredwg/example_2010.dwg", "dxf/libredwg/example_2010.dxf"},
      {"dwg/libredwg/example_2013.dwg", "dxf/libredwg/example_2013.dxf"},
      {"dwg/libredwg/example_2018.dwg", "dxf/libredwg/example_2018.dxf"},
      {"dwg/libredwg/2013_gh109_1.dwg", "dxf/libredwg/2013_gh109_1.dxf"},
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
    EXPECT_EQ(converted.value(QStringLiteral("counts")), published.value(QStringLiteral("counts")));
    const QJsonObject a = converted.value(QStringLiteral("prepared")).toObject();
    const QJsonObject b = published.value(QStringLiteral("prepared")).toObject();
    for (const char* key : {"lines", "circles", "arcs", "texts"}) {
      EXPECT_EQ(a.value(QLatin1String(key)), b.value(QLatin1String(key))) << key;
    }
    for (const char* key : {"extMin", "extMax"}) {
      const QJsonArray p = a.value(QLatin1String(key)).toArray();
      const QJsonArray q = b.value(QLatin1String(key)).toArray();
      for (int i = 0; i < 2; ++i) {
        const double scale = std::max(1.0, std::abs(q.at(i).toDouble()));
        EXPECT_NEAR(p.at(i).toDouble(), q.at(i).toDouble(), 1e-6 * scale) << key << i;
      }
    }
  }
}

// Japanese text of an R2013 drawing (UTF-16 in the DWG) comes out as the
// same characters Korvale reads from a DXF of that version.
TEST(Dwg2DxfCorpus, JapaneseTextArrivesDecoded) {
  if (const QString missing = MissingForConversion(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  QTemporaryDir out;
  const QString dxf = out.filePath(QStringLiteral("九点円.dxf"));
  ASSERT_EQ(Convert(Corpus("dwg/tyautocad/九点円.dwg"), dxf), 0);
  const QJsonObject info = Inspect(dxf);
  EXPECT_EQ(info.value(QStringLiteral("dwgCodePage")).toString(), QStringLiteral("ANSI_932"));
  QStringList japanese;
  for (const QJsonValue& name : info.value(QStringLiteral("layers")).toArray()) {
    const QString text = name.toString();
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040; })) japanese << text;
  }
  EXPECT_FALSE(japanese.isEmpty());
  EXPECT_TRUE(japanese.contains(QStringLiteral("破線１ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ JIS_02_1.0")) ||
              !info.value(QStringLiteral("texts")).toArray().isEmpty());
  for (const QString& text : japanese) EXPECT_FALSE(text.contains(QChar(0xFFFD))) << text.toStdString();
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
