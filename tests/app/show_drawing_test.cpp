/*
 * Opens drawings through ShowDrawing with a recording canvas and recording message boxes, and
 * checks what reaches the panels, the status cells, the canvas and the user. Opening holds the
 * model, view and context of one viewer; a typical test writes a small DXF or DWG into a temporary
 * folder, calls open and compares the returned ShownDrawing. Between two calls of open on one
 * Opening the model, view, messages and status texts carry over, while the canvas is cleared.
 * Tests that change the default locale put it back before their checks, because that setting holds
 * for the whole process.
 */
#include "app/show_drawing.h"

#include "detail/panels.h"
#include "platform/recording_canvas.h"
#include "render/decomposition.h"
#include "tests/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

using Kind = CanvasCall::Kind;

// Everything a call of ShowDrawing needs, kept together so that a test can open several files in
// turn on the same state. The conversion folder is a temporary one owned here, so conversions made
// through one Opening are not found by another.
struct Opening {
  DrawingModel model;
  ViewState view;
  RecordingCanvas canvas;
  RecordingMessageBoxes messages;
  StoredProgress progress;
  QStringList statusTexts;
  OpeningContext context;
  QTemporaryDir conversions;

  // The context keeps a pointer to progress, and the status callback captures this, so an Opening
  // has to stay where it was constructed for as long as its context is used.
  Opening() {
    context.converter.conversionFolder = conversions.path();
    context.progress = &progress;
    context.statusText = [this](const QString& text) { statusTexts << text; };
  }
  ShownDrawing open(const QString& path) {
    // Without the clear, the lines of an earlier opening would still be recorded, and
    // placeholderPainted would count them with those of this one. Messages and status texts are
    // not cleared and add up over several openings.
    canvas.clear();
    return ShowDrawing(path, model, view, canvas, 400, 300, context, messages);
  }
  bool placeholderPainted() const {
    // The placeholder is recognised by its strokes: exactly two LineTo calls, the first with
    // colour 0xFFFF00 and ending at (265, 199) in the 400 × 300 view that open passes. A drawing
    // that paints a third line is therefore not mistaken for it.
    const auto lines = canvas.callsOf(Kind::LineTo);
    return lines.size() == 2 && lines[0].drawnColour == 0xFFFF00u && lines[0].point == QPoint(265, 199);
  }
};

const QString kSamples = QStringLiteral(KORVALE_SAMPLES_DIR);

TEST(ShowDrawing, SampleDrawingFillsEveryPanel) {
  Opening o;
  const ShownDrawing shown = o.open(kSamples + QStringLiteral("/r2018_office_utf8.dxf"));
  EXPECT_TRUE(shown.shown);
  EXPECT_EQ(shown.fileName, QStringLiteral("r2018_office_utf8.dxf"));
  EXPECT_EQ(shown.versionCell, QStringLiteral("2018 DXF"));
  EXPECT_TRUE(shown.statusCell.isEmpty());
  EXPECT_EQ(shown.codePageCell, QStringLiteral("ANSI_932"));
  EXPECT_EQ(shown.views, (QStringList{QStringLiteral("*AllView*"), QStringLiteral("会議室"), QStringLiteral("全体")}));
  // An ASSERT rather than an EXPECT, because the lines below index the list and a shorter one
  // would be read past its end.
  ASSERT_EQ(shown.layers.size(), 4);
  EXPECT_EQ(shown.layers[0].name, QStringLiteral("0"));
  EXPECT_TRUE(shown.layers[1].checked);
  ASSERT_EQ(shown.texts.size(), 2);
  EXPECT_EQ(shown.texts[0].text, QStringLiteral("会議室 あい"));
  // The summary is a list of "name : count" lines in a fixed order; its first entry has to agree
  // with the four layers of the layer panel. Other tests rely on entry 1 being the line count.
  EXPECT_EQ(shown.summary.first(), QStringLiteral("Layer : 4"));
  EXPECT_EQ(shown.summary[1], QStringLiteral("Line : 6"));
  EXPECT_EQ(shown.summary.last(), QStringLiteral("Leader : 0"));
  EXPECT_EQ(shown.summary.size(), 13);
  EXPECT_FALSE(shown.elapsedSeconds.isEmpty());
  EXPECT_FALSE(o.canvas.callsOf(Kind::LineTo).empty());
  EXPECT_EQ(o.view.FitWidth, 11000);
  EXPECT_EQ(o.progress.position(), 0);
  EXPECT_TRUE(o.messages.shown().empty());

  // A second file on the same Opening shows that its panels replace those of the first: the view
  // list is the single entry "NoView", with nothing left of the three earlier ones.
  const ShownDrawing plan = o.open(kSamples + QStringLiteral("/r12_plan_cp932.dxf"));
  EXPECT_EQ(plan.views, QStringList{QStringLiteral("NoView")});
  EXPECT_EQ(plan.versionCell, QStringLiteral("GX-5/R12J DXF"));
}

