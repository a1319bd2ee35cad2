// Drawings whose text is not in the encoding their version implies.
#include "model/encoding_guess.h"

#include "dxf_fixture.h"
#include "model/text_dxf_read.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

std::string Drawing(const std::string& version, const std::string& text) {
  return DxfFile({Section("HEADER", {{9, "$ACADVER"}, {1, version}}),
                  Section("ENTITIES", {{0, "TEXT"}, {1, text}, {40, "1"}})});
}

TEST(EncodingGuess, TheBytesOverruleTheVersionOnlyWhenClear) {
  const std::string utf8 = "\xE5\xBB\xBA\xE5\x85\xB7";        // 建具 in UTF-8
  const std::string sjis = "\x8C\x9A\x8B\xEF";                 // 建具 in Shift-JIS
  const std::string latin1 = "caf\xE9";                        // neither
  const struct {
    const char* what;
    std::string version;
    std::string text;
    TextEncoding encoding;
    const char* mark;
  } cases[] = {
      {"UTF-8 in an AC1015 file", "AC1015", utf8, TextEncoding::Utf8, "UTF-8?"},
      {"Shift-JIS in an AC1027 file", "AC1027", sjis, TextEncoding::AnsiCodePage, "SJIS?"},
      {"Shift-JIS as its version says", "AC1015", sjis, TextEncoding::AnsiCodePage, ""},
      {"UTF-8 as its version says", "AC1027", utf8, TextEncoding::Utf8, ""},
      {"ASCII only keeps the rule (old)", "AC1009", "door", TextEncoding::AnsiCodePage, ""},
      {"ASCII only keeps the rule (new)", "AC1032", "door", TextEncoding::Utf8, ""},
      {"bytes that fit neither keep the rule", "AC1027", latin1 + "\xFF", TextEncoding::Utf8, ""},
      // The file is looked at in pieces of a megabyte: text far into it counts.
      {"UTF-8 after two megabytes of ASCII", "AC1015", std::string(2 << 20, 'x') + utf8, TextEncoding::Utf8, "UTF-8?"},
  };
  DxfFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = files.write(Drawing(c.version, c.text));
    const EncodingChoice choice = ChooseTextEncoding(path, QString::fromStdString(c.version));
    EXPECT_EQ(choice.encoding, c.encoding);
    EXPECT_EQ(choice.mark, QString::fromUtf8(c.mark));
    auto read = ReadFile(path, choice.encoding);
    ASSERT_EQ(read->model.EntTextAry.size(), 1);
    if (c.text == utf8 || c.text == sjis) {
      EXPECT_EQ(read->model.EntTextAry[0].str, QStringLiteral("建具"));
    }
  }
}

// The one read every caller makes: probe, encoding, reader, and the status
// cell's text (the reader's report before the encoding's mark).
TEST(TextDxfRead, ProbesChoosesTheEncodingAndReads) {
  const std::string utf8 = "\xE5\xBB\xBA\xE5\x85\xB7";  // 建具 in UTF-8
  DxfFiles files;
  const QString marked = files.write(Drawing("AC1015", utf8));
  RecordingMessageBoxes messages;
  DrawingModel model;
  TextDxfRead read = ReadTextDxf(model, marked, messages);
  ASSERT_TRUE(read.read);
  EXPECT_EQ(read.version, QStringLiteral("AC1015"));
  EXPECT_EQ(read.readVersion, QStringLiteral("AC1015"));
  EXPECT_EQ(read.statusText(), QStringLiteral("UTF-8?"));
  ASSERT_EQ(model.EntTextAry.size(), 1);
  EXPECT_EQ(model.EntTextAry[0].str, QStringLiteral("建具"));

  // The user's choice wins and carries no mark.
  TextDxfReadOptions chosen;
  chosen.encoding = TextEncoding::AnsiCodePage;
  read = ReadTextDxf(model, marked, messages, chosen);
  EXPECT_TRUE(read.statusText().isEmpty());
  EXPECT_NE(model.EntTextAry[0].str, QStringLiteral("建具"));

  // A bad value: the reader's report, not the mark.
  std::string badText = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                        "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n0\nENDSEC\n0\nEOF\n";
  badText += utf8;
  const QString bad = files.write(badText);
  read = ReadTextDxf(model, bad, messages);
  EXPECT_TRUE(read.read);
  EXPECT_FALSE(read.errorReport.isEmpty());
  EXPECT_EQ(read.statusText(), read.errorReport);

  // A FIFO is not even probed, let alone waited on.
  const QString fifo = files.path(QStringLiteral("fifo.dxf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  EXPECT_FALSE(ReadTextDxf(model, fifo, messages).read);
}

TEST(EncodingGuess, MissingAndEmptyFilesKeepTheRule) {
  DxfFiles files;
  EXPECT_EQ(ChooseTextEncoding(files.write(""), QStringLiteral("AC1015")).encoding, TextEncoding::AnsiCodePage);
  EXPECT_EQ(ChooseTextEncoding(files.path(QStringLiteral("none.dxf")), QStringLiteral("AC1027")).encoding,
            TextEncoding::Utf8);
}

}  // namespace
