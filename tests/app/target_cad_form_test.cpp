/*
 * Drives the dialog that edits the list of target CADs, and the window's insert commands, through
 * real buttons, keys and menu signals. The dialog tests work on a FormFixture: a list file goes
 * into a temporary folder, the form is shown without a modal loop, and rows, selection, file bytes
 * and messages are compared after each click. The window tests run TForm1 with its settings in a
 * temporary folder and, where a private session bus is available, against a separate process that
 * plays the CAD and logs what it is sent. The main function has to set up the platform and the bus
 * before the application object exists.
 */
#include "app/main_window.h"
#include "app/target_cad_form.h"
#include "platform/code_page.h"
#include "platform/qt_canvas.h"
#include "tests/cad/standin_cad_process.h"
#include "tests/model/jww_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <optional>
#include <QToolButton>

namespace {

// A window of its own in `dir` whose waits for the CAD take no time.
TForm1::Options WindowOptions(const QTemporaryDir& dir, RecordingMessageBoxes& messages) {
  // Settings and conversions go into the test's own folder, so neither the user's files nor
  // another test's are touched. The options hold only a pointer to the message boxes, which
  // therefore have to outlive the window.
  TForm1::Options options;
  options.settingsPath = dir.filePath(QStringLiteral("Korvale2025.ini"));
  options.conversionFolder = dir.filePath(QStringLiteral("converted"));
  options.messages = &messages;
  options.cadWait = [](std::chrono::milliseconds) {};
  return options;
}

const QString kBricscad = QStringLiteral("BricscadApp.AcadApplication");

// What one form works on: the list file, the current target and the recorded messages. The fixture
// has to outlive the forms it makes; the tests declare it first, so the form is destroyed before
// it.
struct FormFixture {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  QString progId = kBricscad;
  QString listPath() const { return dir.filePath(QStringLiteral("TargetCAD_APIVersion.txt")); }
  void writeList(const QByteArray& bytes) {
    // A failing ASSERT in a helper leaves only the helper, so the test itself would go on with no
    // list file. The file is flushed and closed when it goes out of scope.
    QFile file(listPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // An unreadable or absent file gives "<missing>", which keeps it apart from a list that was
  // saved with no rows and reads as empty bytes.
  QByteArray listBytes() const {
    QFile file(listPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Shown as the window shows it, without waiting for a modal loop.
  std::unique_ptr<TTargetCADForm> shownForm() {
    auto form = std::make_unique<TTargetCADForm>(listPath(), progId, messages);
    form->show();
    // Handles the events queued by show, so that focus and selection have settled before a test
    // looks at them.
    QApplication::processEvents();
    return form;
  }
};

// The name is the object name of the button. findChild returns null for an unknown name, and the
// tests use the result unchecked, so a renamed button ends the run here.
QToolButton* Button(TTargetCADForm& form, const char* name) { return form.findChild<QToolButton*>(QString::fromLatin1(name)); }

TEST(TargetCadForm, ControlsKeepTheirNamesAndCaptions) {
  FormFixture f;
  auto form = f.shownForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("ターゲット CAD"));
  EXPECT_EQ(Button(*form, "SpeedButton1")->text(), QStringLiteral("追加"));
  EXPECT_EQ(Button(*form, "SpeedButton2")->text(), QStringLiteral("削除"));
  EXPECT_EQ(Button(*form, "SpeedButton3")->text(), QStringLiteral("変更"));
  EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("OK"));
  EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("取り消し"));
  // Both edits keep the input method switched off, so that typing goes in directly.
  EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("Edit2"))->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(TargetCadForm, WithoutListFileOpensEmptyAndAddingCreatesTheFile) {
  FormFixture f;
  auto form = f.shownForm();
  EXPECT_TRUE(form->rows().isEmpty());
  form->nameEdit()->setText(QStringLiteral("BricsCAD"));
  form->progIdEdit()->setText(kBricscad);
  QTest::mouseClick(Button(*form, "SpeedButton1"), Qt::LeftButton);
  // One row is the name, a tab, the ProgID and CR LF, the last row included. Each change is
  // written at once, with no need to press OK.
  EXPECT_EQ(f.listBytes(), QByteArray("BricsCAD\tBricscadApp.AcadApplication\r\n"));
  EXPECT_EQ(form->listBox()->currentRow(), 0);
  // A second entry goes to its sorted place and is selected there.
  form->nameEdit()->setText(QStringLiteral("AutoCAD"));
  form->progIdEdit()->setText(QStringLiteral("AutoCAD.Application"));
  QTest::mouseClick(Button(*form, "SpeedButton1"), Qt::LeftButton);
  EXPECT_EQ(form->rows(), (QStringList{QStringLiteral("AutoCAD\tAutoCAD.Application"), QStringLiteral("BricsCAD\t") + kBricscad}));
  // Row 0 was also the selection before, but it now holds the new entry: the older one moved down
  // to row 1.
  EXPECT_EQ(form->listBox()->currentRow(), 0);
  EXPECT_EQ(f.listBytes(), QByteArray("AutoCAD\tAutoCAD.Application\r\nBricsCAD\tBricscadApp.AcadApplication\r\n"));
}

// The fixture's ProgID matches the second field of one row, and that row must be selected and
// copied into the edits whether it comes first or last in the file.
TEST(TargetCadForm, TheTargetsRowIsSelectedWhicheverOrderTheFileHas) {
  for (const QByteArray& bytes : {QByteArray("AutoCAD 2024\tAutoCAD.Application.24\r\nBricsCAD\tBricscadApp.AcadApplication\r\n"),
                                  QByteArray("BricsCAD\tBricscadApp.AcadApplication\r\nAutoCAD 2024\tAutoCAD.Application.24\r\n")}) {
    FormFixture f;
    f.writeList(bytes);
    auto form = f.shownForm();
    // currentItem is null when nothing is selected, so the test has to stop here before the next
    // line uses it.
    ASSERT_GE(form->listBox()->currentRow(), 0);
    EXPECT_EQ(form->listBox()->currentItem()->text(), QStringLiteral("BricsCAD\t") + kBricscad);
    EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("BricsCAD"));
    EXPECT_EQ(form->progIdEdit()->text(), kBricscad);
  }
}

TEST(TargetCadForm, DeletingRowsSelectsTheNextAndSaves) {
  FormFixture f;
  f.writeList("AutoCAD\tAutoCAD.Application\r\nBricsCAD\tBricscadApp.AcadApplication\r\n");
  // Makes the first row the target, so that the form opens with it selected and the first deletion
  // has a row following it.
  f.progId = QStringLiteral("AutoCAD.Application");
  auto form = f.shownForm();
  ASSERT_EQ(form->listBox()->currentRow(), 0);
  QTest::mouseClick(Button(*form, "SpeedButton2"), Qt::LeftButton);
  EXPECT_EQ(form->rows(), QStringList{QStringLiteral("BricsCAD\t") + kBricscad});
  // The row number stays 0 while the row behind it changes: the next entry has moved up, is
  // selected and fills the edits.
  EXPECT_EQ(form->listBox()->currentRow(), 0);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("BricsCAD"));
  EXPECT_EQ(f.listBytes(), QByteArray("BricsCAD\tBricscadApp.AcadApplication\r\n"));

