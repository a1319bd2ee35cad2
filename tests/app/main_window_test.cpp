#include "app/main_window.h"
#include "app/qt_translations.h"
#include "platform/qt_canvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

// Qt's own dialogs speak Japanese under a Japanese locale and where none is
// set up; a user who chose another language keeps Qt's English.
TEST(JapaneseQtDialogs, ChosenByTheLocale) {
  const struct {
    const char* name;
    bool japanese;
  } cases[] = {{"ja_JP", true}, {"C", true}, {"en_US", false}, {"de_DE", false}, {"zh_CN", false}};
  for (const auto& c : cases) EXPECT_EQ(WantsJapaneseQtDialogs(QLocale(QString::fromLatin1(c.name))), c.japanese) << c.name;
}

TEST(JapaneseQtDialogs, StandardButtonsAndThePrintDialogSpeakJapanese) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm"))) {
    GTEST_SKIP() << "Qt's Japanese translations are not installed";
  }
  QTranslator* translator = InstallJapaneseQtTranslations(*QCoreApplication::instance());
  ASSERT_NE(translator, nullptr);
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().left(2), QStringLiteral("はい"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().left(3), QStringLiteral("いいえ"));
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("印刷"));
  QCoreApplication::removeTranslator(translator);
  delete translator;
  QDialogButtonBox english(QDialogButtonBox::Cancel);
  EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancel"));
}

// Holds the folder and the message recorder but no window, so a test can write its files first and
// build as many windows as it needs. Windows declared after the fixture are destroyed before it,
// while the recorder they point to still exists.
struct WindowFixture {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  // Each call gives fresh options with the same paths, so a second window finds what the first one
  // saved.
  TForm1::Options options() {
    TForm1::Options o;
    o.settingsPath = dir.filePath(QStringLiteral("Korvale2025.ini"));
    o.conversionFolder = dir.filePath(QStringLiteral("converted"));
    o.messages = &messages;
    return o;
  }
  // The name is relative to the temporary folder, and a subfolder in it must already exist. An
  // existing file is replaced. A failed open is recorded as a failure but returns from this helper
  // alone, not from the calling test.
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

// Lists what a user would see, with "-" for a separator. Hidden entries are left out but the
// separators around them stay: A, separator, hidden B, separator, C gives "A", "-", "-", "C",
// which is the doubled line the first test looks for.
QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      if (action->isVisible()) captions << QStringLiteral("-");
    } else if (action->isVisible()) {
      captions << action->text();
    }
  }
  return captions;
}

TEST(MainWindow, FirstStartDefaultsAndMenus) {
  WindowFixture f;
  TForm1 window(f.options());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvale Ver.2023.05.04"));
  EXPECT_TRUE(window.action(QStringLiteral("N200x1601"))->isChecked());
  EXPECT_TRUE(window.action(QStringLiteral("NEWJIS1"))->isChecked());
  EXPECT_FALSE(window.action(QStringLiteral("OLDJIS1"))->isChecked());
  EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("DWGIMAGE"))->title(), QStringLiteral("DWG イメージ=白を強調"));
  EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("DWG1"))->title(), QStringLiteral("DWG イメージ=拡大"));
  EXPECT_EQ(window.targetCadName(), QStringLiteral("BricsCAD"));
  EXPECT_EQ(window.settings().ProgId, QStringLiteral("BricscadApp.AcadApplication"));
  const QMenu* file = window.findChild<QMenu*>(QStringLiteral("N1"));
  EXPECT_EQ(Captions(file), (QStringList{QStringLiteral("開く..."), QStringLiteral("フォルダを開く..."), QStringLiteral("-"),
                                         QStringLiteral("現フォルダを履歴に追加"), QStringLiteral("-"),
                                         QStringLiteral("現フォルダを履歴から削除"), QStringLiteral("-"),
                                         QStringLiteral("WMF/EMF・BMP作成"), QStringLiteral("-"), QStringLiteral("終了")}));
  EXPECT_FALSE(window.action(QStringLiteral("WMF1"))->isEnabled());
  EXPECT_FALSE(window.action(QStringLiteral("N24"))->isEnabled());
  // No menu ends with a separator or shows two together.
  for (const QMenu* menu : window.findChildren<QMenu*>()) {
    const QStringList captions = Captions(menu);
    if (captions.isEmpty()) continue;
    EXPECT_NE(captions.last(), QStringLiteral("-")) << menu->objectName().toStdString();
    EXPECT_NE(captions.first(), QStringLiteral("-")) << menu->objectName().toStdString();
    for (qsizetype i = 1; i < captions.size(); ++i) {
      EXPECT_FALSE(captions[i] == QStringLiteral("-") && captions[i - 1] == QStringLiteral("-"));
    }
  }
  QStringList bar;
  for (const QAction* menu : window.menuBar()->actions()) bar << menu->text();
  // Each title with its access key, as Japanese programs write them.
  EXPECT_EQ(bar, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("一括処理(&B)"), QStringLiteral("印刷(&P)"),
                              QStringLiteral("挿入(&I)"), QStringLiteral("表示(&V)"), QStringLiteral("一覧イメージ(&L)"),
                              QStringLiteral("ヘルプ(&H)")}));
}

