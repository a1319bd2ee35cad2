// Damaged and hostile input: each gets the reader's stop-and-report behaviour
// or is read as far as it makes sense; none may crash, hang or balloon.
#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include "model/dxf_pair_reader.h"
#include "model/encoding_guess.h"
#include "model/header_probes.h"

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kGood = DxfFile(
    {Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"}}),
     Section("TABLES", LayerTable({{"0", 7, 0}, {"A", 1, 0}})),
     Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {0, "LWPOLYLINE"}, {10, "1"}, {20, "1"}, {0, "ENDBLK"}}),
     Section("ENTITIES", {{0, "LINE"}, {10, "1"}, {20, "2"}, {0, "MTEXT"}, {3, "ab"}, {1, "cd"},
                          {0, "INSERT"}, {2, "B"}, {10, "3"}, {0, "SPLINE"}, {40, "0"}, {10, "1"}})});

// Each truncation reads what lies before the cut and nothing else: never
// more records than the whole file holds, and the LINE whole and in place
// once the cut lies past it.
TEST(DxfRobustness, EveryTruncationOfAGoodFileReadsWithoutFault) {
  DxfFiles files;
  auto whole = ReadFile(files.write(kGood));
  ASSERT_EQ(whole->model.EntLineAry.size(), 1);
  const std::size_t pastTheLine = kGood.find("MTEXT");
  ASSERT_NE(pastTheLine, std::string::npos);
  for (std::size_t length = 0; length <= kGood.size(); length += 7) {
    SCOPED_TRACE(length);
    auto read = ReadFile(files.write(kGood.substr(0, length)));
    const DrawingModel& model = read->model;
    EXPECT_FALSE(model.LayerAry.empty());
    EXPECT_LE(model.LayerAry.size(), whole->model.LayerAry.size());
    EXPECT_LE(model.EntLineAry.size(), 1);
    EXPECT_LE(model.EntTextAry.size(), whole->model.EntTextAry.size());
    EXPECT_LE(model.EntInsertAry.size(), whole->model.EntInsertAry.size());
    if (length < pastTheLine) continue;
    ASSERT_EQ(model.EntLineAry.size(), 1);
    EXPECT_EQ(model.EntLineAry[0].st.x, 1.0L);
    EXPECT_EQ(model.EntLineAry[0].st.y, 2.0L);
  }
}

TEST(DxfRobustness, RandomBytesAndFlippedBytes) {
  std::mt19937 random(12345);
  DxfFiles files;
  for (int round = 0; round < 40; ++round) {
    std::string garbage(4096, '\0');
    for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
    ReadFile(files.write(garbage), round % 2 ? TextEncoding::Utf8 : TextEncoding::AnsiCodePage);
    std::string damaged = kGood;
    for (int flips = 0; flips < 8; ++flips) damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
    ReadFile(files.write(damaged));
  }
}

TEST(DxfRobustness, ValuesThatDoNotConvertStopTheRead) {
  const struct {
    int code;
    const char* value;
    bool stops;
  } cases[] = {
      {10, "1e99999", true}, {10, "nan", true},  {10, "inf", true},   {10, "+5", false},
      {10, ".5", false},     {10, "5.", false},  {62, "1.0", true},   {62, "99999999999", true},
      {62, "70000", false},  // wraps into the 16-bit field
      {40, "", true},        {8, "", false},
      {40, "1e400", true},   // finite in 80 bits, infinite in the 64-bit radius
      {10, "1e400", false},  // the 80-bit coordinate holds it
      {40, "-1e309", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.value);
    auto read = ReadText(DxfFile({Section("ENTITIES", {{0, "CIRCLE"}, {c.code, c.value}, {0, "LINE"}})}));
    EXPECT_EQ(!read->errorReport.isEmpty(), c.stops);
    EXPECT_EQ(read->model.EntLineAry.size(), c.stops ? 0 : 1);
    EXPECT_EQ(read->model.EntCircleAry.size(), 1);
  }
}

TEST(DxfRobustness, AnEightMegabyteLine) {
  const std::string huge(8 << 20, 'x');
  auto read = ReadText(DxfFile({Section("ENTITIES", {{0, "TEXT"}, {1, huge}, {0, "LINE"}, {10, huge}})}));
  ASSERT_EQ(read->model.EntTextAry.size(), 1);
  EXPECT_EQ(read->model.EntTextAry[0].str.size(), qsizetype{8 << 20});
  EXPECT_FALSE(read->errorReport.isEmpty());  // the x coordinate does not convert
  EXPECT_LT(read->errorReport.size(), qsizetype{(8 << 20) + 100});
}