// The layer, view and text lists sort as the session's locale collates.
TEST(ShowDrawing, PanelsSortAsTheLocaleCollates) {
  // A default-constructed QLocale is a copy of the current default, so this keeps the setting to
  // be restored after the opening.
  const QLocale session;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("names.dxf"));
  // The names are given out of order, and comparing code units would not sort them as expected
  // either: half-width ｶ is U+FF76 and would come after 中 (U+4E2D), while the collation places
  // ｶｲﾀﾞﾝ between あい and キッチン.
  const char* const names[] = {"中心線", "キッチン", "ｶｲﾀﾞﾝ", "あい"};
  // Text in an AC1021 file is UTF-8, so the names can be appended byte for byte from the source.
  QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVIEW\n";
  for (const char* name : names) dxf += QByteArray("0\nVIEW\n2\n") + name + "\n70\n0\n40\n1\n10\n0\n20\n0\n41\n1\n";
  dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  // Each name serves both as the layer (group 8) and as the string (group 1). No LAYER table is
  // written, so the four layers listed come from the entities alone.
  for (const char* name : names) dxf += QByteArray("0\nTEXT\n8\n") + name + "\n10\n0\n20\n0\n40\n1\n1\n" + name + "\n";
  dxf += "0\nENDSEC\n0\nEOF\n";
  WriteFileBytes(path, dxf);
  Opening o;
  const ShownDrawing shown = o.open(path);
  QLocale::setDefault(session);
  const QStringList sorted = {QStringLiteral("あい"), QStringLiteral("ｶｲﾀﾞﾝ"), QStringLiteral("キッチン"),
                              QStringLiteral("中心線")};
  QStringList layers;
  for (const auto& layer : shown.layers) layers << layer.name;
  QStringList texts;
  for (const auto& text : shown.texts) texts << text.text;
  EXPECT_EQ(layers, sorted);
  EXPECT_EQ(texts, sorted);
  // "*AllView*" stands ahead of the sorted names and takes no part in the sorting.
  EXPECT_EQ(shown.views, QStringList{QStringLiteral("*AllView*")} + sorted);
}

