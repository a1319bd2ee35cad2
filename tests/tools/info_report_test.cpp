/*
 * Runs real drawings through InspectDrawing and through the command-line tool and checks the JSON
 * that comes back. The corpus, the samples and the tool are found through compiled-in paths; the
 * corpus tests skip when their files are missing, while the samples have to be there. The
 * in-process tests pass a RecordingMessageBoxes, so messages raised while reading can be examined
 * afterwards. The counts object ties a report together: the layers and texts arrays must be as
 * long as their counters.
 */
#include "tools/info_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <cmath>

namespace {

// Directory iteration has no fixed order, so the list is sorted to keep runs and failure messages
// comparable. A folder that does not exist gives an empty list.
QStringList DrawingsUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, {QStringLiteral("*.dxf"), QStringLiteral("*.DXF"), QStringLiteral("*.dwg")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  return files;
}

// Every drawing of the shared corpus goes through the reader; none may crash,
// hang or trip a sanitizer, and what comes back is complete.
TEST(InfoReport, EveryCorpusDrawing) {
  const QString corpus = QStringLiteral(KORVALE_SHARED_DIR "/corpus");
  if (!QDir(corpus).exists()) GTEST_SKIP() << "no corpus at " << corpus.toStdString();
  const QStringList files = DrawingsUnder(corpus);
  ASSERT_FALSE(files.isEmpty());
  RecordingMessageBoxes messages;
  int textDrawings = 0;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QJsonObject info = InspectDrawing(file, messages);
    const QString kind = info.value(QStringLiteral("kind")).toString();
    // The kind is not tied to the extension alone: a .dxf may be text or binary. Only files ending
    // in .dwg are held to one kind below.
    ASSERT_TRUE(kind == QLatin1String("dxf") || kind == QLatin1String("dwg") || kind == QLatin1String("binary-dxf"));
    if (file.endsWith(QLatin1String(".dwg"))) {
      EXPECT_EQ(kind, QStringLiteral("dwg"));
    }
    // The checks below apply to text drawings only, so the other kinds are done once their kind is
    // known.
    if (kind != QLatin1String("dxf")) continue;
    ++textDrawings;
    const QJsonObject counts = info.value(QStringLiteral("counts")).toObject();
    EXPECT_EQ(counts.size(), 13);
    EXPECT_GE(counts.value(QStringLiteral("Layer")).toInteger(), 1);
    EXPECT_EQ(info.value(QStringLiteral("layers")).toArray().size(), counts.value(QStringLiteral("Layer")).toInteger());
    EXPECT_EQ(info.value(QStringLiteral("texts")).toArray().size(), counts.value(QStringLiteral("Text")).toInteger());
  }
  // Without this floor the test would pass even if no file had been recognised as text and every
  // count check had been passed over.
  EXPECT_GT(textDrawings, 50);
}

TEST(InfoReport, JapaneseCorpusTextsDecode) {
  const QString file = QStringLiteral(KORVALE_SHARED_DIR "/corpus/dxf/jw_cad-jdu/E022-118　踏板　F-24035.dxf");
  if (!QFile::exists(file)) GTEST_SKIP();
  RecordingMessageBoxes messages;
  const QJsonObject info = InspectDrawing(file, messages);
  EXPECT_EQ(info.value(QStringLiteral("dwgCodePage")).toString(), QStringLiteral("ANSI_932"));
  // toJson writes characters as UTF-8 rather than as escapes, so the dump can be searched for them
  // directly. A replacement character would mark bytes that could not be decoded. The range from
  // 0x3040 to 0x9FFF covers kana and the common ideographs, and finding one shows that the texts
  // are neither empty nor read in a Western code page.
  const QString texts = QJsonDocument(info.value(QStringLiteral("texts")).toArray()).toJson();
  EXPECT_FALSE(texts.contains(QChar(QChar::ReplacementCharacter)));
  bool anyJapanese = false;
  for (const QChar c : texts) anyJapanese = anyJapanese || (c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF);
  EXPECT_TRUE(anyJapanese) << texts.toStdString();
}