TEST(MainWindow, SettingsWrittenAtExitAndCaptionFromTheTargetList) {
  WindowFixture f;
  f.write(QStringLiteral("Korvale2025.ini"),
          "[Form]\nPanel1Width=0\nDrawGridColWidth=120\n[DwgImage]\nbltMode=7\n[Menu]\nPath3=/data/a\n");
  f.write(QStringLiteral("TargetCAD_APIVersion.txt"), "IJCAD\tGcad.Application\nBricsCAD V24\tBricscadApp.AcadApplication\r\n");
  {
    TForm1 window(f.options());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvale2025a [ BricsCAD V24 ]"));
    EXPECT_EQ(window.action(QStringLiteral("CAD2"))->text(), QStringLiteral("ターゲット CAD = [ BricsCAD V24 ]"));
    EXPECT_TRUE(window.action(QStringLiteral("N28"))->isChecked());
    for (const char* name : {"N200x1601", "N160x1301", "N100x881", "N80x761"}) {
      EXPECT_FALSE(window.action(QString::fromLatin1(name))->isChecked()) << name;
    }
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("DWGIMAGE"))->title(), QStringLiteral("DWG イメージ=黒を強調"));
    EXPECT_TRUE(window.action(QStringLiteral("N41"))->isVisible());
    EXPECT_TRUE(window.action(QStringLiteral("N2"))->isVisible());
    window.close();
  }
  QFile file(f.dir.filePath(QStringLiteral("Korvale2025.ini")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Path3=/data/a")));
  EXPECT_TRUE(text.contains(QStringLiteral("bltMode=7")));
  EXPECT_TRUE(text.contains(QStringLiteral("Panel1Width=0")));
  EXPECT_TRUE(text.contains(QStringLiteral("Panel4Height=")));  // the file list's height comes back
  EXPECT_FALSE(text.contains(QStringLiteral("Panel3Width")));
}

// Gives an empty string if the file cannot be opened, so a missing settings file shows up as
// failed text checks in the caller.
QString SettingsText(const WindowFixture& f) {
  QFile file(f.dir.filePath(QStringLiteral("Korvale2025.ini")));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The first start opens at four fifths of the screen, centred; the size and
// the maximised state are remembered at exit after the older keys.
TEST(MainWindow, FirstStartSizeAndTheRememberedOne) {
  WindowFixture f;
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  {
    TForm1 window(f.options());
    // Four fifths of the size with a tenth as offset leaves equal margins: 1000 by 800 available
    // gives a window of 800 by 640, moved 100 right and 80 down from the corner.
    EXPECT_EQ(window.size(), QSize(available.width() * 4 / 5, available.height() * 4 / 5));
    EXPECT_EQ(window.pos(), available.topLeft() + QPoint(available.width() / 10, available.height() / 10));
    window.resize(640, 480);
    window.move(20, 30);
    window.close();
  }
  const QString text = SettingsText(f);
  // Matching both lines as one string also checks that the keys stand next to each other in this
  // order.
  EXPECT_TRUE(text.contains(QStringLiteral("Left=20\nTop=30\n"))) << text.toStdString();
  const qsizetype size = text.indexOf(QStringLiteral("Width=640\nHeight=480\nMaximized=0\n"));
  // indexOf gives -1 for text that is not found, and -1 can never be the greater value, so this
  // fails for a missing block as well as for one in the wrong place.
  EXPECT_GT(size, text.indexOf(QStringLiteral("DrawGridRowHeight=")));
  {
    TForm1 window(f.options());
    EXPECT_EQ(window.size(), QSize(640, 480));
    EXPECT_EQ(window.pos(), QPoint(20, 30));
    // The window is shown and events are processed so that the maximised state takes effect before
    // the close saves it. The saved size must still be the normal one, or the window could not
    // shrink back after the next start.
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    QApplication::processEvents();
    window.close();
  }
  const QString maximised = SettingsText(f);
  EXPECT_TRUE(maximised.contains(QStringLiteral("Maximized=1\n")));
  EXPECT_TRUE(maximised.contains(QStringLiteral("Width=640\nHeight=480\n")));  // the size it goes back to
  // Never shown: the state must already be restored by the constructor.
  TForm1 again(f.options());
  EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

// Settings from another monitor or a hand's edit still open a window that
// lies wholly on the screen.
TEST(MainWindow, RememberedPlaceIsPulledOntoTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The size expected when the file gives no usable width and height, by the same four fifths as a
  // first start.
  const QSize firstStart(screen.width() * 4 / 5, screen.height() * 4 / 5);
  // Each case gives the lines of the [Form] section and the size expected from them. A usable size
  // is kept while the place is corrected, a size beyond the screen is cut to the screen, and a
  // negative, unreadable or absent one falls back to the first-start size.
  const struct {
    const char* what;
    const char* form;
    QSize size;
  } cases[] = {
      {"off to the right", "Left=5000\nTop=20\nWidth=400\nHeight=300\n", {400, 300}},
      {"off to the top left", "Left=-3000\nTop=-3000\nWidth=400\nHeight=300\n", {400, 300}},
      {"nonsense size", "Left=5\nTop=5\nWidth=-5\nHeight=abc\n", firstStart},
      {"larger than the screen", "Left=0\nTop=0\nWidth=90000\nHeight=90000\n", screen.size()},
      {"an older file", "Left=5000\nTop=5000\n", firstStart},
  };
  for (const auto& c : cases) {
    WindowFixture f;
    f.write(QStringLiteral("Korvale2025.ini"), QByteArray("[Form]\n") + c.form);
    TForm1 window(f.options());
    EXPECT_EQ(window.size(), c.size) << c.what;
    // A rectangle equal to the screen counts as contained, so the oversized case passes only when
    // placed exactly at the corner. A 400 wide window on an 800 wide screen may start at most 400
    // from the left edge.
    EXPECT_TRUE(screen.contains(QRect(window.pos(), window.size()))) << c.what;
  }
}

TEST(MainWindow, IconOnTheWindowAndInTheAboutBox) {
  WindowFixture f;
  TForm1 window(f.options());
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
  bool iconShown = false;
  // Queued first because the trigger below blocks in the about box. If no box is open the lambda
  // returns early and iconShown stays false, which fails the test.
  QTimer::singleShot(0, &window, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    const QLabel* icon = box->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
    iconShown = icon && !icon->pixmap().isNull();
    // Closing the box ends its modal loop and lets trigger() return.
    box->close();
  });
  window.action(QStringLiteral("N16"))->trigger();
  EXPECT_TRUE(iconShown);
}

// Wherever the settings file is (beside the executable or in the user's
// config folder), the target CAD list is beside it.
TEST(MainWindow, TargetListIsLookedForBesideTheSettingsFile) {
  WindowFixture f;
  // Opening a file for writing does not create folders, so this one is made first.
  ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("config")));
  f.write(QStringLiteral("config/TargetCAD_APIVersion.txt"), "IJCAD 2024\tBricscadApp.AcadApplication\n");
  TForm1::Options options = f.options();
  // Moves the settings path alone. The list exists just in this subfolder, so a window that
  // searched the fixture's top folder would not find the name.
  options.settingsPath = f.dir.filePath(QStringLiteral("config/Korvale2025.ini"));
  TForm1 window(options);
  EXPECT_EQ(window.targetCadName(), QStringLiteral("IJCAD 2024"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvale2025a [ IJCAD 2024 ]"));
}

// Whether a process still runs (a zombie no longer does).
bool Running(qint64 pid) {
  // The kernel keeps this entry while the process exists, so a failed open means it is gone.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  // The line reads like "4711 (sleep) S 1". The program name may itself contain spaces or
  // brackets, so the last ")" is sought; the state letter stands two characters after it, and Z
  // marks a zombie.
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) != "Z";
}

// A converter that never finishes: the window waits under the wait cursor
// until the time limit, or until the window is closed, then stops it.
TEST(MainWindow, AConversionEndsAtTheTimeLimitOrWhenTheWindowCloses) {
  const struct {
    const char* what;
    std::chrono::milliseconds timeLimit;
    bool closeWindow;
    const char* status;  // why nothing is shown
  } cases[] = {
      {"past the time limit", std::chrono::milliseconds(600), false, "変換に失敗しました: 変換が時間内に終わりませんでした"},
      {"the window closed", kConverterTimeLimit, true, "変換に失敗しました: 変換を中止しました"},
  };
  for (const auto& c : cases) {
    WindowFixture f;
    const QString script = f.dir.filePath(QStringLiteral("hung-converter"));
    const QString pidFile = f.dir.filePath(QStringLiteral("pid"));
    f.write(QStringLiteral("hung-converter"), QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n").arg(pidFile).toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    f.write(QStringLiteral("Korvale2025.ini"), (QStringLiteral("[Teigha]\nExePath=") + script + QLatin1Char('\n')).toUtf8());
    f.write(QStringLiteral("plan.dwg"), QByteArray("AC1032") + QByteArray(64, '\0'));
    TForm1::Options options = f.options();
    options.converterTimeLimit = c.timeLimit;
    TForm1 window(options);
    window.resize(900, 600);
    window.show();
    int cursorWhileConverting = -1;
    // Runs at the first turn of the conversion's wait, however long starting
    // it took, and holds the wait (and so the time limit) until the script
    // has written its process id: the test then always has a process to see
    // ended. The hold has a deadline of its own.
    QTimer::singleShot(0, &window, [&] {
      QDeadlineTimer deadline(10000);
      while (!deadline.hasExpired() && QFileInfo(pidFile).size() == 0) QThread::msleep(10);
      if (const QCursor* cursor = QGuiApplication::overrideCursor()) cursorWhileConverting = cursor->shape();
      if (c.closeWindow) window.close();
    });
    QElapsedTimer clock;
    clock.start();
    window.ShowDrawingFile(f.dir.filePath(QStringLiteral("plan.dwg")));
    EXPECT_LT(clock.elapsed(), 30000) << c.what;
    EXPECT_EQ(cursorWhileConverting, Qt::WaitCursor) << c.what;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
    EXPECT_EQ(window.statusPanel(0)->text(), QString::fromUtf8(c.status)) << c.what;
    EXPECT_TRUE(f.messages.shown().empty()) << c.what;
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.what;
    const qint64 pid = file.readAll().trimmed().toLongLong();
    QElapsedTimer ending;
    ending.start();
    while (Running(pid) && ending.elapsed() < 5000) QThread::msleep(20);
    EXPECT_FALSE(Running(pid)) << c.what;
  }
}

// A converter file the system will not run is refused with the reason.
TEST(MainWindow, RegisteringAConverterNeedsAnExecutableFile) {
  const struct {
    const char* what;
    QFileDevice::Permissions permissions;
    bool registered;
  } cases[] = {
      {"executable", QFileDevice::ReadOwner | QFileDevice::ExeOwner, true},
      {"not executable", QFileDevice::ReadOwner | QFileDevice::WriteOwner, false},
  };
  for (const auto& c : cases) {
    WindowFixture f;
    const QString converter = f.dir.filePath(QStringLiteral("ODAFileConverter"));
    f.write(QStringLiteral("ODAFileConverter"), "#!/bin/sh\n");
    // Set after writing, since the first case leaves the owner no write permission.
    QFile::setPermissions(converter, c.permissions);
    TForm1 window(f.options());
    window.RegisterConverterFile(converter);
    // The outcome must agree in two places, the stored setting and the menu text; after a refusal
    // both hold an empty path.
    EXPECT_EQ(window.settings().ExePath, c.registered ? converter : QString()) << c.what;
    EXPECT_EQ(window.action(QStringLiteral("TeighaExePath1"))->text(),
              QStringLiteral("ExePath=") + (c.registered ? converter : QString()))
        << c.what;
    if (c.registered) {
      EXPECT_TRUE(f.messages.shown().empty()) << c.what;
      continue;
    }
    // Stops the test if the count is wrong, because the next line reads the first message.
    ASSERT_EQ(f.messages.shown().size(), 1u) << c.what;
    const ShownMessage& message = f.messages.shown()[0];
    EXPECT_EQ(message.text, converter + QStringLiteral("\nこのファイルには実行の許可がないため、登録できません．"));
    EXPECT_EQ(message.caption, QStringLiteral("エラー"));
    EXPECT_EQ(message.icon, MessageIcon::Error);
  }
}

// The register item names the converter in use: none, Korvale's own while
// none is registered, then the registered one; its status tip the path.
TEST(MainWindow, TheRegisterItemSaysWhichConverterIsInUse) {
  WindowFixture f;
  const QString own = f.dir.filePath(QStringLiteral("korvale-dwg2dxf"));
  const QString theirs = f.dir.filePath(QStringLiteral("ODAFileConverter"));
  for (const QString& path : {own, theirs}) {
    f.write(QFileInfo(path).fileName(), "#!/bin/sh\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  {
    TForm1 window(f.options());
    EXPECT_EQ(window.action(QStringLiteral("eighaFileConverter1"))->text(),
              QStringLiteral("DWG 変換プログラムを登録（使用中: なし）"));
  }
  TForm1::Options options = f.options();
  options.defaultConverter = own;
  TForm1 window(options);
  QAction* item = window.action(QStringLiteral("eighaFileConverter1"));
  EXPECT_EQ(item->text(), QStringLiteral("DWG 変換プログラムを登録（使用中: korvale-dwg2dxf）"));
  EXPECT_EQ(item->statusTip(), own);
  EXPECT_EQ(window.action(QStringLiteral("TeighaExePath1"))->text(), QStringLiteral("ExePath="));
  window.RegisterConverterFile(theirs);
  EXPECT_EQ(item->text(), QStringLiteral("DWG 変換プログラムを登録（使用中: ODAFileConverter）"));
  EXPECT_EQ(item->statusTip(), theirs);
}

// `korvale plan.dwg` (or a dropped DWG) with no converter registered: the
// DWG opens through Korvale's own converter (the stand-in here) on the detail
// page, with its layers and counts. (Without any converter it shows its cell
// on the list page, as the thumbnail tests check.)
TEST(MainWindow, ADwgOpensThroughTheDefaultConverter) {
  WindowFixture f;
  f.write(QStringLiteral("plan.dwg"), QByteArray("AC1027") + QByteArray(64, '\0'));
  TForm1::Options options = f.options();
  options.defaultConverter = QStringLiteral(KORVALE_STANDIN_CONVERTER);
  TForm1 window(options);
  window.resize(900, 600);
  window.show();
  window.OpenPathArgument(QFile::encodeName(f.dir.filePath(QStringLiteral("plan.dwg"))));
  EXPECT_EQ(window.pages()->currentIndex(), 1);
  EXPECT_EQ(window.shownDrawingLabel()->text(), QStringLiteral("plan.dwg"));
  QStringList labels;
  for (const QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("Line : 4"))) << labels.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("Text : 1")));
  EXPECT_TRUE(f.messages.shown().empty());
}