// A long text list is sorted beside the preparation: the same order as one
// sort of the texts as read, equal strings in file order, each item naming its
// own record.
TEST(ShowDrawing, ALongTextListIsInListOrder) {
  const QLocale session;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("many texts.dxf"));
  const char* const stems[] = {"中心線", "キッチン", "ｶｲﾀﾞﾝ", "あい", "Room", "room", "B-12"};
  QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  QStringList read;
  for (int i = 0; i < 9000; ++i) {
    // Seven stems in turn with a scattered number keep the file order far from the list order. For
    // i = 8 the stem is キッチン and 8 * 7919 % 1500 is 352, giving "キッチン352". The largest product,
    // 8999 * 7919, is about 71 million and fits an int.
    const QByteArray text = QByteArray(stems[i % 7]) + QByteArray::number(i * 7919 % 1500);
    // The position in this list equals the record's position among the file's texts, which is what
    // the index of a listed item is compared with below.
    read << QString::fromUtf8(text);
    dxf += "0\nTEXT\n8\n0\n10\n" + QByteArray::number(i) + "\n20\n0\n40\n1\n1\n" + text + "\n";
  }
  dxf += "0\nENDSEC\n0\nEOF\n";
  WriteFileBytes(path, dxf);
  Opening o;
  const ShownDrawing shown = o.open(path);
  // Sorts positions instead of strings, so that the result gives both the expected order and the
  // record each item must name. The stable sort leaves texts that ListOrder holds equal in file
  // order.
  QList<int> expected(read.size());
  std::iota(expected.begin(), expected.end(), 0);
  // Constructed while the Japanese locale is still the default, so that it compares under the same
  // setting as the opening did.
  const ListOrder order;
  std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return order(read[a], read[b]); });
  // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and would
  // carry the Japanese locale into later tests.
  QLocale::setDefault(session);
  ASSERT_EQ(shown.texts.size(), read.size());
  for (qsizetype i = 0; i < shown.texts.size(); ++i) {
    // ASSERT ends the test at the first wrong item; EXPECT could print thousands of failures after
    // a single shift.
    ASSERT_EQ(shown.texts[i].index, expected[i]) << "item " << i;
    ASSERT_EQ(shown.texts[i].text, read[expected[i]]) << "item " << i;
  }
}

TEST(ShowDrawing, DwgWithoutConverterGivesCellsAndThePlaceholder) {
  Opening o;
  QTemporaryDir dir;
  const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
  // The first six bytes alone give the version cell, AC1015 becoming "2000 DWG". Opening names no
  // converter program, so the remaining zero bytes never have to form a real drawing.
  WriteFileBytes(dwg, QByteArray("AC1015") + QByteArray(64, '\0'));
  const ShownDrawing shown = o.open(dwg);
  EXPECT_FALSE(shown.shown);
  EXPECT_EQ(shown.versionCell, QStringLiteral("2000 DWG"));
  EXPECT_EQ(shown.statusCell, QStringLiteral("DWG"));
  EXPECT_TRUE(o.placeholderPainted());
  EXPECT_TRUE(o.messages.shown().empty());
}

// An empty list gives an empty string, so an opening that read no text fails the comparison
// instead of indexing past the end.
QString FirstText(const ShownDrawing& shown) { return shown.texts.isEmpty() ? QString() : shown.texts[0].text; }

// A conversion is reused only for the same file unchanged: a file of the same
// name elsewhere, or the file edited since, is converted again.
TEST(ShowDrawing, AConversionIsReusedOnlyForTheSameFileUnchanged) {
  // The file is the six-byte stamp and then the padding, so padding 64 makes 70 bytes and padding
  // 80 makes 86. The stamp reappears in the converted text and tells which content was converted.
  const auto writeDwg = [](const QString& path, const char* stamp, int padding) {
    WriteFileBytes(path, QByteArray(stamp) + QByteArray(padding, '\0'));
  };
  // Each case has a function that prepares the second opening and returns the path to open; it may
  // write another file or edit the first one on the way.
  const struct {
    const char* what;
    std::function<QString(const QTemporaryDir& dir, const QString& first)> second;
    bool reused;
  } cases[] = {
      {"the same file again", [](const QTemporaryDir&, const QString& first) { return first; }, true},
      {"the same name in another folder",
       [&](const QTemporaryDir& dir, const QString&) {
         QDir(dir.path()).mkdir(QStringLiteral("other"));
         const QString other = dir.filePath(QStringLiteral("other/plan.dwg"));
         writeDwg(other, "AC1032", 64);
         return other;
       },
       false},
      {"edited to another size",
       [&](const QTemporaryDir&, const QString& first) {
         writeDwg(first, "AC1032", 80);
         return first;
       },
       false},
      {"edited to the same size, later",
       [&](const QTemporaryDir&, const QString& first) {
         // The old time has to be read before the rewrite replaces it. Size and name stay equal
         // here, so the modification time is the only one of the three that can reveal the edit.
         const QDateTime before = QFileInfo(first).lastModified();
         writeDwg(first, "AC1032", 64);
         QFile file(first);
         // setFileTime works on an open file, and ReadWrite keeps the content where WriteOnly
         // alone would truncate it. The time is set ten seconds ahead because two quick writes
         // could otherwise carry the same time on a coarse clock.
         file.open(QIODevice::ReadWrite);
         file.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime);
         return first;
       },
       false},
  };
  for (const auto& c : cases) {
    Opening o;
    o.context.converter.exePath = QStringLiteral(KORVALE_STANDIN_CONVERTER);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("plan.dwg"));
    writeDwg(first, "AC1015", 64);
    const ShownDrawing shown = o.open(first);
    ASSERT_TRUE(shown.shown) << c.what;
    EXPECT_EQ(FirstText(shown), QStringLiteral("converted AC1015")) << c.what;
    // The first status text announces the conversion and the last one is empty, which takes the
    // announcement away again.
    EXPECT_EQ(o.statusTexts.first(), QStringLiteral("DWG->DXF変換中 ... "));
    EXPECT_TRUE(o.statusTexts.last().isEmpty());
    // Mark the conversion: a reuse reads the mark, a new conversion does not.
    const QString converted = ConvertedDxfPath(ConversionFolderFor(o.conversions.path(), first), first);
    // Makes sure the path computed here is the file the opening really wrote; otherwise the mark
    // would go into a file nobody reads.
    ASSERT_TRUE(QFile::exists(converted)) << c.what;
    // The mark changes the converted file's content and size, so the reuse in the first case has
    // to be decided by the DWG and not by the state of its conversion.
    WriteFileBytes(converted, "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nreused\n0\nENDSEC\n0\nEOF\n");
    const ShownDrawing again = o.open(c.second(dir, first));
    EXPECT_EQ(FirstText(again), c.reused ? QStringLiteral("reused") : QStringLiteral("converted AC1032")) << c.what;
  }
}