  QTest::mouseClick(Button(*form, "SpeedButton2"), Qt::LeftButton);
  EXPECT_TRUE(form->rows().isEmpty());
  EXPECT_EQ(form->listBox()->currentRow(), -1);
  EXPECT_TRUE(form->nameEdit()->text().isEmpty());
  EXPECT_TRUE(form->progIdEdit()->text().isEmpty());
  // The file still exists with no content; had it been removed, listBytes would return
  // "<missing>".
  EXPECT_EQ(f.listBytes(), QByteArray());
  // Nothing selected: "削除" and "変更" have no row to act on.
  QTest::mouseClick(Button(*form, "SpeedButton2"), Qt::LeftButton);
  QTest::mouseClick(Button(*form, "SpeedButton3"), Qt::LeftButton);
  EXPECT_TRUE(form->rows().isEmpty());
  EXPECT_TRUE(f.messages.shown().empty());
}

TEST(TargetCadForm, EnterInAnEditReplacesTheRowAndSavesInTheFilesEncoding) {
  FormFixture f;
  QStringEncoder utf16(QStringConverter::Utf16LE);
  // The encoder writes no byte order mark by default, so FF FE is put in front by hand. The file
  // expected after the change needs it as well.
  f.writeList("\xFF\xFE" + QByteArray(utf16(QStringLiteral("ＢricsCAD 日本語\tBricscadApp.AcadApplication\r\n"))));
  auto form = f.shownForm();
  ASSERT_EQ(form->listBox()->currentRow(), 0);
  // The key press goes to the edit itself and has to be used up there. Passed on to the dialog,
  // Return could press its default button and close it.
  form->progIdEdit()->setFocus();
  form->progIdEdit()->setText(QStringLiteral("BricscadApp.AcadApplication.24"));
  QTest::keyClick(form->progIdEdit(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());  // Enter is no OK
  EXPECT_EQ(form->rows(), QStringList{QStringLiteral("ＢricsCAD 日本語\tBricscadApp.AcadApplication.24")});
  EXPECT_EQ(f.listBytes(),
            "\xFF\xFE" + QByteArray(utf16(QStringLiteral("ＢricsCAD 日本語\tBricscadApp.AcadApplication.24\r\n"))));
  EXPECT_EQ(f.progId, kBricscad);  // only OK changes the target
}

// A list written by a Linux editor (UTF-8, no mark) shows its names as
// written and stays UTF-8 without a mark when changed.
TEST(TargetCadForm, AUtf8ListWithoutAMarkKeepsItsNamesAndItsEncoding) {
  FormFixture f;
  f.writeList(QStringLiteral("ブリックスキャド\tBricscadApp.AcadApplication\n").toUtf8());
  auto form = f.shownForm();
  ASSERT_EQ(form->listBox()->currentRow(), 0);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("ブリックスキャド"));
  form->nameEdit()->setText(QStringLiteral("アイジェイキャド"));
  form->progIdEdit()->setText(QStringLiteral("Gcad.Application"));
  QTest::mouseClick(Button(*form, "SpeedButton1"), Qt::LeftButton);
  // Encoding and line ends are treated differently: the names stay UTF-8 without a mark, while
  // both rows come back with CR LF although the file had only LF. The new row is placed by its
  // sorting, ahead of the old one.
  EXPECT_EQ(f.listBytes(), QStringLiteral("アイジェイキャド\tGcad.Application\r\nブリックスキャド\tBricscadApp.AcadApplication\r\n")
                               .toUtf8());
  EXPECT_TRUE(f.messages.shown().empty());
}