// Reading the file and reading its bytes in memory come to the same model.
TEST(DxfRobustness, BytesInMemoryReadAsTheFile) {
  for (const std::string& text : {kGood, "\xEF\xBB\xBF" + kGood, kGood.substr(0, kGood.size() / 2)}) {
    auto fromFile = ReadText(text);
    ReadOutcome fromBytes;
    ReadDxfBytes(fromBytes.model, QByteArray::fromStdString(text), QStringLiteral("drawing.dxf"), nullptr,
                 fromBytes.messages, WindowParent::None, fromBytes.errorReport, TextEncoding::Utf8, fromBytes.version);
    EXPECT_EQ(fromBytes.version, fromFile->version);
    EXPECT_EQ(fromBytes.errorReport, fromFile->errorReport);
    EXPECT_EQ(fromBytes.model.LayerAry.size(), fromFile->model.LayerAry.size());
    EXPECT_EQ(fromBytes.model.EntLineAry.size(), fromFile->model.EntLineAry.size());
    EXPECT_EQ(fromBytes.model.EntTextAry.size(), fromFile->model.EntTextAry.size());
    EXPECT_EQ(fromBytes.model.EntInsertAry.size(), fromFile->model.EntInsertAry.size());
    EXPECT_EQ(fromBytes.model.BlockAry.size(), fromFile->model.BlockAry.size());
  }
}

// A line longer than any drawing has (what a value "of two gigabytes" comes
// to) ends the read as an unreadable file does, keeping what came before it,
// instead of taking memory in proportion to the line.
TEST(DxfRobustness, ALineLongerThanAnyDrawingHasEndsTheRead) {
  const std::string before = DxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}, {0, "TEXT"}});
  const std::string longLine(kMaxDxfLineLength + 1, 'x');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"value line without a line end", before + "1\n" + longLine},
      {"value line with a line end", before + "1\n" + longLine + "\n0\nLINE\n"},
      {"code line", before + longLine + "\n1\n"},
  };
  DxfFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fromFile = ReadFile(files.write(c.text), TextEncoding::Utf8, WindowParent::MainWindow);
    ReadOutcome fromBytes;
    ReadDxfBytes(fromBytes.model, QByteArray::fromStdString(c.text), QStringLiteral("drawing.dxf"), nullptr,
                 fromBytes.messages, WindowParent::MainWindow, fromBytes.errorReport, TextEncoding::Utf8,
                 fromBytes.version);
    for (const ReadOutcome* read : {fromFile.get(), &fromBytes}) {
      EXPECT_EQ(read->errorReport, QStringLiteral("error"));
      EXPECT_EQ(read->model.EntLineAry.size(), 1);
      ASSERT_EQ(read->messages.shown().size(), 1u);
      EXPECT_EQ(read->messages.shown()[0].text, QStringLiteral("DXFファイル読み込み失敗．"));
    }
  }
  // The header probes stop there as at any line that ends the header.
  QString version = QStringLiteral("old");
  EXPECT_TRUE(ProbeAcadVer(files.write(DxfText({{0, "SECTION"}, {2, "HEADER"}, {9, longLine}, {1, "AC1015"}})), version));
  EXPECT_TRUE(version.isEmpty());
}

TEST(DxfRobustness, LeaderCountsOutOfRange) {
  for (const char* count : {"-5", "1000000", "0"}) {
    SCOPED_TRACE(count);
    auto read = ReadText(DxfFile({Section("ENTITIES", {{0, "LEADER"}, {76, count}, {10, "1"}, {20, "2"}, {30, "0"},
                                                      {10, "3"}, {20, "4"}, {30, "0"}, {0, "LINE"}})}));
    EXPECT_TRUE(read->errorReport.isEmpty());
    EXPECT_EQ(read->model.LeaderAry.size(), 1);
    EXPECT_EQ(read->model.EntLineAry.size(), 1);
  }
}

TEST(DxfRobustness, ASplineWithAMillionKnots) {
  std::string text = DxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SPLINE"}});
  text.reserve(text.size() + 7'000'000);
  for (int i = 0; i < 1'000'000; ++i) text += "40\n1\n";
  text += DxfText({{0, "ENDSEC"}, {0, "EOF"}});
  auto read = ReadText(text);
  ASSERT_EQ(read->model.EntSplineAry.size(), 1);
  EXPECT_EQ(read->model.EntSplineAry[0].code40Ary.size(), 1'000'000);
}

TEST(DxfRobustness, InvalidCp932AndUtf8BytesBecomeReplacementCharacters) {
  const std::string badUtf8 = "a\xC3(b\xFF";
  const std::string badSjis = "a\x81\x20" "b\xA0\x82";  // broken double byte, lone lead byte at the end
  auto utf8 = ReadText(DxfFile({Section("ENTITIES", {{0, "TEXT"}, {1, badUtf8}})}), TextEncoding::Utf8);
  auto sjis = ReadText(DxfFile({Section("ENTITIES", {{0, "TEXT"}, {1, badSjis}})}), TextEncoding::AnsiCodePage);
  ASSERT_EQ(utf8->model.EntTextAry.size(), 1);
  ASSERT_EQ(sjis->model.EntTextAry.size(), 1);
  EXPECT_TRUE(utf8->model.EntTextAry[0].str.contains(QChar(QChar::ReplacementCharacter)));
  EXPECT_TRUE(utf8->model.EntTextAry[0].str.startsWith(QLatin1Char('a')));
  const QString fromSjis = sjis->model.EntTextAry[0].str;
  EXPECT_TRUE(fromSjis.startsWith(QLatin1Char('a')));
  EXPECT_TRUE(fromSjis.contains(QLatin1Char('b')));
  EXPECT_TRUE(fromSjis.endsWith(QChar(QChar::ReplacementCharacter)));
}