TEST(InfoReport, SamplesReadCleanly) {
  const QStringList files = DrawingsUnder(QStringLiteral(KORVALE_SAMPLES_DIR));
  ASSERT_GE(files.size(), 3);
  RecordingMessageBoxes messages;
  for (const QString& file : files) {
    const QJsonObject info = InspectDrawing(file, messages);
    EXPECT_EQ(info.value(QStringLiteral("error")).toString(), QString()) << file.toStdString();
    EXPECT_GT(info.value(QStringLiteral("counts")).toObject().value(QStringLiteral("Line")).toInteger(), 0);
  }
  // One recorder serves all samples, so a single message from any of them fails the test.
  EXPECT_TRUE(messages.shown().empty());
}

TEST(InfoReport, CommandLineJsonShape) {
  QProcess tool;
  const QStringList files = DrawingsUnder(QStringLiteral(KORVALE_SAMPLES_DIR));
  // The missing file goes last, after the samples, so its entry can be picked out with last(). It
  // must neither stop the others from being reported nor go without an entry of its own, hence
  // files.size() + 1 below.
  tool.start(QStringLiteral(KORVALE_INFO_EXE), QStringList{QStringLiteral("--json")} + files + QStringList{QStringLiteral("/nonexistent/x.dxf")});
  // False means the tool did not start or was still running after 60 seconds; the output would be
  // of no use then.
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 1);  // the missing file was not read
  const QJsonArray all = QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
  ASSERT_EQ(all.size(), files.size() + 1);
  const QJsonObject first = all[0].toObject();
  for (const char* key : {"file", "read", "signature", "version", "versionLabel", "dwgCodePage", "error", "counts",
                          "layers", "texts", "readMs"}) {
    EXPECT_TRUE(first.contains(QLatin1String(key))) << key;
  }
  for (const char* key : {"Layer", "Line", "Polyline", "Circle", "Arc", "Text", "Insert", "3DFace", "Ellipse",
                          "Block", "View", "Dimension", "Leader"}) {
    EXPECT_TRUE(first.value(QStringLiteral("counts")).toObject().contains(QLatin1String(key))) << key;
  }
  EXPECT_TRUE(std::isfinite(first.value(QStringLiteral("readMs")).toDouble()));
  EXPECT_EQ(first.value(QStringLiteral("read")).toString(), QStringLiteral("whole"));
  EXPECT_EQ(all.last().toObject().value(QStringLiteral("read")).toString(), QStringLiteral("none"));
}

}  // namespace

namespace {

TEST(InfoReport, PreparedCountsAndExtents) {
  RecordingMessageBoxes messages;
  const QJsonObject info = InspectDrawing(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"), messages,
                                          Preparation::Prepared);
  const QJsonObject prepared = info.value(QStringLiteral("prepared")).toObject();
  // An absent key also reads as an empty object, so this stops the test before each figure fails
  // on its own.
  ASSERT_FALSE(prepared.isEmpty());
  // Six bolts of two lines each come from the nested block, four lines from the outline.
  EXPECT_GE(prepared.value(QStringLiteral("lines")).toInteger(), 16);
  EXPECT_EQ(prepared.value(QStringLiteral("circles")).toInteger(), 8);
  EXPECT_EQ(prepared.value(QStringLiteral("extMin")).toArray(), (QJsonArray{-100.0, -80.0}));
  EXPECT_EQ(prepared.value(QStringLiteral("extMax")).toArray(), (QJsonArray{100.0, 80.0}));
  EXPECT_TRUE(prepared.contains(QStringLiteral("prepareMs")));
  // The same drawing without the Preparation argument must have no such key, so preparing happens
  // only on request.
  EXPECT_FALSE(InspectDrawing(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"), messages)
                   .contains(QStringLiteral("prepared")));
}

}  // namespace