TEST(ShowDrawing, ADxfWhoseBytesAreADwgIsBinary) {
  Opening o;
  QTemporaryDir dir;
  const QString misnamed = dir.filePath(QStringLiteral("really.dxf"));
  WriteFileBytes(misnamed, QByteArray("AC1018") + QByteArray(64, '\x01'));
  const ShownDrawing shown = o.open(misnamed);
  // The version comes from the bytes (AC1018) but the file kind from the name, hence "2004 DXF".
  // Without a converter the status cell is all that tells the content is binary; once one is set,
  // the same file is converted and shown.
  EXPECT_EQ(shown.versionCell, QStringLiteral("2004 DXF"));
  EXPECT_EQ(shown.statusCell, QStringLiteral("BinaryDXF"));
  o.context.converter.exePath = QStringLiteral(KORVALE_STANDIN_CONVERTER);
  const ShownDrawing converted = o.open(misnamed);
  EXPECT_TRUE(converted.shown);
  EXPECT_EQ(converted.summary[1], QStringLiteral("Line : 4"));
}

TEST(ShowDrawing, ABadValueShowsWhatWasReadAndTheReport) {
  Opening o;
  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("broken.dxf"));
  WriteFileBytes(broken, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n11\n5\n0\nLINE\n10\nx,y\n0\nENDSEC\n0\nEOF\n");
  const ShownDrawing shown = o.open(broken);
  EXPECT_TRUE(shown.shown);
  EXPECT_EQ(shown.statusCell, QStringLiteral("13:10/14:x,y"));
  EXPECT_EQ(shown.summary[1], QStringLiteral("Line : 2"));
  ASSERT_EQ(o.messages.shown().size(), 1u);
  EXPECT_EQ(o.messages.shown()[0].caption, QStringLiteral("Pelthorne"));
}