TEST(DxfRobustness, StructureOutOfOrder) {
  // Entities before any section marker, blocks inside entities, a BLOCK with no
  // name, ENDBLK and ENDSEC where nothing is open.
  const std::string text =
      DxfText({{0, "LINE"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
               {0, "BLOCK"}, {0, "LINE"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"},
               {0, "BLOCK"}, {0, "INSERT"}, {2, "X"}, {0, "ENDBLK"}, {0, "ENDBLK"}, {0, "LINE"}, {0, "ENDSEC"}});
  auto read = ReadText(text);
  EXPECT_TRUE(read->errorReport.isEmpty());
  EXPECT_EQ(read->model.EntLineAry.size(), 1);
  ASSERT_EQ(read->model.BlockAry.size(), 1);
  EXPECT_EQ(read->model.BlockAry[0].InsertAry.size(), 1);
}

}  // namespace

namespace {

TEST(DxfRobustness, LineEndsSplitAcrossReadBlocks) {
  // The reader takes the file a megabyte at a time; put a CR LF, and the lines
  // around it, on every side of that boundary.
  const std::string entities = DxfText(Concat({Section("ENTITIES", {{0, "LINE"}, {10, "1.25"}, {11, "2"}}), {{0, "EOF"}}}), "\r\n");
  for (std::size_t padding = 1048560; padding <= 1048575; ++padding) {
    SCOPED_TRACE(padding);
    auto read = ReadText("999\r\n" + std::string(padding, 'x') + "\r\n" + entities);
    ASSERT_EQ(read->model.EntLineAry.size(), 1);
    EXPECT_EQ(read->model.EntLineAry[0].st.x, 1.25L);
    EXPECT_EQ(read->model.EntLineAry[0].ed.x, 2.0L);
    EXPECT_TRUE(read->errorReport.isEmpty());
  }
}

}  // namespace

namespace {

// A FIFO named like a drawing would keep a plain open waiting for a writer
// for ever; a folder or a device is no drawing either. Each is a file that
// cannot be read, and nothing waits.
TEST(DxfRobustness, SpecialFilesAreNeverWaitedOn) {
  DxfFiles files;
  const QString fifo = files.path(QStringLiteral("fifo.dxf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  const QString folder = files.path(QStringLiteral("folder.dxf"));
  ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
  for (const QString& path : {fifo, folder, QStringLiteral("/dev/zero")}) {
    QString text;
    EXPECT_FALSE(ReadSignature(path, text)) << path.toStdString();
    EXPECT_FALSE(ProbeAcadVer(path, text)) << path.toStdString();
    EXPECT_EQ(ChooseTextEncoding(path, QStringLiteral("AC1015")).encoding, TextEncoding::AnsiCodePage);
    auto read = ReadFile(path);
    EXPECT_EQ(read->errorReport, QStringLiteral("busy")) << path.toStdString();
  }
}

TEST(DxfRobustness, GroupCodesOfManyDigits) {
  // Too long to be a group code: ignored with their values, like any code
  // line that is not a number.
  auto read = ReadText("0\nSECTION\n2\nENTITIES\n0\nLINE\n12345678901234\n5\n0000000010\n7\n0\nENDSEC\n");
  ASSERT_EQ(read->model.EntLineAry.size(), 1);
  EXPECT_EQ(read->model.EntLineAry[0].st.x, 7.0L);
  EXPECT_TRUE(read->errorReport.isEmpty());
}

// A read that fails part-way, while the buffer is being grown for a long
// line: the pair the caller holds (and would report) must still be readable.
TEST(DxfRobustness, AReadFailingPartWayKeepsThePairBeforeIt) {
  DxfFiles files;
  std::string text;
  for (int i = 0; text.size() < 300'000; ++i) text += "  8\nLAYER" + std::to_string(i) + "\n";
  text += "  1\n" + std::string(2'000'000, 'x') + "\n";
  const QByteArray path = QFile::encodeName(files.write(text));
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DxfLineSource source(fd, false);
  std::string_view codeText;
  std::string_view value;
  std::optional<std::int32_t> code;
  ASSERT_TRUE(source.nextPair(codeText, value, code));
  // From now on every read fails: the descriptor becomes a folder's.
  const int folder = ::open(QFile::encodeName(files.path(QString())).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::dup2(folder, fd), fd);
  ::close(folder);
  std::string lastCode;
  std::string lastValue;
  bool failed = false;
  try {
    for (;;) {
      lastCode.assign(codeText);
      lastValue.assign(value);
      if (!source.nextPair(codeText, value, code)) break;
    }
  } catch (const std::system_error&) {
    failed = true;
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(std::string(codeText), lastCode);
  EXPECT_EQ(std::string(value), lastValue);
  EXPECT_EQ(lastCode, "8");
}

}  // namespace