// A change the file's encoding cannot take, or a row holding bytes that could
// not be read, is refused with a message: no "?" is ever written.
TEST(TargetCadForm, AChangeTheFileCannotTakeIsRefused) {
  struct Case {
    const char* what;
    QByteArray file;
    const char* button;
    QString name;
  };
  // The full-width Ｂ makes the encoding clear: in code page 932 it is 82 61, and a lone 82 is not
  // valid UTF-8, so the file cannot be taken for UTF-8.
  const QByteArray cp932 = EncodeCp932(QStringLiteral("ＢricsCAD\tBricscadApp.AcadApplication\r\n"));
  // In the last case 0x81 opens a two-byte character, but the tab after it cannot complete one, so
  // that row has no faithful text. Deleting the other row would rewrite the file with it, and is
  // refused for that reason.
  const Case cases[] = {
      {"adding a name code page 932 lacks", cp932, "SpeedButton1", QStringLiteral("캐드")},
      {"changing to a name code page 932 lacks", cp932, "SpeedButton3", QStringLiteral("BricsCAD \U0001F600")},
      {"deleting beside an unreadable row",
       "BricsCAD\tBricscadApp.AcadApplication\r\nGcad\x81\tGcad.Application\r\n", "SpeedButton2", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormFixture f;
    f.writeList(c.file);
    auto form = f.shownForm();
    ASSERT_EQ(form->listBox()->currentRow(), 0);
    // Taken before the click, because a refused change has to leave the rows as they were as well
    // as the file.
    const QStringList rows = form->rows();
    // An empty name means that the edits are left alone, as the deletion does not use them.
    if (!c.name.isEmpty()) form->nameEdit()->setText(c.name);
    QTest::mouseClick(Button(*form, c.button), Qt::LeftButton);
    EXPECT_EQ(form->rows(), rows);
    EXPECT_EQ(f.listBytes(), c.file);
    ASSERT_EQ(f.messages.shown().size(), 1u);
    EXPECT_EQ(f.messages.shown()[0].icon, MessageIcon::Error);
  }
}

// A list file that cannot be read is reported, and not written over.
TEST(TargetCadForm, AListThatCannotBeReadIsReportedAndKept) {
  FormFixture f;
  // A folder in the list's place makes opening fail for every user, which permission bits would
  // not do for an administrator.
  ASSERT_TRUE(QDir().mkpath(f.listPath()));
  auto form = f.shownForm();
  ASSERT_EQ(f.messages.shown().size(), 1u);
  EXPECT_TRUE(f.messages.shown()[0].text.contains(QStringLiteral("読み込めません")));
  form->nameEdit()->setText(QStringLiteral("BricsCAD"));
  form->progIdEdit()->setText(kBricscad);
  QTest::mouseClick(Button(*form, "SpeedButton1"), Qt::LeftButton);
  EXPECT_TRUE(form->rows().isEmpty());
  // The first message came with the opening and the second with the refused addition; the row is
  // not added to the list either.
  EXPECT_EQ(f.messages.shown().size(), 2u);
  EXPECT_TRUE(QFileInfo(f.listPath()).isDir());
}

TEST(TargetCadForm, OkSetsTheTargetAndTheCaptionsCancelKeepsThem) {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  {
    // The block closes the file, and so flushes it, before the window is created. The window finds
    // the list beside its settings file, as no other path to it is given.
    QFile list(dir.filePath(QStringLiteral("TargetCAD_APIVersion.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(EncodeCp932(QStringLiteral("ＩＪＣＡＤ\tGcad.Application\r\nBricsCAD\tBricscadApp.AcadApplication\r\n")));
  }
  TForm1::Options options;
  options.settingsPath = dir.filePath(QStringLiteral("Korvale2025.ini"));
  options.conversionFolder = dir.filePath(QStringLiteral("converted"));
  options.messages = &messages;
  TForm1 window(options);
  // Triggering the action does not return until the dialog is closed, so the click has to be
  // queued beforehand: the timer fires in the dialog's own event loop. Row and button are captured
  // by value because this function has returned by then.
  const auto chooseRowThen = [&window](int row, const char* button) {
    QTimer::singleShot(0, &window, [&window, row, button] {
      TTargetCADForm* form = window.targetCadForm();
      form->listBox()->setCurrentRow(row);
      QTest::mouseClick(form->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    });
  };
  // The rows are sorted: BricsCAD, then ＩＪＣＡＤ.
  chooseRowThen(1, "Button2");
  // Cancelling after choosing another row must leave the ProgID and the name alone. Running this
  // before the OK case means the old target is still in place to be compared.
  window.action(QStringLiteral("CAD2"))->trigger();
  EXPECT_EQ(window.targetProgId(), kBricscad);
  EXPECT_EQ(window.targetCadName(), QStringLiteral("BricsCAD"));

  chooseRowThen(1, "Button1");
  window.action(QStringLiteral("CAD1"))->trigger();
  EXPECT_EQ(window.targetProgId(), QStringLiteral("Gcad.Application"));
  EXPECT_EQ(window.targetCadName(), QStringLiteral("ＩＪＣＡＤ"));
  // One accepted choice has to reach four places: the ProgID, the window title and the captions of
  // both menu actions that open the dialog.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvale2025a [ ＩＪＣＡＤ ]"));
  EXPECT_EQ(window.action(QStringLiteral("CAD1"))->text(), QStringLiteral("ターゲット CAD = [ ＩＪＣＡＤ ]"));
  EXPECT_EQ(window.action(QStringLiteral("CAD2"))->text(), QStringLiteral("ターゲット CAD = [ ＩＪＣＡＤ ]"));
  // Runs only when the variable is set, and then saves a picture of the dialog to the path it
  // holds.
  if (qEnvironmentVariableIsSet("KORVALE_SCREENSHOT")) {
    window.targetCadForm()->show();
    QApplication::processEvents();
    window.targetCadForm()->grab().save(qEnvironmentVariable("KORVALE_SCREENSHOT"));
  }
  EXPECT_TRUE(messages.shown().empty());
}

// With no CAD on the bus every insert command does nothing and shows nothing.
TEST(CadInsertCommands, NoCadRunningDoesNothing) {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  TForm1::Options options;
  options.settingsPath = dir.filePath(QStringLiteral("Korvale2025.ini"));
  options.conversionFolder = dir.filePath(QStringLiteral("converted"));
  options.messages = &messages;
  TForm1 window(options);
  window.OpenPathArgument(QByteArray(KORVALE_SAMPLES_DIR));
  QApplication::processEvents();
  for (const char* name : {"AutoCAD2", "AutoCAD1", "N17", "N18"}) window.action(QString::fromLatin1(name))->trigger();
  // The file name contains a double quote, the character that encloses the path in the command
  // sent to the CAD. With no CAD running, this call has to end as quietly as the menu commands.
  window.InsertToCad(QStringLiteral("*") + QStringLiteral(KORVALE_SAMPLES_DIR) + QStringLiteral("/a\"b.dxf"));
  EXPECT_TRUE(messages.shown().empty());
}

// The four commands send the drawing they name to the running CAD: on the
// detail page the shown drawing, on the list page the selected thumbnail.
TEST(CadInsertCommands, MenusSendTheChosenDrawing) {
  // The process playing the CAD is reached over the bus, so without a private one the test is
  // skipped rather than tried on the user's own bus.
  if (!HasPrivateSessionBus()) GTEST_SKIP() << "dbus-run-session is absent: the insert commands are not tried on a bus";
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("drawings"));
  QDir().mkpath(folder);
  const QString flange = folder + QStringLiteral("/Flange-02.dxf");
  const QString plan = folder + QStringLiteral("/Plan-01.dxf");
  // The copies get names of their own because the block is named after the file: "Plan-01" returns
  // in the message expected at the end.
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf"), flange));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf"), plan));
  StandinCadProcess cad(dir.filePath(QStringLiteral("cad.log")));
  ASSERT_TRUE(cad.start(QStringLiteral(KORVALE_STANDIN_CAD), kBricscad));
  RecordingMessageBoxes messages;
  // Taken from WindowOptions for its empty wait function, so the pauses made for the CAD cost no
  // time in the several inserts that follow.
  TForm1::Options options = WindowOptions(dir, messages);
  TForm1 window(options);
  // The line expected in the log for an insert at scale 1 and rotation 0. The log shows a carriage
  // return as the two characters \r, hence the doubled backslash.
  const auto sent = [](const QString& path) {
    return QStringLiteral("SendCommand -INSERT\\r\"") + path + QStringLiteral("\"\\rS 1 R 0\\r");
  };

  window.OpenPathArgument(flange.toUtf8());
  QApplication::processEvents();
  // Opening a file leads to page 1, the detail page; page 0 is the list. The insert commands look
  // at the current page to find their drawing.
  ASSERT_EQ(window.pages()->currentIndex(), 1);
  window.action(QStringLiteral("AutoCAD1"))->trigger();
  EXPECT_TRUE(cad.log().contains(sent(flange)));
  EXPECT_TRUE(cad.log().contains(QStringLiteral("Explode")));
  // Emptied so that the checks for the list page do not find the flange's "Explode", and so that
  // the final count covers the three commands given there.
  cad.clearLog();

  window.pages()->setCurrentIndex(0);
  QApplication::processEvents();
  const auto& items = window.thumbnails();
  // Thumbnails are found by their full path, since their order in the list is not something to
  // rely on.
  const auto at = std::find_if(items.begin(), items.end(), [&](const TDxfbmp& item) { return item.name == plan; });
  ASSERT_NE(at, items.end());
  const int index = int(at - items.begin());
  QTableWidget* grid = window.thumbnailGrid();
  // The grid is filled row by row, so the quotient is the row and the remainder the column: with 4
  // columns, index 5 would be row 1, column 1.
  grid->setCurrentCell(index / grid->columnCount(), index % grid->columnCount());
  window.action(QStringLiteral("AutoCAD2"))->trigger();
  EXPECT_TRUE(cad.log().contains(sent(plan)));
  EXPECT_FALSE(cad.log().contains(QStringLiteral("Explode")));
  window.action(QStringLiteral("N17"))->trigger();
  // The first reference keeps the definition: the exploded insert cannot purge it.
  window.action(QStringLiteral("N18"))->trigger();
  EXPECT_EQ(cad.log().count(sent(plan)), 3);
  // The single message concerns the plan. The flange was exploded earlier without one, as no other
  // insert referred to its block.
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, QStringLiteral("ブロック名: Plan-01 をパージできませんでした."));
}

