/*
 * Checks the INI file that holds the window's settings: which folder it lives in, what reading
 * gives for absent, odd or damaged values, and what writing leaves alone. Most tests put a file
 * into a temporary folder, read it into a KorvaleSettings, change a field, write it over the same
 * path and then look at the fields read back or at the raw text. Writing merges into the file
 * already there, so its former content matters as much as the values written.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Gives an empty string when the file cannot be opened, so an absent file looks like an empty one.
// It is opened without text mode, which keeps the line ends as they stand.
QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteText(const QString& path, const QString& text) {
  QFile file(path);
  // A fatal assertion leaves only this helper; the calling test is marked failed but runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
}

TEST(SettingsFile, FolderBesideTheExecutableWhenWritable) {
  QTemporaryDir executable;
  QTemporaryDir config;
  // Points the fallback folder into a temporary folder, so that the test does not touch the user's
  // own configuration.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  const QString fallback = config.path() + QStringLiteral("/korvale");
  // An installed tree: bin/ beside share/applications/korvale.desktop.
  QTemporaryDir prefix;
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/applications")));
  // This entry is what marks the tree as installed. The bin folder beside it can be written to,
  // yet the settings must go to the fallback; the first case, a plain writable folder, keeps them
  // beside the executable.
  WriteText(prefix.filePath(QStringLiteral("share/applications/korvale.desktop")), QStringLiteral("[Desktop Entry]\n"));
  const struct {
    QString executableFolder;
    QString expected;
  } cases[] = {
      {executable.path(), executable.path()},
      {prefix.filePath(QStringLiteral("bin")), fallback},
      {executable.filePath(QStringLiteral("missing/bin")), fallback},
      {QString(), fallback},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsFolder(c.executableFolder), c.expected) << c.executableFolder.toStdString();
  qunsetenv("XDG_CONFIG_HOME");
  // The test never made this folder itself, only its parent, so asking for the settings folder
  // must have created it.
  EXPECT_TRUE(QFileInfo(fallback).isDir());
}

TEST(SettingsFile, FirstStartGivesEveryDefault) {
  QTemporaryDir dir;
  // The path names no file. The two numbers and the last argument are the caller's defaults for
  // Left, Top and ShellPath; the other values come from the reader itself.
  const KorvaleSettings s = ReadSettings(dir.filePath(QStringLiteral("Korvale2025.ini")), 11, 22, QStringLiteral("/home"));
  EXPECT_EQ(s.Left, 11);
  EXPECT_EQ(s.Top, 22);
  EXPECT_EQ(s.Panel1Width, 260);
  EXPECT_EQ(s.Panel4Height, 125);
  EXPECT_EQ(s.Panel3Width, 135);
  EXPECT_EQ(s.DrawGridColWidth, 200);
  EXPECT_EQ(s.DrawGridRowHeight, 160);
  EXPECT_TRUE(s.NEWJIS);
  EXPECT_FALSE(s.OLDJIS);
  EXPECT_EQ(DwgBltModeCaption(s.bltMode), QStringLiteral("DWG イメージ=白を強調"));
  EXPECT_EQ(DwgClipCaption(s.clipFlag), QStringLiteral("DWG イメージ=拡大"));
  EXPECT_EQ(s.ProgId, QStringLiteral("BricscadApp.AcadApplication"));
  EXPECT_TRUE(s.ExePath.isEmpty());
  EXPECT_FALSE(s.Show);
  // The history has 16 entries from the start, empty rather than absent, so entries 0 to 15 can be
  // indexed without a check.
  EXPECT_EQ(s.History, QStringList(16, QString()));
  EXPECT_EQ(s.ShellPath, QStringLiteral("/home"));
}

TEST(SettingsFile, WrittenAtExitAndReadBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  KorvaleSettings s;
  s.Left = -5;
  s.Top = 40;
  // Zero is a real width here and must not be taken for "not set", which would bring back the
  // default of 260.
  s.Panel1Width = 0;
  s.Panel4Height = 300;
  s.DrawGridColWidth = 100;
  s.DrawGridRowHeight = 88;
  s.BaseFolade = QStringLiteral("/data/図面");
  s.ExePath = QStringLiteral("/opt/conv/ODAFileConverter");
  s.Show = true;
  s.ProgId = QStringLiteral("AutoCAD.Application.24");
  s.bltMode = 7;
  s.clipFlag = false;
  s.History[0] = QStringLiteral("/data/a");
  // The value holds an equals sign, so a line must be split at its first one only.
  s.History[15] = QStringLiteral("/data/p = q");
  s.NEWJIS = false;
  s.OLDJIS = true;
  s.ShellPath = QStringLiteral("/data/現場");
  s.PageTab = 1;
  ASSERT_TRUE(WriteSettings(path, s));
  const KorvaleSettings back = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(back.Left, -5);
  EXPECT_EQ(back.Top, 40);
  EXPECT_EQ(back.Panel1Width, 0);
  EXPECT_EQ(back.Panel4Height, 300);  // the file list's height comes back
  EXPECT_EQ(back.DrawGridColWidth, 100);
  EXPECT_EQ(back.BaseFolade, s.BaseFolade);
  EXPECT_EQ(back.ExePath, s.ExePath);
  EXPECT_TRUE(back.Show);
  EXPECT_EQ(back.ProgId, s.ProgId);
  EXPECT_EQ(back.bltMode, 7);
  EXPECT_EQ(DwgBltModeCaption(back.bltMode), QStringLiteral("DWG イメージ=黒を強調"));
  EXPECT_FALSE(back.clipFlag);
  EXPECT_EQ(back.History, s.History);
  EXPECT_FALSE(back.NEWJIS);
  EXPECT_TRUE(back.OLDJIS);
  EXPECT_EQ(back.ShellPath, s.ShellPath);
  const QString text = ReadText(path);
  EXPECT_TRUE(text.contains(QStringLiteral("Panel4Height=300\n")));
  // Panel3Width is read when a file has it but is not added to a file that lacks it.
  EXPECT_FALSE(text.contains(QStringLiteral("Panel3Width")));
  EXPECT_TRUE(text.contains(QStringLiteral("Show=1\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("clipFlag=0\n")));
  // Sections in the order of their first key: Form, Shell, Page, Menu, ...
  const QStringList order = {QStringLiteral("[Form]"), QStringLiteral("[Shell]"), QStringLiteral("[Page]"),
                             QStringLiteral("[Menu]"), QStringLiteral("[TreeView]"), QStringLiteral("[Teigha]"),
                             QStringLiteral("[SQ]"), QStringLiteral("[DwgImage]"), QStringLiteral("[TargetCAD]")};
  // Starting at -1 makes an absent section fail as well: indexOf then gives -1, which is not
  // greater than any earlier position.
  qsizetype previous = -1;
  for (const QString& section : order) {
    const qsizetype at = text.indexOf(section);
    EXPECT_GT(at, previous) << section.toStdString();
    previous = at;
  }
}

// A hand-edited cell size of 20000 x 20000 would take 1.6 GB a picture: the
// sizes read stay within those the menu offers.
TEST(SettingsFile, ThumbnailCellSizesStayWithinTheMenusSizes) {
  // Each size is limited on its own, the width to 80 to 200 and the height to 76 to 160. The upper
  // limits are also the defaults, so the case with 0 and -5 is the one that tells limiting from
  // falling back: it gives 80 and 76, not 200 and 160.
  const struct {
    const char* text;
    int width;
    int height;
  } cases[] = {
      {"DrawGridColWidth=20000\nDrawGridRowHeight=20000\n", 200, 160},
      {"DrawGridColWidth=0\nDrawGridRowHeight=-5\n", 80, 76},
      {"DrawGridColWidth=100\nDrawGridRowHeight=88\n", 100, 88},
      {"DrawGridColWidth=160\nDrawGridRowHeight=130\n", 160, 130},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  for (const auto& c : cases) {
    WriteText(path, QStringLiteral("[Form]\n") + QString::fromLatin1(c.text));
    const KorvaleSettings s = ReadSettings(path, 0, 0, QString());
    EXPECT_EQ(s.DrawGridColWidth, c.width) << c.text;
    EXPECT_EQ(s.DrawGridRowHeight, c.height) << c.text;
  }
}

TEST(SettingsFile, KeysTheWindowDoesNotWriteStay) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  WriteText(path, QStringLiteral("[Form]\nPanel4Height=0\nPanel3Width=90\nLeft=3\n[Other]\nmine=kept\n"));
  KorvaleSettings s = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(s.Panel4Height, 0);
  EXPECT_EQ(s.Panel3Width, 90);
  // One changed field is enough to force a rewrite of the file; the section and the key that the
  // window knows nothing of must come through it.
  s.Left = 9;
  ASSERT_TRUE(WriteSettings(path, s));
  const QString text = ReadText(path);
  EXPECT_TRUE(text.contains(QStringLiteral("Panel4Height=0\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Panel3Width=90\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Left=9\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("mine=kept\n")));
}

// The file list's column widths and the page come back as written; what no
// window could have written reads as the first-start values.
TEST(SettingsFile, ColumnWidthsAndPageComeBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  KorvaleSettings s = ReadSettings(path, 0, 0, QString());
  // An empty list means that no widths were remembered.
  EXPECT_TRUE(s.FileListColumnWidths.isEmpty());
  s.FileListColumnWidths = {150, 70, 70, 100, 100, 41};
  s.PageTab = 1;
  s.Panel4Height = 240;
  ASSERT_TRUE(WriteSettings(path, s));
  const KorvaleSettings back = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(back.FileListColumnWidths, (QList<int>{150, 70, 70, 100, 100, 41}));
  EXPECT_EQ(back.PageTab, 1);
  EXPECT_EQ(back.Panel4Height, 240);

  // The widths are taken all together or not at all: exactly six numbers in range, with blanks
  // allowed around them. One bad entry, such as "wide" or 50000, empties the whole list. The page
  // is limited instead of refused, so 7 reads as 1 and -1 as 0, while text that is no number reads
  // as 0.
  const struct {
    const char* columns;
    const char* tab;
    QList<int> widths;
    int page;
  } cases[] = {
      {"150, 70,70,100,100,100", "0", {150, 70, 70, 100, 100, 100}, 0},
      {"150,70,70,100,100", "1", {}, 1},            // five widths
      {"150,70,70,100,100,100,9", "7", {}, 1},      // seven; no third page
      {"150,70,wide,100,100,100", "-1", {}, 0},
      {"150,70,70,100,100,50000", "x", {}, 0},      // wider than any screen
  };
  for (const auto& c : cases) {
    WriteText(path, QStringLiteral("[Form]\nFileListColumns=%1\n[Page]\nTab=%2\n")
                        .arg(QString::fromLatin1(c.columns), QString::fromLatin1(c.tab)));
    const KorvaleSettings read = ReadSettings(path, 0, 0, QString());
    EXPECT_EQ(read.FileListColumnWidths, c.widths) << c.columns;
    EXPECT_EQ(read.PageTab, c.page) << c.tab;
  }
}

// Width, Height and Maximized came later: they go after every older key of
// the file, files without them read as "not remembered", and an older file
// keeps its lines in their order.
TEST(SettingsFile, WindowSizeKeysComeLastAndOldFilesStillRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  const QString older = QStringLiteral("[Form]\nLeft=10\nTop=20\nPanel1Width=183\n[TargetCAD]\nProgId=X.Y\n");
  WriteText(path, older);
  KorvaleSettings s = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(s.Width, 0);
  EXPECT_EQ(s.Height, 0);
  EXPECT_FALSE(s.Maximized);
  EXPECT_EQ(s.Left, 10);
  s.Width = 1500;
  s.Height = 820;
  s.Maximized = true;
  ASSERT_TRUE(WriteSettings(path, s));
  const QString text = ReadText(path);
  // Left, Top and Panel1Width have the values they had, and new keys of the section go below them,
  // so the old opening stays byte for byte.
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Form]\nLeft=10\nTop=20\nPanel1Width=183\n"))) << text.toStdString();
  const qsizetype width = text.indexOf(QStringLiteral("Width=1500\nHeight=820\nMaximized=1\n"));
  // Both searches give -1 when nothing is found, and -1 is not greater than -1, so the check
  // cannot pass by accident when the keys were not written at all.
  EXPECT_GT(width, text.indexOf(QStringLiteral("DrawGridRowHeight=")));
  EXPECT_LT(width, text.indexOf(QStringLiteral("[Shell]")));  // in section Form
  const KorvaleSettings back = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(back.Width, 1500);
  EXPECT_EQ(back.Height, 820);
  EXPECT_TRUE(back.Maximized);
  // Garbage reads as not remembered; the window's placement judges the rest.
  WriteText(path, QStringLiteral("[Form]\nWidth=wide\nHeight=-5\nMaximized=yes\n"));
  // "wide" is no number and gives 0, but -5 is one and is passed on as it is, so whoever uses
  // Height must be ready for negative values. "yes" is no number either and leaves Maximized
  // false.
  const KorvaleSettings garbage = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(garbage.Width, 0);
  EXPECT_EQ(garbage.Height, -5);
  EXPECT_FALSE(garbage.Maximized);
}

// Bytes rather than text: decoding would replace what is not UTF-8 and hide a change to it.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Rewriting the file changes the lines of the keys written and nothing else.
TEST(SettingsFile, LinesItDoesNotOwnStayAsTheyWere) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  // Left goes from 3 to 9 in each case. The kept runs with Left=9 in them show that a changed line
  // also keeps its place and its line end, and that a byte-order mark does not hide the section
  // after it.
  const struct {
    const char* what;
    QByteArray before;
    QList<QByteArray> kept;  // byte runs that must still stand in the file, in this order
  } cases[] = {
      {"comments", "; Korvale settings\n[Form]\n; window\nLeft=3\n# mine\n",
       {"; Korvale settings\n", "; window\n", "# mine\n"}},
      {"keys before any section", "owner=me\n[Form]\nLeft=3\n", {"owner=me\n[Form]\n"}},
      {"lines without =", "[Form]\njust words\nLeft=3\n[Other]\n\n  spaced  \n", {"just words\n", "[Other]\n\n  spaced  \n"}},
      {"Windows line ends", "[Form]\r\n; note\r\nLeft=3\r\n", {"[Form]\r\n; note\r\nLeft=9\r\n"}},
      {"byte-order mark", "\xEF\xBB\xBF[Form]\nLeft=3\n", {"\xEF\xBB\xBF[Form]\nLeft=9\n"}},
      {"bytes that are not UTF-8", "; \x90\xdd\x92\xe8\n[Form]\nLeft=3\n", {"; \x90\xdd\x92\xe8\n"}},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.before);
    KorvaleSettings s = ReadSettings(path, 0, 0, QString());
    EXPECT_EQ(s.Left, 3) << c.what;
    s.Left = 9;
    ASSERT_TRUE(WriteSettings(path, s));
    const QByteArray after = ReadBytes(path);
    // The same in memory, without the file.
    EXPECT_EQ(ReadSettingsFromBytes(c.before, 0, 0, QString()).Left, 3) << c.what;
    // The file functions must give the same bytes as the ones working in memory, so either pair
    // can stand for the other.
    EXPECT_EQ(WriteSettingsToBytes(c.before, s), after) << c.what;
    qsizetype from = 0;
    for (const QByteArray& run : c.kept) {
      const qsizetype at = after.indexOf(run, from);
      EXPECT_GE(at, from) << c.what << ": [" << run.toStdString() << "] missing from\n" << after.toStdString();
      // The next search starts behind this run, which is what checks the order. After a miss it
      // stays where it was, so one lost run does not make the later ones fail too.
      if (at >= 0) from = at + run.size();
    }
    // A section that was not recognised would be added a second time, for instance behind the
    // byte-order mark.
    EXPECT_EQ(after.count("[Form]"), 1) << c.what;
    EXPECT_EQ(ReadSettings(path, 0, 0, QString()).Left, 9) << c.what;
  }
}

TEST(SettingsFile, OnePairOfDoubleQuotesIsStripped) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  // Blanks around the value go first, then one pair of quotes, and only when the value both starts
  // and ends with one. A single quote character is not a pair and stays; so does a value that
  // starts with a quote but ends in another character.
  const struct {
    const char* line;
    const char* exePath;
  } cases[] = {
      {R"(ExePath="C:\Program Files\ODA\Converter.exe")", R"(C:\Program Files\ODA\Converter.exe)"},
      {R"(ExePath = "/opt/conv/x" )", "/opt/conv/x"},
      {R"(ExePath=""/opt/conv/x"")", R"("/opt/conv/x")"},  // one pair only
      {R"(ExePath="")", ""},
      {R"(ExePath=")", R"(")"},
      {R"(ExePath="/opt/a" "b)", R"("/opt/a" "b)"},
      {R"(ExePath='/opt/x')", "'/opt/x'"},
      {R"(ExePath=/opt/"x")", R"(/opt/"x")"},
  };
  for (const auto& c : cases) {
    WriteText(path, QStringLiteral("[Teigha]\n") + QString::fromUtf8(c.line) + QLatin1Char('\n'));
    EXPECT_EQ(ReadSettings(path, 0, 0, QString()).ExePath, QString::fromUtf8(c.exePath)) << c.line;
  }
  // Values that reading would change are written so that they read back as they were.
  KorvaleSettings s;
  // Written bare, this value would lose its own quotes on reading, and the next one its blanks.
  // The third has quotes only inside, where reading leaves them alone.
  s.History[0] = QStringLiteral("\"/data/quoted\"");
  s.History[1] = QStringLiteral(" /data/spaced ");
  s.ExePath = QStringLiteral("/opt/a \"b\" c");
  ASSERT_TRUE(WriteSettings(path, s));
  const KorvaleSettings back = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(back.History[0], s.History[0]);
  EXPECT_EQ(back.History[1], s.History[1]);
  EXPECT_EQ(back.ExePath, s.ExePath);
}

// Sections and keys are found whatever their case, the first of two alike
// wins, and a write changes the line it found rather than adding one.
TEST(SettingsFile, NamesAreFoundInAnyCase) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  WriteText(path, QStringLiteral("[teigha]\nEXEPATH=/opt/first\nexepath=/opt/second\n[FORM]\nleft=17\n"
                                 "[ＦＯＲＭ]\nTop=5\n"));
  KorvaleSettings s = ReadSettings(path, 0, 99, QString());
  EXPECT_EQ(s.ExePath, QStringLiteral("/opt/first"));
  EXPECT_EQ(s.Left, 17);
  EXPECT_EQ(s.Top, 99);  // a full-width section name is another section
  s.ExePath = QStringLiteral("/opt/new");
  ASSERT_TRUE(WriteSettings(path, s));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The new value stands once, in the line that reading had picked. Were the second line changed
  // instead, the next read would still give the old path.
  EXPECT_EQ(text.count(QStringLiteral("/opt/new")), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("exepath=/opt/second")));
  // Two lines before and two after: no third was added under the usual spelling.
  EXPECT_EQ(text.count(QStringLiteral("ExePath"), Qt::CaseInsensitive), 2);
}

TEST(SettingsFile, GarbageReadsAsDefaults) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  // A value that is no number gives the field's default, not 0: NEWJIS=x stays true. A header
  // without its closing bracket opens no section, so the width of 80 below "[Form" belongs to none
  // and is ignored.
  const struct {
    const char* text;
    int columnWidth;
    bool newJis;
    bool show;
  } cases[] = {
      {"[Form]\nDrawGridColWidth=abc\n[SQ]\nNEWJIS=x\n[Teigha]\nShow=2\n", 200, true, true},  // any number is true
      {"[Form]\nDrawGridColWidth=120\n[SQ]\nNEWJIS=0\n[Teigha]\nShow=0\n", 120, false, false},
      {"\xff\xfe garbage\n=\n[\n[Form\nDrawGridColWidth = 80 \n", 200, true, false},  // no section opened
      {"[form]\n DrawGridColWidth = 80 \n", 80, true, false},  // names as Windows compares them
      {"", 200, true, false},
  };
  for (const auto& c : cases) {
    WriteText(path, QString::fromLatin1(c.text));
    const KorvaleSettings s = ReadSettings(path, 0, 0, QString());
    EXPECT_EQ(s.DrawGridColWidth, c.columnWidth) << c.text;
    EXPECT_EQ(s.NEWJIS, c.newJis) << c.text;
    EXPECT_EQ(s.Show, c.show) << c.text;
  }
  EXPECT_EQ(DwgBltModeCaption(0), QStringLiteral("DWG イメージ=ハーフトーン"));
}

TEST(SettingsFile, ValuesStayOnOneLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  KorvaleSettings s;
  // Written as it stands, this folder name would become three lines, and its last two would set
  // ExePath on the next read.
  s.BaseFolade = QStringLiteral("/a\n[Teigha]\nExePath=/bin/evil");
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_TRUE(ReadSettings(path, 0, 0, QString()).ExePath.isEmpty());
}

// A carriage return inside a line (a file edited on an old Mac, or damaged)
// reads as the space writing makes of it: read, write and read agree.
TEST(SettingsFile, ACarriageReturnInsideAValueReadsAsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvale2025.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Menu]\r\nPath1=/home/a\rome/a\r\n");
  // Closing puts the buffered bytes on disk before the file is read by its path.
  file.close();
  const KorvaleSettings first = ReadSettings(path, 0, 0, QString());
  EXPECT_EQ(first.History[1], QStringLiteral("/home/a ome/a"));
  ASSERT_TRUE(WriteSettings(path, first));
  // Compares whole settings. The write has also added the keys that the file lacked, so their
  // defaults must read back unchanged too.
  EXPECT_EQ(ReadSettings(path, 0, 0, QString()), first);
}

}  // namespace