// References that multiply past the budget: the part made is shown and the
// user is told why the rest is missing.
TEST(ShowDrawing, ExpansionPastItsBudgetShowsWhatWasMadeAndSaysSo) {
  QTemporaryDir dir;
  QByteArray text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL\n10\n0\n20\n0\n";
  // Three levels of 30 multiply to 30 * 30 * 30 = 27,000 lines. Block L is 29 high and is repeated
  // every 40 units in R, and R every 10 units across, so no two of the lines coincide.
  for (int i = 0; i < 30; ++i) text += "0\nLINE\n10\n0\n20\n" + QByteArray::number(i) + "\n11\n1\n21\n" + QByteArray::number(i) + "\n";
  text += "0\nENDBLK\n0\nBLOCK\n2\nR\n10\n0\n20\n0\n";
  for (int i = 0; i < 30; ++i) text += "0\nINSERT\n2\nL\n10\n0\n20\n" + QByteArray::number(40 * i) + "\n";
  text += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 30; ++i) text += "0\nINSERT\n2\nR\n10\n" + QByteArray::number(10 * i) + "\n20\n0\n";
  text += "0\nENDSEC\n0\nEOF\n";
  const QString path = dir.filePath(QStringLiteral("cubed.dxf"));
  WriteFileBytes(path, text);
  // A budget of 0 lets the expansion run to its end, while 5000 stops it well short of 27,000.
  for (const qsizetype budget : {qsizetype{0}, qsizetype{5000}}) {
    Opening o;
    o.context.expansionBudget = budget;
    const ShownDrawing shown = o.open(path);
    EXPECT_TRUE(shown.shown);
    const bool stopped = budget != 0;
    EXPECT_EQ(o.messages.shown().size(), stopped ? 1u : 0u);
    // The size check above is an EXPECT and does not leave the test, so an empty message list has
    // to be ruled out before its first entry is read.
    if (stopped && !o.messages.shown().empty()) {
      EXPECT_EQ(o.messages.shown()[0].text, ExpansionStoppedMessage());
      EXPECT_EQ(o.messages.shown()[0].caption, QStringLiteral("情報"));
    }
    // Compares two truth values: the full 27,000 lines must be there exactly when the expansion
    // was not stopped.
    EXPECT_EQ(o.model.EntLineAry.size() == 27'000, !stopped);
    EXPECT_GT(o.model.EntLineAry.size(), 0);
  }
}

// A file whose text is UTF-8 though its version says code page 932 is read as
// UTF-8, and its status cell says the encoding was guessed.
TEST(ShowDrawing, AGuessedEncodingIsReadAndMarked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("utf8_in_r2000.dxf"));
  WriteFileBytes(path, QByteArray("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                                  "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n") +
                           QStringLiteral("建具表").toUtf8() + "\n40\n1\n0\nENDSEC\n0\nEOF\n");
  Opening o;
  const ShownDrawing shown = o.open(path);
  EXPECT_TRUE(shown.shown);
  EXPECT_EQ(shown.statusCell, QStringLiteral("UTF-8?"));
  ASSERT_EQ(o.model.EntTextAry.size(), 1);
  EXPECT_EQ(o.model.EntTextAry[0].str, QStringLiteral("建具表"));
}

