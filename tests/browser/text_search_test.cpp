// Finding texts across a folder's drawings, and the command-line search.
#include "browser/text_search.h"

#include "browser/file_names.h"
#include "browser/opening_path.h"
#include "platform/code_page.h"
#include "tests/browser/browser_fixture.h"
#include "tests/model/jww_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Builds the smallest text DXF these tests need: a header holding only the version, then one
// entity for each pair of layer and text. The bytes are inserted as given, so the caller must
// encode them to suit the version, such as UTF-8 for AC1027.
QByteArray Drawing(const QByteArray& version, const QList<QPair<QByteArray, QByteArray>>& texts, bool mtext = false) {
  QByteArray bytes = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const auto& [layer, text] : texts) {
    bytes += QByteArray(mtext ? "0\nMTEXT\n" : "0\nTEXT\n") + "8\n" + layer + "\n1\n" + text + "\n40\n1\n";
  }
  return bytes + "0\nENDSEC\n0\nEOF\n";
}

// A folder tree made afresh for each test and deleted with its QTemporaryDir. It has one drawing
// at the top, three in subfolders, one DWG and one text file; the counts expected in the tests
// below depend on exactly this set.
struct Folder {
  QTemporaryDir dir;
  Folder() {
    write(QStringLiteral("a.dxf"), Drawing("AC1015", {{"A", "Door 01"}, {"A", "window"}}));
    // The MTEXT carries inline formatting, with a font code and braces around DOOR. Hits are
    // expected to show the plain "DOOR frame", so the codes must be removed before matching and
    // before reporting.
    write(QStringLiteral("sub/deeper/b.dxf"), Drawing("AC1027", {{"B", "{\\fArial|b1;DOOR} frame"}}, true));
    write(QStringLiteral("sub/c.DXF"), Drawing("AC1027", {{"建具", QStringLiteral("ドア").toUtf8()}}));
    write(QStringLiteral("sub/old.dxf"), Drawing("AC1009", {{"J", QByteArray("\x83\x68\x83\x41")}}));  // ドア in CP932
    write(QStringLiteral("plan.dwg"), "AC1018 not a real drawing");
    write(QStringLiteral("notes.txt"), "Door");
  }
  // ASSERT_TRUE returns from the function it stands in and so needs one returning void; it could
  // not be used directly in the constructor. A file that already exists under the name is
  // overwritten.
  void write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // Creates missing parents such as sub/deeper first, because opening a file for writing does
    // not create folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

// A hit as "path below the folder|layer|text", the path as shown.
QString Row(const QByteArray& folder, const TextHit& hit) {
  EXPECT_TRUE(hit.file.startsWith(folder + '/'));
  EXPECT_EQ(hit.shownFile, DisplayPath(hit.file));
  return DisplayPath(hit.file.mid(folder.size() + 1)) + QLatin1Char('|') + hit.layer + QLatin1Char('|') + hit.text;
}

QStringList Found(const QByteArray& folder, const QString& needle, const TextSearchOptions& options,
                  TextSearchSummary* summary = nullptr) {
  QStringList found;
  const TextSearchSummary result =
      SearchTexts(folder, needle, options, [&](const TextHit& hit) { found << Row(folder, hit); });
  if (summary) *summary = result;
  return found;
}

QStringList Found(const Folder& folder, const QString& needle, const TextSearchOptions& options,
                  TextSearchSummary* summary = nullptr) {
  return Found(QFile::encodeName(folder.dir.path()), needle, options, summary);
}

TEST(TextSearch, HitsWithLayersFromNestedFoldersAndTheCaseSwitch) {
  Folder folder;
  const struct {
    const char* needle;
    bool recursive;
    bool caseSensitive;
    QStringList expected;
  } cases[] = {
      {"door", false, false, {QStringLiteral("a.dxf|A|Door 01")}},
      {"door", true, false, {QStringLiteral("a.dxf|A|Door 01"), QStringLiteral("sub/deeper/b.dxf|B|DOOR frame")}},
      {"DOOR", true, true, {QStringLiteral("sub/deeper/b.dxf|B|DOOR frame")}},
      {"ドア", true, false, {QStringLiteral("sub/c.DXF|建具|ドア"), QStringLiteral("sub/old.dxf|J|ドア")}},
      {"nothing like it", true, false, {}},
  };
  // The same tree is searched with each row, which varies needle, depth and case. Expected lists
  // are compared in order, so a.dxf must be reported before the files in subfolders.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    TextSearchSummary summary;
    TextSearchOptions options;
    options.recursive = c.recursive;
    options.caseSensitive = c.caseSensitive;
    EXPECT_EQ(Found(folder, QString::fromUtf8(c.needle), options, &summary), c.expected);
    EXPECT_EQ(summary.skipped, 1);  // the DWG
    // Recursion reaches a.dxf, b.dxf, c.DXF and old.dxf, hence 4; without it only a.dxf counts.
    // The text file contains "Door" but is neither searched nor counted as skipped.
    EXPECT_EQ(summary.filesSearched, c.recursive ? 4 : 1);
  }
}

