// How a file becomes a drawing for each of Korvale's readers: the kind by
// its name, the look at its first bytes, conversion, and the read.
#include "model/open_drawing.h"

#include "model/header_probes.h"
#include "tests/model/jww_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

TEST(DrawingKind, TakenFromTheLastExtensionOfTheName) {
  const struct {
    QByteArray name;
    DrawingKind kind;
  } cases[] = {
      {"plan.dxf", DrawingKind::Dxf},
      {"PLAN.Dwg", DrawingKind::Dwg},
      {"plan.dwg.dxf", DrawingKind::Dxf},  // a DXF, however its name goes on
      {"plan.dxf.bak", DrawingKind::None},
      {"plan.dxff", DrawingKind::None},
      {"plan", DrawingKind::None},
      {"folder.dwg/plan", DrawingKind::None},
      {"/home/u/plans/\x82\xa0.DXF", DrawingKind::Dxf},  // a name that is not UTF-8
      {"/home/u/\x82\xa0.dwg/x", DrawingKind::None},
      {"plan.jww", DrawingKind::Jww},
      {"PLAN.JWW", DrawingKind::Jww},
      {"plan.jww.bak", DrawingKind::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawingKindOfName(c.name), c.kind) << c.name.toStdString();
    EXPECT_EQ(IsDrawingName(c.name), c.kind != DrawingKind::None) << c.name.toStdString();
  }
  // A file named otherwise is taken by its stamp.
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("upload"), QStringLiteral("AC1015")), DrawingKind::Dwg);
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("upload"), QStringLiteral("AC2.10")), DrawingKind::Dwg);
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("upload"), QStringLiteral("  0\r\nS")), DrawingKind::Dxf);
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("plan.dxf"), QStringLiteral("AC1015")), DrawingKind::Dxf);
  // And by Jw_cad's start.
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("upload"), QStringLiteral("JwwDat"), "JwwData.\xbc\x02"),
            DrawingKind::Jww);
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("upload"), QStringLiteral("JwwDat"), "JwwDat"), DrawingKind::Dxf);
  EXPECT_EQ(DrawingKindOfFile(QStringLiteral("plan.dxf"), QStringLiteral("JwwDat"), "JwwData."), DrawingKind::Dxf);
}

// A Jw_cad drawing of one line, with UTF-16 texts.
QByteArray JwwDrawing() {
  JwwWriter::Header header;
  header.version = 700;
  header.utf16 = true;
  JwwWriter w(header);
  w.count(2);
  w.line({}, 0, 0, 10, 5);
  w.line({}, 0, 0, 20, 5);
  w.count(0);
  return w.bytes();
}

QByteArray TextDxf() {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\nWALL\n10\n0\n20\n0\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n";
}