// Files that cannot be shown get the placeholder, no message box, and a word
// of why for the status bar.
TEST(ShowDrawing, FilesThatCannotBeShownSayWhyQuietly) {
  QTemporaryDir dir;
  // Writes the file and returns its path, so the table below creates its files while it is being
  // initialised, before the first case runs.
  const auto file = [&dir](const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    WriteFileBytes(path, bytes);
    return path;
  };
  QDir(dir.path()).mkdir(QStringLiteral("folder.dxf"));
  const QByteArray dwgBytes = QByteArray("AC1015") + QByteArray(64, '\0');
  const struct {
    QString path;
    NotShownReason reason;
    const char* text;
    // Only entries that are shown spell this out. Being shown and having a reason do not exclude
    // each other: the binary DXF opens as an empty drawing and still reports the converter it
    // lacks.
    bool shown = false;
  } cases[] = {
      {dir.filePath(QStringLiteral("absent.dxf")), NotShownReason::FileNotFound, "ファイルが見つかりません"},
      {file("notes.txt", "0\nEOF\n"), NotShownReason::NotADrawing, "図面ファイルではありません"},
      {file("noise.dwg", "just some words"), NotShownReason::NotADrawing, "図面ファイルではありません"},
      {dir.path(), NotShownReason::NotADrawing, "図面ファイルではありません"},
      {dir.filePath(QStringLiteral("folder.dxf")), NotShownReason::NotADrawing, "図面ファイルではありません"},
      {file("plan.dwg", dwgBytes), NotShownReason::NoConverter, "変換プログラムが登録されていません（DWG）"},
      {file("binary.dxf", QByteArray("AutoCAD Binary DXF\r\n\x1a", 21) + QByteArray(64, '\x01')),
       NotShownReason::NoBinaryDxfConverter, "変換プログラムが登録されていません（バイナリ DXF）", true},  // read as text: empty
      {kSamples + QStringLiteral("/r12_plan_cp932.dxf"), NotShownReason::None, "", true},
  };
  for (const auto& c : cases) {
    Opening o;
    const ShownDrawing shown = o.open(c.path);
    EXPECT_EQ(shown.shown, c.shown) << c.path.toStdString();
    EXPECT_EQ(shown.emptyBecause, c.reason) << c.path.toStdString();
    EXPECT_EQ(NotShownText(shown.emptyBecause), QString::fromUtf8(c.text)) << c.path.toStdString();
    // The placeholder and a shown drawing exclude each other, even for the binary DXF that is
    // shown without content.
    EXPECT_EQ(o.placeholderPainted(), !shown.shown) << c.path.toStdString();
    EXPECT_TRUE(o.messages.shown().empty()) << c.path.toStdString();
  }
}