// A Jw_cad drawing is not inserted: its insert commands grey out as their
// menu opens, the status bar says why, and a command given all the same
// sends nothing and says it again.
TEST(CadInsertCommands, JwCadDrawingsAreGreyedOutWithTheReason) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("drawings"));
  QDir().mkpath(folder);
  const QString plan = folder + QStringLiteral("/Plan-01.dxf");
  const QString jww = folder + QStringLiteral("/平面図.jww");
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf"), plan));
  {
    // Builds a small .jww file with a single line in it, enough for the window to open and show
    // it. The enclosing block closes the file before that.
    JwwWriter w;
    w.count(1);
    w.line({}, 0, 0, 100, 50);
    w.count(0);
    QFile file(jww);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(w.bytes());
  }
  // Greying out needs no CAD, so unlike the test above this one also runs without a private bus
  // and leaves out only the check of what was sent.
  std::optional<StandinCadProcess> cad;
  if (HasPrivateSessionBus()) {
    cad.emplace(dir.filePath(QStringLiteral("cad.log")));
    ASSERT_TRUE(cad->start(QStringLiteral(KORVALE_STANDIN_CAD), kBricscad));
  }
  RecordingMessageBoxes messages;
  TForm1::Options options = WindowOptions(dir, messages);
  TForm1 window(options);
  auto* insertMenu = window.findChild<QMenu*>(QStringLiteral("N14"));
  auto* popup = window.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
  // Both menus are looked up by object name; the test emits their signals, which must not happen
  // on a null pointer.
  ASSERT_TRUE(insertMenu && popup);
  const QStringList commands = {QStringLiteral("AutoCAD2"), QStringLiteral("AutoCAD1"), QStringLiteral("N17"),
                                QStringLiteral("N18")};
  const auto expectEnabled = [&](bool enabled) {
    for (const QString& name : commands) EXPECT_EQ(window.action(name)->isEnabled(), enabled) << name.toStdString();
  };
  const QString reason = QStringLiteral("Jw_cad 図面は挿入できません");

  // The detail page, the Jw_cad drawing shown.
  window.OpenPathArgument(jww.toUtf8());
  QApplication::processEvents();
  ASSERT_EQ(window.pages()->currentIndex(), 1);
  // Opening the drawing may have left a text of its own in the panel. Once it is cleared, the
  // reason found below can only come from the menu.
  window.statusPanel(0)->clear();
  // The commands are enabled or disabled as a menu opens, so emitting the signal is enough and no
  // menu has to pop up and take the input.
  emit insertMenu->aboutToShow();
  expectEnabled(false);
  EXPECT_EQ(window.statusPanel(0)->text(), reason);
  EXPECT_EQ(window.action(QStringLiteral("AutoCAD2"))->statusTip(), reason);
  window.statusPanel(0)->clear();
  // A disabled action ignores trigger, so the function behind it is called directly. The leading
  // star must not hide the file's ending from the check.
  window.InsertToCad(QLatin1Char('*') + jww);
  EXPECT_EQ(window.statusPanel(0)->text(), reason);

  // The list page: the selected thumbnail decides.
  window.pages()->setCurrentIndex(0);
  QApplication::processEvents();
  // Selects a thumbnail by its path. A failing ASSERT in here leaves only the lambda, and the
  // previous selection would stay.
  const auto select = [&](const QString& path) {
    const auto& items = window.thumbnails();
    const auto at = std::find_if(items.begin(), items.end(), [&](const TDxfbmp& item) { return item.name == path; });
    ASSERT_NE(at, items.end());
    const int index = int(at - items.begin());
    QTableWidget* grid = window.thumbnailGrid();
    grid->setCurrentCell(index / grid->columnCount(), index % grid->columnCount());
  };
  select(plan);
  emit popup->aboutToShow();
  // The detail page still belongs to the .jww drawing, yet the commands are enabled, because on
  // the list page only the selection counts.
  expectEnabled(true);
  select(jww);
  window.statusPanel(0)->clear();
  emit popup->aboutToShow();
  expectEnabled(false);
  EXPECT_EQ(window.statusPanel(0)->text(), reason);
  select(plan);
  emit popup->aboutToShow();
  // Going back to the plan shows that the disabling is undone at each opening of the menu; the
  // status tip with the reason has to go with it.
  expectEnabled(true);
  EXPECT_EQ(window.action(QStringLiteral("N17"))->statusTip(), QString());
  if (cad) {
    window.action(QStringLiteral("N17"))->trigger();
    // The lines are joined so that contains looks for a part of the text; on the list itself it
    // would ask for a whole line equal to it.
    EXPECT_TRUE(cad->log().join(QLatin1Char('\n')).contains(QStringLiteral("Plan-01.dxf")));
    EXPECT_FALSE(cad->log().join(QLatin1Char('\n')).contains(QStringLiteral(".jww")));
  }
  EXPECT_TRUE(messages.shown().empty());
}

}  // namespace

// The order matters: platform and bus come first because the application takes both from its
// environment when it starts. Google Test removes its own flags from the arguments, so it is
// initialised last, after the bus setup has been given the full set.
int main(int argc, char** argv) {
  // The offscreen platform lets windows be shown, clicked and grabbed without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // No CAD of the user's session is ever reached from the tests.
  RunOnPrivateSessionBus(argc, argv);
  // QApplication keeps a reference to argc and uses argv as long as it lives, so both have to
  // remain valid until the tests have run.
  QApplication app(argc, argv);
  // Comes after the application object and before the first test, so that the windows under test
  // are created with the substitutes in place.
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