TEST(TextSearch, StopsWhenAsked) {
  Folder folder;
  int asked = 0;
  TextSearchOptions options;
  options.recursive = true;
  const TextSearchSummary summary =
      SearchTexts(QFile::encodeName(folder.dir.path()), QStringLiteral("o"), options, [](const TextHit&) {}, [&] { return ++asked > 1; });
  EXPECT_TRUE(summary.stopped);
  EXPECT_LE(summary.filesSearched, 1);
}

TEST(TextSearch, DrawingsThatNeedTheConverterAreSearchedThroughIt) {
  Folder folder;
  folder.write(QStringLiteral("binary.dxf"), QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(64, '\0'));
  // The stand-in converter writes a frame and the text "converted " and the source's first six bytes.
  const struct {
    const char* name;
    QString converter;
    QStringList expected;
    int skipped;
  } cases[] = {
      {"no converter", QString(), {}, 2},
      {"converter",
       QStringLiteral(KORVALE_STANDIN_CONVERTER),
       {QStringLiteral("binary.dxf|0|converted AutoCA"), QStringLiteral("plan.dwg|0|converted AC1018")},
       0},
      // A converter that writes nothing leaves the drawing skipped.
      {"failing converter", QStringLiteral("/bin/false"), {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir conversions;
    TextSearchOptions options;
    options.converter.exePath = c.converter;
    options.converter.conversionFolder = conversions.path();
    TextSearchSummary summary;
    QStringList found = Found(folder, QStringLiteral("converted"), options, &summary);
    found.sort();
    // Hits name the drawing the user has, not its conversion.
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(summary.skipped, c.skipped);
    EXPECT_EQ(summary.filesSearched, 1 + 2 - c.skipped);
  }
}

// A title block: its texts and the attributes of a block inside it show on
// the drawing only through the references, as do the drawing's own attributes.
QByteArray TitleBlockDrawing() {
  // Entities on layer 0 inside a block take the layer of the reference that places them. This text
  // and the nested STAMP attribute are both on layer 0, which is why hits on them are expected
  // under FRAME, the layer of the outer INSERT.
  const QByteArray text = QStringLiteral("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\n株式会社ＫＯＲＶＡＬ設計\n").toUtf8();
  const QByteArray stamp = QStringLiteral(
                               "0\nINSERT\n8\n0\n66\n1\n2\nSTAMP\n10\n10\n20\n0\n"
                               "0\nATTRIB\n8\n0\n10\n10\n20\n5\n40\n2\n1\n検図 山田\n2\nCHECKER\n70\n0\n0\nSEQEND\n8\n0\n")
                               .toUtf8();
  // The nesting goes ENTITIES, TITLE, STAMP: the drawing places TITLE once, and TITLE holds the
  // company text and a reference to STAMP with its own attribute. The outer reference adds the
  // number attribute, and one loose text on layer NOTE needs no block.
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n"
         "0\nSECTION\n2\nBLOCKS\n"
         "0\nBLOCK\n8\n0\n2\nSTAMP\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDBLK\n"
         "0\nBLOCK\n8\n0\n2\nTITLE\n70\n0\n10\n0\n20\n0\n" +
         text + stamp +
         "0\nENDBLK\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n"
         "0\nINSERT\n8\nFRAME\n66\n1\n2\nTITLE\n10\n100\n20\n0\n" +
         QStringLiteral("0\nATTRIB\n8\nFRAME\n10\n100\n20\n20\n40\n2\n1\n図番 Ｆ-２４０３５\n2\nNUMBER\n70\n8\n").toUtf8() +
         "0\nSEQEND\n8\nFRAME\n" +
         QStringLiteral("0\nTEXT\n8\nNOTE\n10\n0\n20\n50\n40\n2\n1\nｶﾞｲﾄﾞ 12\n").toUtf8() + "0\nENDSEC\n0\nEOF\n";
}

// What the drawing shows is searched, block contents and attributes
// included; full-width and half-width forms of a letter, digit or kana are
// one character to the search.
TEST(TextSearch, FindsWhatTheDrawingShowsInEitherWidth) {
  QTemporaryDir dir;
  {
    QFile file(dir.filePath(QStringLiteral("title.dxf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TitleBlockDrawing());
  }
  const QString company = QStringLiteral("title.dxf|FRAME|株式会社ＫＯＲＶＡＬ設計");
  const QString number = QStringLiteral("title.dxf|FRAME|図番 Ｆ-２４０３５");
  const QString guide = QStringLiteral("title.dxf|NOTE|ｶﾞｲﾄﾞ 12");
  const struct {
    const char* needle;
    bool caseSensitive;
    QStringList expected;
  } cases[] = {
      {"ＫＯＲＶＡＬ", false, {company}},           // a text inside a block
      {"korval", false, {company}},                 // full-width letters, case ignored
      {"KORVAL", true, {company}},                  // full-width letters, case kept
      {"korval", true, {}},
      {"山田", false, {QStringLiteral("title.dxf|FRAME|検図 山田")}},  // an attribute inside the block
      {"F-24035", false, {number}},                 // a preset attribute, full-width
      {"ガイド", false, {guide}},                    // half-width kana, voiced marks joined
      {"１２", false, {guide}},                      // full-width digits for half-width ones
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    TextSearchOptions options;
    options.caseSensitive = c.caseSensitive;
    EXPECT_EQ(Found(QFile::encodeName(dir.path()), QString::fromUtf8(c.needle), options), c.expected);
  }
}

// The JW-CAD drawing of the corpus: the company name in its title block
// and the drawing number in full-width letters, looked for in plain ones.
TEST(TextSearch, FindsTheTitleBlockOfACorpusDrawing) {
  const QString folder = QStringLiteral(KORVALE_CORPUS_DIR "/dxf/jw_cad-jdu");
  if (!QFileInfo(folder).isDir()) GTEST_SKIP() << "the corpus is absent";
  for (const QString& needle : {QStringLiteral("ダイサン"), QStringLiteral("F-24035")}) {
    SCOPED_TRACE(needle.toStdString());
    QStringList found;
    SearchTexts(QFile::encodeName(folder), needle, {}, [&](const TextHit& hit) { found << hit.text; });
    EXPECT_FALSE(found.isEmpty());
  }
}

// Jw_cad plans, of either string encoding, are searched beside DXF: a room
// name is found on its named layer, and a drawing named otherwise that starts
// as Jw_cad's is no drawing of the folder.
TEST(TextSearch, FindsARoomNameInJwCadPlans) {
  const auto plan = [](std::uint32_t version, bool utf16) {
    JwwWriter::Header header;
    header.version = version;
    header.utf16 = utf16;
    header.layerName[0][2] = QStringLiteral("室名");
    JwwWriter w(header);
    w.count(3);
    w.line({}, 0, 0, 3640, 0);
    w.text({.layer = 2}, 100, 100, 4, 4, 0, QStringLiteral("居間・食堂"));
    w.text({.layer = 2}, 2000, 100, 4, 4, 0, QStringLiteral("ｸﾛｰｾﾞｯﾄ"));
    w.count(0);
    return w.bytes();
  };
  Folder folder;
  folder.write(QStringLiteral("一階平面図.jww"), plan(600, false));
  folder.write(QStringLiteral("sub/二階平面図.JWW"), plan(700, true));
  folder.write(QStringLiteral("sub/copy.bak"), plan(600, false));
  EXPECT_EQ(Found(folder, QStringLiteral("居間"), {.recursive = true}),
            (QStringList{QStringLiteral("一階平面図.jww|室名|居間・食堂"), QStringLiteral("sub/二階平面図.JWW|室名|居間・食堂")}));
  // In full width, as the half-width text reads.
  EXPECT_EQ(Found(folder, QStringLiteral("クローゼット"), {}), QStringList{QStringLiteral("一階平面図.jww|室名|ｸﾛｰｾﾞｯﾄ")});

  QProcess process;
  process.start(QStringLiteral(KORVALE_FIND_EXE), {QStringLiteral("居間"), folder.dir.path()});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
            folder.dir.filePath(QStringLiteral("一階平面図.jww")) + QStringLiteral("\t室名\t居間・食堂\n"));
}

// The apartment plan of the corpus: its room names, one on each of its four
// flats, found by korvale-find as a user types them.
TEST(TextSearch, KorvaleFindFindsARoomNameInACorpusJwCadPlan) {
  const QString folder = QStringLiteral(KORVALE_CORPUS_DIR "/jww");
  const QString plan = folder + QStringLiteral("/Ａマンション平面例.jww");
  if (!QFileInfo(plan).isFile()) GTEST_SKIP() << "the corpus is absent";
  for (const QString& room : {QStringLiteral("浴室"), QStringLiteral("キッチン"), QStringLiteral("クローゼット")}) {
    SCOPED_TRACE(room.toStdString());
    QProcess process;
    process.start(QStringLiteral(KORVALE_FIND_EXE), {QStringLiteral("--recursive"), room, folder});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 4);
    for (const QString& line : lines) {
      const QStringList fields = line.split(QLatin1Char('\t'));
      ASSERT_EQ(fields.size(), 3);
      EXPECT_EQ(fields[0], plan);
      EXPECT_EQ(fields[1], QStringLiteral("室名"));
    }
  }
}

TEST(TextSearch, LayerNamesAreShownDecoded) {
  Folder folder;
  // Both DXF escapes appear in one layer name: \M+1 followed by 95C7 is a code page 932 character,
  // 壁, and \U+7DDA is the Unicode character 線. The hit must show 壁線 rather than the escapes.
  folder.write(QStringLiteral("escaped.dxf"), Drawing("AC1015", {{"\\M+195C7\\U+7DDA", "escaped layer"}}));
  EXPECT_EQ(Found(folder, QStringLiteral("escaped"), {}), QStringList{QStringLiteral("escaped.dxf|壁線|escaped layer")});
}

TEST(TextSearch, CommandLine) {
  Folder folder;
  const struct {
    QStringList arguments;
    // The exit status tells a script what happened: 0 when something was found, 1 when the search
    // ran without a hit, and 2 when it could not run because the folder is missing or was not
    // given.
    int exitCode;
    int lines;
  } cases[] = {
      {{QStringLiteral("--recursive"), QStringLiteral("door"), folder.dir.path()}, 0, 2},
      {{QStringLiteral("door"), folder.dir.path()}, 0, 1},
      {{QStringLiteral("absent"), folder.dir.path()}, 1, 0},
      {{QStringLiteral("door"), folder.dir.filePath(QStringLiteral("missing"))}, 2, 0},
      {{QStringLiteral("door")}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    QProcess process;
    // Arguments go to the program as a list without a shell, so spaces or special characters in
    // the temporary path need no quoting.
    process.start(QStringLiteral(KORVALE_FIND_EXE), c.arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), c.exitCode);
    const QByteArray out = process.readAllStandardOutput();
    // One hit is one line on standard output. The failing calls expect 0 lines here, so an error
    // message must not be mixed in with results.
    EXPECT_EQ(out.count('\n'), c.lines);
    if (c.lines > 0) {
      // The tab-separated form of path, layer and text is what callers can split on. The path
      // starts with the folder exactly as it was passed, and the top-level drawing comes first in
      // the recursive search too.
      EXPECT_TRUE(out.startsWith(folder.dir.filePath(QStringLiteral("a.dxf")).toUtf8() + "\tA\tDoor 01\n"));
    }
  }
}

// An archive from Japanese Windows: a code page 932 folder holding a drawing
// whose name is code page 932 too, and beside it a UTF-8 folder of the same
// caption with a UTF-8 drawing of the same caption but other texts. Each is
// found by its own bytes, also while the window clears its links.
struct Cp932Twins {
  FolderFixture files;
  QByteArray folder = EncodeCp932(QStringLiteral("旧図面"));
  QByteArray name = EncodeCp932(QStringLiteral("踏板.dxf"));
  QTemporaryDir home;  // the alias folder lies in here
  QString aliasFolder = home.filePath(QStringLiteral("cache/names"));
  Cp932Twins() {
    EXPECT_TRUE(files.folder(folder));
    EXPECT_TRUE(files.file(folder + '/' + name, Drawing("AC1009", {{"J", EncodeCp932(QStringLiteral("階段 旧"))}})));
    EXPECT_TRUE(files.folder("旧図面"));
    EXPECT_TRUE(files.file("旧図面/踏板.dxf", Drawing("AC1027", {{"U", QStringLiteral("階段 新").toUtf8()}})));
    // A link to the code page 932 folder is not followed into.
    EXPECT_TRUE(files.link(files.path(folder), "link"));
  }
  // What the alias folder holds: only the window's own subfolders.
  QStringList aliasEntries() const { return QDir(aliasFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

TEST(TextSearch, FindsDrawingsByTheBytesOfTheirNames) {
  Cp932Twins twins;
  TextSearchOptions options;
  options.aliasFolder = twins.aliasFolder;
  std::vector<TextHit> hits;
  const TextSearchSummary summary = SearchTexts(twins.files.path(twins.folder), QStringLiteral("階段"), options,
                                                [&](const TextHit& hit) { hits.push_back(hit); });
  ASSERT_EQ(hits.size(), 1U);
  EXPECT_EQ(hits[0].file, twins.files.path(twins.folder + '/' + twins.name));
  EXPECT_EQ(hits[0].shownFile, QFile::decodeName(twins.files.root) + QStringLiteral("/旧図面/踏板.dxf"));
  EXPECT_EQ(hits[0].text, QStringLiteral("階段 旧"));
  EXPECT_EQ(hits[0].layer, QStringLiteral("J"));
  EXPECT_EQ(summary.filesSearched, 1);
  EXPECT_EQ(summary.unopenable, 0);
  EXPECT_TRUE(twins.aliasEntries().isEmpty());  // the search's links went with it

  // Both twins from the folder above, in the listing's order; the link is not followed.
  const QStringList both = Found(twins.files.root, QStringLiteral("階段"), {.recursive = true, .aliasFolder = twins.aliasFolder});
  ASSERT_EQ(both.size(), 2);
  EXPECT_EQ(QStringList(both).filter(QStringLiteral("旧図面/踏板.dxf|J|階段 旧")).size(), 1);
  EXPECT_EQ(QStringList(both).filter(QStringLiteral("旧図面/踏板.dxf|U|階段 新")).size(), 1);

  // No alias folder: the drawing cannot be read, and says so.
  TextSearchSummary without;
  EXPECT_TRUE(Found(twins.files.path(twins.folder), QStringLiteral("階段"), {}, &without).isEmpty());
  EXPECT_EQ(without.unopenable, 1);
  EXPECT_EQ(without.filesSearched, 0);
}

// The window clears the links of its alias folder whenever it lists a
// folder, which it may do while the search runs: the search's own links stay.
TEST(TextSearch, AFolderScanMeanwhileLeavesTheSearchsLinks) {
  Cp932Twins twins;
  ASSERT_TRUE(QDir().mkpath(twins.aliasFolder));
  // A link the window made for itself, which goes as before.
  const QString windows = OpeningPath(twins.files.path(twins.folder + '/' + twins.name), twins.aliasFolder);
  ASSERT_FALSE(windows.isEmpty());
  TextSearchOptions options;
  options.aliasFolder = twins.aliasFolder;
  // Called between making the drawing's link and reading through it.
  options.onDrawing = [&](int, int, const QByteArray&) { DeleteAliases(twins.aliasFolder); };
  QStringList found;
  const TextSearchSummary summary = SearchTexts(twins.files.path(twins.folder), QStringLiteral("階段"), options,
                                                [&](const TextHit& hit) { found << hit.text; });
  EXPECT_EQ(found, QStringList{QStringLiteral("階段 旧")});
  EXPECT_EQ(summary.filesSearched, 1);
  EXPECT_FALSE(QFileInfo(windows).isSymLink());
  EXPECT_TRUE(twins.aliasEntries().isEmpty());
}

}  // namespace