// When the conversion of a DWG fails, the detail view shows the DWG's own
// preview as the list shows it, filling the view, and the status bar says
// why; a DWG without a preview keeps the cross. Korvale's own converter
// leaves a binary DXF to be read as text, with its own message.
TEST(ShowDrawing, AFailedConversionShowsTheDwgsPreviewAndWhy) {
  QTemporaryDir dir;
  const QString failing = dir.filePath(QStringLiteral("failing-converter"));
  // A script that only exits with 4, so the code in the expected message can come from nowhere
  // else. It has to be made executable to be started at all.
  WriteFileBytes(failing, "#!/bin/sh\nexit 4\n");
  QFile::setPermissions(failing, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // A 40 × 20 preview as CAD programs store it (8 bits, a 256-grey palette):
  // white lines on black in its left half.
  QByteArray dib(40, '\0');
  // Stores a value as four bytes, lowest first, whatever the byte order of the machine: 256
  // becomes 00 01 00 00.
  const auto put32 = [&dib](int at, quint32 value) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  // The fields of a 40-byte bitmap header: its own size, width 40, height 20, one plane, 8 bits
  // per pixel and 256 palette entries.
  put32(0, 40);
  put32(4, 40);
  put32(8, 20);
  dib[12] = 1;
  dib[14] = 8;
  put32(32, 256);
  for (int i = 0; i < 256; ++i) dib.append(char(i)).append(char(i)).append(char(i)).append('\0');
  for (int y = 0; y < 20; ++y) {
    // Value 255 is white and 0 is black in the grey palette. Every fourth pixel of the left half
    // is white, 5 in each row and 100 in all. Rows of 40 bytes are already a multiple of four and
    // need no padding.
    for (int x = 0; x < 40; ++x) dib += x < 20 && (x + y) % 4 == 0 ? '\xff' : '\0';
  }
  QByteArray withPreview("AC1015");
  // The preview table starts at 0x40: a count at offset 20 and then two entries of nine bytes,
  // each a type, a start and a size. The second entry begins at 21 + 9 = 30 and the table ends at
  // 39.
  withPreview.resize(0x40 + 39, '\0');
  const auto at = [&withPreview](int offset, quint32 value) {
    for (int i = 0; i < 4; ++i) withPreview[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  at(13, 0x40);
  withPreview[0x40 + 20] = 2;
  withPreview[0x40 + 21] = 1;
  withPreview[0x40 + 30] = 2;  // a bitmap
  at(0x40 + 31, 0x80);
  at(0x40 + 35, static_cast<quint32>(dib.size()));
  // Pads up to 0x80, the start written into the bitmap's entry, so that the picture lies exactly
  // where the table says.
  withPreview.resize(0x80, '\0');
  withPreview += dib;
  const QString previewed = dir.filePath(QStringLiteral("previewed.dwg"));
  WriteFileBytes(previewed, withPreview);
  const QString bare = dir.filePath(QStringLiteral("bare.dwg"));
  WriteFileBytes(bare, QByteArray("AC1015") + QByteArray(64, '\0'));
  const QString binary = dir.filePath(QStringLiteral("binary.dxf"));
  WriteFileBytes(binary, QByteArray("AutoCAD Binary DXF\r\n\x1a", 21) + QByteArray(64, '\x01'));

  const struct {
    QString path;
    bool preview;
    NotShownReason reason;
    const char* text;
  } cases[] = {
      {previewed, true, NotShownReason::ConversionFailed, "変換に失敗しました: 変換プログラムが失敗しました（終了コード 4）"},
      {bare, false, NotShownReason::ConversionFailed, "変換に失敗しました: 変換プログラムが失敗しました（終了コード 4）"},
      {binary, false, NotShownReason::NoBinaryDxfConverter, "変換プログラムが登録されていません（バイナリ DXF）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    Opening o;
    o.context.converter = ChosenConverter(QString(), failing);
    // The assignment above replaces the whole converter, including the folder the constructor of
    // Opening had set, so the folder is given again.
    o.context.converter.conversionFolder = o.conversions.path();
    const ShownDrawing shown = o.open(c.path);
    EXPECT_EQ(shown.emptyBecause, c.reason);
    EXPECT_EQ(NotShownText(shown.emptyBecause, shown.conversionFailure), QString::fromUtf8(c.text));
    EXPECT_EQ(!shown.preview.isNull(), c.preview);
    EXPECT_TRUE(o.messages.shown().empty());
    if (!c.preview) continue;
    // The view's size, the preview's white lines in it and black around them.
    ASSERT_EQ(shown.preview.size(), QSize(400, 300));
    int white = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) white += shown.preview.pixel(x, y) == qRgb(255, 255, 255);
    }
    // The stored picture has only 100 white pixels, so more than 1000 proves that it was enlarged
    // and that pure white survived the scaling.
    EXPECT_GT(white, 1000);
    EXPECT_EQ(shown.preview.pixel(0, 0), qRgb(0, 0, 0));
  }
  EXPECT_TRUE(DwgPreviewPicture(bare, 100, 100, StretchMode::WhiteWins, true).isNull());
  EXPECT_EQ(DwgPreviewPicture(previewed, 120, 90, StretchMode::Halftone, false).size(), QSize(120, 90));
}

// Layer names written with "\U+" escapes are listed decoded and sorted as
// shown; the stored name stays with them for every lookup.
TEST(ShowDrawing, LayerCaptionsAreDecodedNamesAreKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("escaped.dxf"));
  QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
  // The escape takes exactly four digits: in "\U+00e4che" the following c is a hexadecimal digit
  // too, but belongs to the name.
  for (const char* name : {"Zeichenfl\\U+00e4che", "Zaun", "L13_DOOR"}) {
    dxf += QByteArray("0\nLAYER\n2\n") + name + "\n70\n0\n62\n1\n";
  }
  // The line refers to its layer by the escaped name. The list below still has three entries, so
  // it was matched to the stored name and added no fourth layer.
  dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nZeichenfl\\U+00e4che\n10\n0\n20\n0\n11\n5\n21\n5\n";
  dxf += "0\nENDSEC\n0\nEOF\n";
  WriteFileBytes(path, dxf);
  Opening o;
  const ShownDrawing shown = o.open(path);
  ASSERT_TRUE(shown.shown);
  QStringList captions;
  QStringList names;
  for (const auto& layer : shown.layers) {
    captions << layer.caption;
    names << layer.name;
  }
  EXPECT_EQ(captions, (QStringList{QStringLiteral("L13_DOOR"), QStringLiteral("Zaun"), QStringLiteral("Zeichenfläche")}));
  EXPECT_EQ(names.last(), QStringLiteral("Zeichenfl\\U+00e4che"));
}

}  // namespace