TEST(MainWindow, ShowsADrawingAndRepaintsAtANewSize) {
  WindowFixture f;
  TForm1 window(f.options());
  window.resize(900, 600);
  window.show();
  window.ShowDrawingFile(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"));
  QApplication::processEvents();
  const QImage first = window.detailImage();
  ASSERT_FALSE(first.isNull());
  int lit = 0;
  for (int y = 0; y < first.height(); ++y) {
    // Each comparison adds 0 or 1, so this counts the pixels that differ from opaque black, the
    // background.
    for (int x = 0; x < first.width(); ++x) lit += first.pixel(x, y) != qRgb(0, 0, 0);
  }
  // A rough floor that tells a drawn picture from an empty one without depending on exact strokes
  // or fonts.
  EXPECT_GT(lit, 200);
  EXPECT_FALSE(window.statusPanel(3)->text().isEmpty());
  window.resize(700, 500);
  // Delivers the resize and the repaint; before this the picture could still have its old size.
  QApplication::processEvents();
  EXPECT_NE(window.detailImage().size(), first.size());
  if (qEnvironmentVariableIsSet("KORVALE_SCREENSHOT")) window.grab().save(qEnvironmentVariable("KORVALE_SCREENSHOT"));
  EXPECT_TRUE(f.messages.shown().empty());
}

}  // namespace

int main(int argc, char** argv) {
  // The screen geometry the placement tests measure against comes from this platform, so it has to
  // be chosen before QApplication is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