struct Files {
  QTemporaryDir dir;
  QTemporaryDir conversions;
  Files() {
    write("text.dxf", TextDxf());
    write("text_named.dwg", TextDxf());
    write("notes.txt", TextDxf());
    write("plan.dwg", QByteArray("AC1015") + QByteArray(64, '\0'));
    write("binary.dxf", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(64, '\0'));
    write("plan.jww", JwwDrawing().chopped(2 + 8));  // one line of two, the second cut short
    write("whole.jww", JwwDrawing());
    write("jww_upload", JwwDrawing());
    write("text_named.jww", TextDxf());
    write("dwg_named.dxf", QByteArray("AC1015") + QByteArray(64, '\0'));
    QDir(dir.path()).mkdir(QStringLiteral("folder.dxf"));
    ::mkfifo(QFile::encodeName(path("pipe.dxf")).constData(), 0600);
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void write(const char* name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

// Each use over the same files, with and without a converter: the stand-in
// writes a frame and one text for whatever it is given.
TEST(OpenDrawing, EachUseDecidesByTheSameRules) {
  const Files files;
  constexpr auto Read = OpenOutcome::Read;
  constexpr auto Needs = OpenOutcome::NeedsConverter;
  // Korvale's own converter stands in for a registered one, for DWG only.
  enum Converter { None, Registered, Own };
  const struct {
    const char* name;
    DrawingUse use;
    Converter converter;
    OpenOutcome outcome;
    const char* versionCell;
    const char* statusCell;
    bool converted;
  } cases[] = {
      {"text.dxf", DrawingUse::Opening, None, Read, "2000 DXF", "", false},
      {"text.dxf", DrawingUse::Tool, None, Read, "2000 DXF", "", false},
      {"text.dxf", DrawingUse::Search, Registered, Read, "2000 DXF", "", false},
      {"absent.dxf", DrawingUse::Opening, None, OpenOutcome::NotFound, "", "", false},
      {"folder.dxf", DrawingUse::Printing, None, OpenOutcome::NotAFile, "", "", false},
      {"pipe.dxf", DrawingUse::Opening, None, OpenOutcome::NotAFile, "", "", false},
      // Only the tools, which are handed any file, read one named otherwise.
      {"notes.txt", DrawingUse::Opening, None, OpenOutcome::NotADrawing, "", "", false},
      {"notes.txt", DrawingUse::Tool, None, Read, "2000 DXF", "", false},
      // A DWG is converted where the use converts and a converter is registered.
      {"plan.dwg", DrawingUse::Opening, None, Needs, "2000 DWG", "DWG", false},
      {"plan.dwg", DrawingUse::Opening, Registered, Read, "2000 DWG", "DWG", true},
      {"plan.dwg", DrawingUse::Printing, Registered, Read, "2000 DWG", "DWG", true},
      {"plan.dwg", DrawingUse::Search, Registered, Read, "2000 DWG", "DWG", true},
      {"plan.dwg", DrawingUse::Thumbnail, Registered, Needs, "2000 DWG", "DWG", false},
      {"plan.dwg", DrawingUse::Tool, Registered, Read, "2000 DWG", "DWG", true},
      {"plan.dwg", DrawingUse::Tool, None, Needs, "2000 DWG", "DWG", false},
      {"plan.dwg", DrawingUse::Opening, Own, Read, "2000 DWG", "DWG", true},
      {"plan.dwg", DrawingUse::Thumbnail, Own, Needs, "2000 DWG", "DWG", false},
      {"dwg_named.dxf", DrawingUse::Printing, Own, Read, "2000 DXF", "BinaryDXF", true},
      // A DWG name decides, whatever the bytes (the label is the bytes, as for any stamp not listed).
      {"text_named.dwg", DrawingUse::Printing, None, Needs, "0\nSECT DWG", "DWG", false},
      {"text_named.dwg", DrawingUse::Printing, Registered, Read, "0\nSECT DWG", "DWG", true},
      {"binary.dxf", DrawingUse::Printing, None, Needs, "AutoCA DXF", "BinaryDXF", false},
      {"binary.dxf", DrawingUse::Printing, Registered, Read, "AutoCA DXF", "BinaryDXF", true},
      {"binary.dxf", DrawingUse::Thumbnail, Registered, Needs, "AutoCA DXF", "BinaryDXF", false},
      {"binary.dxf", DrawingUse::Printing, Own, Needs, "AutoCA DXF", "BinaryDXF", false},
      {"text_named.dwg", DrawingUse::Printing, Own, Read, "0\nSECT DWG", "DWG", true},
      // A Jw_cad drawing is read as it is, never converted, and says where a cut file stops.
      {"plan.jww", DrawingUse::Opening, Registered, Read, "JWW 7.00", "15896:CDataSen", false},
      {"plan.jww", DrawingUse::Thumbnail, None, Read, "JWW 7.00", "15896:CDataSen", false},
      {"plan.jww", DrawingUse::Search, Registered, Read, "JWW 7.00", "15896:CDataSen", false},
      {"jww_upload", DrawingUse::Tool, None, Read, "JWW 7.00", "", false},
      {"jww_upload", DrawingUse::Opening, None, OpenOutcome::NotADrawing, "", "", false},
      {"text_named.jww", DrawingUse::Printing, None, OpenOutcome::Unreadable, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " use " + std::to_string(static_cast<int>(c.use)) +
                          " converter " + std::to_string(c.converter));
    QTemporaryDir conversions;
    OpenDrawingOptions options;
    if (c.converter == Registered) options.converter = ChosenConverter(QStringLiteral(KORVALE_STANDIN_CONVERTER), QString());
    if (c.converter == Own) options.converter = ChosenConverter(QString(), QStringLiteral(KORVALE_STANDIN_CONVERTER));
    options.converter.conversionFolder = conversions.path();
    QStringList busy;
    options.status = [&busy](const QString& text) { busy << text; };
    DrawingModel model;
    RecordingMessageBoxes messages;
    const OpenedDrawing opened = OpenDrawing(model, files.path(c.name), c.use, messages, options);
    EXPECT_EQ(opened.outcome, c.outcome);
    EXPECT_EQ(opened.versionCell, QString::fromUtf8(c.versionCell));
    EXPECT_EQ(opened.statusCell, QString::fromUtf8(c.statusCell));
    EXPECT_EQ(opened.converted, c.converted);
    // The busy text is told while the converter runs, and taken away after.
    EXPECT_EQ(busy.size(), c.converted ? 2 : 0);
    if (c.converted) {
      EXPECT_EQ(busy.value(1), QString());
      // The stand-in's drawing, not the file's own bytes, was read.
      ASSERT_EQ(model.EntTextAry.size(), 1);
      EXPECT_TRUE(model.EntTextAry[0].str.startsWith(QStringLiteral("converted "))) << model.EntTextAry[0].str.toStdString();
    }
    if (c.outcome == Read && !c.converted) {
      EXPECT_EQ(model.EntLineAry.size(), std::string(c.name) == "jww_upload" ? 2 : 1);
    }
    if (c.outcome != Read) {
      EXPECT_TRUE(model.EntLineAry.isEmpty());
    }
    EXPECT_TRUE(messages.shown().empty());
  }
}

// The window reads a binary DXF as text when no converter is registered (it
// shows an empty drawing and says why); everyone else leaves it unread.
TEST(OpenDrawing, OnlyTheWindowReadsAnUnconvertedBinaryDxf) {
  const Files files;
  const QString binary = files.path("binary.dxf");
  for (const DrawingUse use :
       {DrawingUse::Opening, DrawingUse::Printing, DrawingUse::Thumbnail, DrawingUse::Search, DrawingUse::Tool}) {
    DrawingModel model;
    RecordingMessageBoxes messages;
    const OpenedDrawing opened = OpenDrawing(model, binary, use, messages);
    EXPECT_EQ(opened.unconverted, use == DrawingUse::Opening) << static_cast<int>(use);
    EXPECT_EQ(opened.outcome == OpenOutcome::NeedsConverter, use != DrawingUse::Opening) << static_cast<int>(use);
  }
}

// A converter that writes nothing, or writes a binary file again, leaves
// nothing to read; an earlier conversion of the same file is used again.
TEST(OpenDrawing, AConversionThatGivesNoTextDxfIsAFailure) {
  const Files files;
  QTemporaryDir conversions;
  OpenDrawingOptions options;
  options.converter.exePath = QStringLiteral("/bin/true");
  options.converter.conversionFolder = conversions.path();
  DrawingModel model;
  RecordingMessageBoxes messages;
  EXPECT_EQ(OpenDrawing(model, files.path("plan.dwg"), DrawingUse::Opening, messages, options).outcome,
            OpenOutcome::ConversionFailed);

  const QString target =
      ConvertedDxfPath(ConversionFolderFor(conversions.path(), files.path("plan.dwg")), files.path("plan.dwg"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
  QFile binary(target);
  ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
  binary.write(QByteArray("AC1015") + QByteArray(64, '\0'));
  binary.close();
  EXPECT_EQ(OpenDrawing(model, files.path("plan.dwg"), DrawingUse::Opening, messages, options).outcome,
            OpenOutcome::ConversionFailed);

  ASSERT_TRUE(binary.open(QIODevice::WriteOnly | QIODevice::Truncate));
  binary.write(TextDxf());
  binary.close();
  const OpenedDrawing reused = OpenDrawing(model, files.path("plan.dwg"), DrawingUse::Opening, messages, options);
  EXPECT_EQ(reused.outcome, OpenOutcome::Read);
  EXPECT_EQ(model.EntLineAry.size(), 1);
}

TEST(OpenDrawing, AJwCadDrawingTellsItsCodePage) {
  const Files files;
  DrawingModel model;
  RecordingMessageBoxes messages;
  const OpenedDrawing opened = OpenDrawing(model, files.path("whole.jww"), DrawingUse::Opening, messages);
  EXPECT_EQ(opened.kind, DrawingKind::Jww);
  EXPECT_EQ(opened.statusCell, QString());
  EXPECT_EQ(model.DwgCodePage, QStringLiteral("UTF-16"));
  EXPECT_EQ(model.InsUnits, 4);
  QByteArray start;
  ASSERT_TRUE(ReadFirstBytes(files.path("whole.jww"), kJwwStartLength, start));
  EXPECT_EQ(start, QByteArray("JwwData."));
  ASSERT_TRUE(ReadFirstBytes(files.path("pipe.dxf"), kJwwStartLength, start) == false);  // never waits on a pipe
}

}  // namespace
