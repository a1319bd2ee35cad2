// The print dialog and the "印刷" menu over the main window, printing to PDF.
#include "app/main_window.h"
#include "app/print_dialog.h"
#include "platform/qt_canvas.h"
#include "tests/output/print_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <QToolButton>

namespace {

// Looks a control up by its Qt object name, so the tests depend on those names staying as they
// are. A googletest ASSERT needs a function returning void, hence EXPECT: a missing control is
// logged by name and a null pointer is returned.
template <typename T>
T* Control(QWidget* dialog, const char* name) {
  T* control = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Members initialise in declaration order, each from the one above it, so the order matters.
// Destruction runs backwards: the printer goes before the temporary folder that holds its output
// file.
struct Printer {
  QTemporaryDir dir;
  QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  std::unique_ptr<QPrinter> printer = PdfPrinter(pdf);
};

// Only the printer and the file count are set, so everything else checked here is what the dialog
// fills in by itself, including list mode.
TEST(PrintDialog, ListModeCaptionsAndDefaults) {
  Printer p;
  TForm3::Options options;
  options.printer = p.printer.get();
  options.fileCount = 10;
  TForm3 dialog(options);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("一覧印刷"));
  EXPECT_EQ(Control<QGroupBox>(&dialog, "GroupBox2")->title(), QStringLiteral("プリンター"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label3")->text(), QStringLiteral("PDF ") + p.pdf);
  EXPECT_EQ(Control<QLabel>(&dialog, "Label5")->text(), QStringLiteral("A4"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label4")->text(), QStringLiteral("縦"));
  EXPECT_EQ(Control<QToolButton>(&dialog, "SpeedButton1")->text(), QStringLiteral("セットアップ"));
  EXPECT_EQ(Control<QGroupBox>(&dialog, "GroupBox1")->title(), QStringLiteral("分割"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label1")->text(), QStringLiteral("横"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label2")->text(), QStringLiteral("縦"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label6")->text(), QStringLiteral("全"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label7")->text(), QStringLiteral("ﾍﾟｰｼﾞ"));
  EXPECT_EQ(Control<QSpinBox>(&dialog, "UpDown1")->value(), 2);
  EXPECT_EQ(Control<QSpinBox>(&dialog, "UpDown1")->minimum(), 1);
  EXPECT_EQ(Control<QSpinBox>(&dialog, "UpDown1")->maximum(), 16);
  for (const char* edit : {"Edit1", "Edit2", "Edit3"}) EXPECT_TRUE(Control<QLineEdit>(&dialog, edit)->isReadOnly());
  // Portrait paper gets twice as many rows as columns: 2 across gives 4 down, 8 drawings to a
  // page, so 10 files need 2 pages.
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit2")->text(), QStringLiteral("4"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit3")->text(), QStringLiteral("2"));
  EXPECT_EQ(Control<QGroupBox>(&dialog, "RadioGroup1")->title(), QStringLiteral("色"));
  EXPECT_EQ(Control<QRadioButton>(&dialog, "RadioGroup1_1")->text(), QStringLiteral("黒"));
  EXPECT_TRUE(Control<QRadioButton>(&dialog, "RadioGroup1_1")->isChecked());
  EXPECT_EQ(Control<QPushButton>(&dialog, "Button1")->text(), QStringLiteral("印刷"));
  EXPECT_EQ(Control<QPushButton>(&dialog, "Button2")->text(), QStringLiteral("中止"));
  EXPECT_NE(Control<QProgressBar>(&dialog, "ProgressBar1"), nullptr);
  // The dialog is not shown in this test, so isVisible() would be false for every control.
  // isHidden() still tells a group that was hidden on purpose from one that will appear with the
  // dialog.
  EXPECT_TRUE(Control<QGroupBox>(&dialog, "RadioGroup2")->isHidden());
  EXPECT_TRUE(Control<QGroupBox>(&dialog, "GroupBox3")->isHidden());
  EXPECT_FALSE(Control<QGroupBox>(&dialog, "GroupBox1")->isHidden());
}

TEST(PrintDialog, DetailModeOffersRangeAndScale) {
  Printer p;
  TForm3::Options options;
  options.mode = TForm3::Mode::Detail;
  options.printer = p.printer.get();
  TForm3 dialog(options);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("詳細印刷"));
  EXPECT_TRUE(Control<QGroupBox>(&dialog, "GroupBox1")->isHidden());
  EXPECT_EQ(Control<QGroupBox>(&dialog, "RadioGroup2")->title(), QStringLiteral("出力範囲"));
  EXPECT_EQ(Control<QRadioButton>(&dialog, "RadioGroup2_0")->text(), QStringLiteral("全体"));
  EXPECT_TRUE(Control<QRadioButton>(&dialog, "RadioGroup2_0")->isChecked());
  EXPECT_EQ(Control<QRadioButton>(&dialog, "RadioGroup2_1")->text(), QStringLiteral("現画面"));
  EXPECT_EQ(Control<QGroupBox>(&dialog, "GroupBox3")->title(), QStringLiteral("縮尺"));
  auto* scales = Control<QComboBox>(&dialog, "ComboBox1");
  QStringList items;
  // The order of the entries counts as well as their text: PrintPassesTheChoicesAndStopClears
  // picks index 7 and expects the job to receive scale 100.
  for (int i = 0; i < scales->count(); ++i) items << scales->itemText(i);
  EXPECT_EQ(items, (QStringList{QStringLiteral("用紙に合わせる"), QStringLiteral("1:1"), QStringLiteral("1:2"),
                                QStringLiteral("1:5"), QStringLiteral("1:10"), QStringLiteral("1:20"),
                                QStringLiteral("1:50"), QStringLiteral("1:100"), QStringLiteral("1:200"),
                                QStringLiteral("1:500")}));
  EXPECT_EQ(scales->currentIndex(), 0);
}

// "縦" and the page total follow the paper and "横", at creation, after the
// up-down and after a confirmed set-up.
TEST(PrintDialog, DivisionFollowsPaperAndAcross) {
  struct Case {
    QPageLayout::Orientation orientation;
    int across;
    int files;
    const char* down;
    const char* pages;
  };
  // Rows are twice the columns on portrait and equal to them on landscape; pages are files divided
  // by cells, rounded up. Landscape with 16 across has 16 x 16 = 256 cells, so 300 files take 2
  // pages, while no files at all give 0 pages rather than 1.
  const Case cases[] = {
      {QPageLayout::Portrait, 2, 10, "4", "2"},     {QPageLayout::Landscape, 2, 10, "2", "3"},
      {QPageLayout::Portrait, 16, 10, "32", "1"},   {QPageLayout::Portrait, 1, 0, "2", "0"},
      {QPageLayout::Landscape, 16, 300, "16", "2"},
  };
  for (const Case& c : cases) {
    Printer p;
    // The paper is turned before the dialog is built, so the constructor has to read the
    // orientation from the printer.
    p.printer->setPageOrientation(c.orientation);
    TForm3::Options options;
    options.printer = p.printer.get();
    options.fileCount = c.files;
    TForm3 dialog(options);
    // QSpinBox sends no change signal when the value stays the same. With 2, the starting value,
    // the rows therefore check what the constructor filled in; 1 and 16 check the update after a
    // change.
    Control<QSpinBox>(&dialog, "UpDown1")->setValue(c.across);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit2")->text(), QString::fromLatin1(c.down)) << c.across;
    EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit3")->text(), QString::fromLatin1(c.pages)) << c.files;
  }

  Printer p;
  TForm3::Options options;
  options.printer = p.printer.get();
  options.fileCount = 10;
  bool confirm = false;
  // This turns the printer even when it reports a cancel, so an unchanged label shows that the
  // dialog goes by the return value. The flag is captured by reference, so setting it later
  // reaches the copy the dialog was given.
  options.setUp = [&confirm](QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A3));
    return confirm;
  };
  TForm3 dialog(options);
  Control<QToolButton>(&dialog, "SpeedButton1")->click();  // cancelled: nothing refilled
  EXPECT_EQ(Control<QLabel>(&dialog, "Label4")->text(), QStringLiteral("縦"));
  confirm = true;
  Control<QToolButton>(&dialog, "SpeedButton1")->click();
  EXPECT_EQ(Control<QLabel>(&dialog, "Label4")->text(), QStringLiteral("横"));
  EXPECT_EQ(Control<QLabel>(&dialog, "Label5")->text(), QStringLiteral("A3"));
  // Landscape with 2 across is 2 x 2 = 4 cells, and 10 files then fill 3 pages.
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit2")->text(), QStringLiteral("2"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit3")->text(), QStringLiteral("3"));
}

TEST(PrintDialog, PrintPassesTheChoicesAndStopClears) {
  Printer p;
  TForm3::Options options;
  options.printer = p.printer.get();
  options.fileCount = 3;
  std::vector<int> asked;
  options.printAll = [&](QPrinter&, int retu, int gyou, int cosw, ProgressIndicator&, bool* PrintContinue) {
    // The continue flag is recorded as a number too, so one comparison covers the division, the
    // colour and the fact that the flag is already true when the job starts.
    asked = {retu, gyou, cosw, *PrintContinue ? 1 : 0};
  };
  TForm3 list(options);
  Control<QSpinBox>(&list, "UpDown1")->setValue(3);
  Control<QRadioButton>(&list, "RadioGroup1_2")->setChecked(true);
  Control<QPushButton>(&list, "Button1")->click();
  // 3 across on portrait gives 6 down, the button ending in _2 passes colour 2, and the final 1 is
  // the raised continue flag.
  EXPECT_EQ(asked, (std::vector<int>{3, 6, 2, 1}));
  EXPECT_EQ(list.result(), QDialog::Accepted);

  // The same options are reused with the mode changed; the list dialog above is already built, and
  // the new one takes the detail callback instead of the list one.
  options.mode = TForm3::Mode::Detail;
  options.printZoom = [&](QPrinter&, int hanisw, int cosw, int scale, bool*) { asked = {hanisw, cosw, scale}; };
  TForm3 detail(options);
  Control<QRadioButton>(&detail, "RadioGroup2_1")->setChecked(true);
  Control<QComboBox>(&detail, "ComboBox1")->setCurrentIndex(7);
  Control<QPushButton>(&detail, "Button1")->click();
  // The second range button passes 1, the colour left at its default passes 1, and combo index 7,
  // "1:100", arrives as the bare denominator 100.
  EXPECT_EQ(asked, (std::vector<int>{1, 1, 100}));

  TForm3 stopped(options);
  // A new QDialog already has Rejected as its result, so the dialog is shown first: its
  // disappearance is what proves that the button closed it.
  stopped.show();
  Control<QPushButton>(&stopped, "Button2")->click();
  EXPECT_FALSE(stopped.printContinue());
  EXPECT_EQ(stopped.result(), QDialog::Rejected);
  EXPECT_FALSE(stopped.isVisible());
}

// "縦" and "横" turn the paper at once; the division follows, and a set-up
// that turns it shows in the buttons.
TEST(PrintDialog, TheOrientationButtonsTurnThePaper) {
  Printer p;
  TForm3::Options options;
  options.printer = p.printer.get();
  options.fileCount = 10;
  // This set-up goes back to portrait each time, so after the landscape click below it has a
  // visible change to bring about.
  options.setUp = [](QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Portrait);
    return true;
  };
  TForm3 dialog(options);
  EXPECT_EQ(Control<QGroupBox>(&dialog, "RadioGroup3")->title(), QStringLiteral("用紙の向き"));
  EXPECT_EQ(Control<QRadioButton>(&dialog, "RadioGroup3_0")->text(), QStringLiteral("縦"));
  EXPECT_EQ(Control<QRadioButton>(&dialog, "RadioGroup3_1")->text(), QStringLiteral("横"));
  EXPECT_TRUE(Control<QRadioButton>(&dialog, "RadioGroup3_0")->isChecked());
  // The turn has to reach the printer itself as well as the labels. With 2 across the rows drop
  // from 4 to 2, and the 10 files go from 2 pages to 3.
  Control<QRadioButton>(&dialog, "RadioGroup3_1")->click();
  EXPECT_EQ(p.printer->pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(Control<QLabel>(&dialog, "Label4")->text(), QStringLiteral("横"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit2")->text(), QStringLiteral("2"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit3")->text(), QStringLiteral("3"));
  Control<QToolButton>(&dialog, "SpeedButton1")->click();
  EXPECT_TRUE(Control<QRadioButton>(&dialog, "RadioGroup3_0")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(&dialog, "Edit2")->text(), QStringLiteral("4"));
}

// "印刷プレビュー" runs the job over a printer of the same paper without
// touching the real one; the preview's print button prints through the
// dialog, and a paper turned in the preview is kept.
TEST(PrintDialog, ThePreviewDrawsTheJobAndPrintsThroughTheDialog) {
  Printer p;
  p.printer->setPageOrientation(QPageLayout::Landscape);
  TForm3::Options options;
  options.printer = p.printer.get();
  options.fileCount = 3;
  // Both lists get one entry for each run of the job: entry 0 is the first preview, entry 1 the
  // second preview and entry 2 the real print started from it.
  std::vector<QPrinter*> printers;
  std::vector<QPageLayout> layouts;
  options.printAll = [&](QPrinter& printer, int, int, int, ProgressIndicator&, bool* PrintContinue) {
    printers.push_back(&printer);
    layouts.push_back(printer.pageLayout());
    EXPECT_TRUE(*PrintContinue);
  };
  bool pressPrint = false;
  // Starts at -1 so that a preview without its page widget can't be mistaken for one with 0 pages.
  int pages = -1;
  // Takes the place of running the preview dialog, so no user is needed. It turns the paper on
  // both visits, but presses print only once pressPrint has been set.
  options.runPreview = [&](QPrintPreviewDialog& preview) {
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("印刷プレビュー"));
    if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
    preview.printer()->setPageOrientation(QPageLayout::Portrait);
    if (!pressPrint) return;
    // The button is found by its text, put through Qt's own translation context, so the match also
    // holds when a Qt translation is loaded.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
      if (action->text() == print) action->trigger();
    }
  };
  TForm3 dialog(options);
  dialog.show();
  EXPECT_EQ(Control<QPushButton>(&dialog, "Button3")->text(), QStringLiteral("印刷プレビュー"));
  Control<QPushButton>(&dialog, "Button3")->click();
  // ASSERT rather than EXPECT, because the lines below index into the lists and must not run if
  // the job was never called.
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_NE(printers[0], p.printer.get());
  EXPECT_EQ(layouts[0].orientation(), QPageLayout::Landscape);
  EXPECT_EQ(layouts[0].pageSize().id(), QPageSize::A4);
  EXPECT_EQ(pages, 0);  // the stand-in job draws no page
  EXPECT_FALSE(QFile::exists(p.pdf));
  // The printer began as landscape and the paper was turned only inside the preview, so this label
  // shows that the turn came back to the dialog although nothing was printed.
  EXPECT_EQ(Control<QLabel>(&dialog, "Label4")->text(), QStringLiteral("縦"));
  EXPECT_TRUE(dialog.isVisible());

  pressPrint = true;
  Control<QPushButton>(&dialog, "Button3")->click();
  // One run from the first preview and two from the second: the preview's own drawing, then the
  // print on the real printer, now portrait.
  ASSERT_EQ(printers.size(), 3u);
  EXPECT_EQ(printers[2], p.printer.get());
  EXPECT_EQ(layouts[2].orientation(), QPageLayout::Portrait);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Esc, the title bar's close button and "中止" during a list print all stop
// the job after the cell in progress; the dialog stays up, modal, until the
// job has returned, and closes then.
TEST(PrintDialog, ClosingDuringAJobStopsIt) {
  struct Case {
    const char* how;
    std::function<void(TForm3&)> close;
  };
  const Case cases[] = {
      {"Esc", [](TForm3& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"close button", [](TForm3& dialog) { dialog.close(); }},
      {"中止", [](TForm3& dialog) { Control<QPushButton>(&dialog, "Button2")->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Printer p;
    TForm3::Options options;
    options.printer = p.printer.get();
    options.fileCount = 10;
    // The job callback is made before the dialog exists, so it reaches the dialog through this
    // pointer, which is set before "印刷" is clicked.
    TForm3* shown = nullptr;
    int cells = 0;
    bool upAfterClosing = false;
    int jobs = 0;
    // The job raises the continue flag itself when it starts. A second job started from inside the
    // first would raise it again and undo the stop, which is why "印刷" must do nothing meanwhile.
    options.printAll = [&](QPrinter&, int, int, int, ProgressIndicator&, bool* PrintContinue) {
      ++jobs;
      *PrintContinue = true;
      // The flag is read between cells only. Closing during cell 2 lets that cell finish and ends
      // the loop before cell 3, so cells 0, 1 and 2 are counted.
      for (int cell = 0; cell < 10 && *PrintContinue; ++cell) {
        ++cells;
        if (cell != 2) continue;
        // If a second job did start, it would run through without closing or clicking again. The
        // nesting then ends and the job count shows the error.
        if (jobs > 1) continue;
        c.close(*shown);
        // Pending events are handled before the visibility is read, so a close that was merely
        // queued would show up here.
        QApplication::processEvents();
        upAfterClosing = shown->isVisible();
        // "印刷" pressed meanwhile starts no second job.
        Control<QPushButton>(shown, "Button1")->click();
      }
    };
    TForm3 dialog(options);
    shown = &dialog;
    dialog.show();
    Control<QPushButton>(&dialog, "Button1")->click();
    EXPECT_EQ(cells, 3);
    EXPECT_EQ(jobs, 1);
    EXPECT_TRUE(upAfterClosing);
    EXPECT_FALSE(dialog.isVisible());
    // A job that runs to its end gives Accepted, as in PrintPassesTheChoicesAndStopClears; a
    // stopped one has to count as rejected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
}

// Printing to a PDF file: without a file the dialog asks for one (a cancel
// prints nothing and keeps the dialog), and an existing file is printed over
// only when the user agrees.
TEST(PrintDialog, APdfPrinterAsksForItsFile) {
  enum class File { None, New, Existing };
  // Each row follows one path through "印刷": choose a file if none is set, ask if that file exists,
  // then print or stay open. In "no file, an existing one kept" the chooser returns old.pdf, the
  // one question is answered No, and nothing is printed.
  struct Case {
    const char* what;
    File set;        // the printer's file before "印刷"
    File chosen;     // the file the user picks when asked (None: cancel)
    MessageAnswer overwrite;
    bool printed;
    int questions;   // overwrite questions
  };
  const Case cases[] = {
      {"no file, cancelled", File::None, File::None, MessageAnswer::Yes, false, 0},
      {"no file, a new one chosen", File::None, File::New, MessageAnswer::Yes, true, 0},
      {"no file, an existing one kept", File::None, File::Existing, MessageAnswer::No, false, 1},
      {"an existing file kept", File::Existing, File::None, MessageAnswer::No, false, 1},
      {"an existing file printed over", File::Existing, File::None, MessageAnswer::Yes, true, 1},
      {"a new file", File::New, File::None, MessageAnswer::No, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("new.pdf"));
    const QString existing = WriteBytes(dir.filePath(QStringLiteral("old.pdf")), "an earlier print");
    // None becomes an empty path, which serves both as a printer with no file set and as a
    // cancelled file choice.
    const auto pathOf = [&](File file) {
      return file == File::New ? fresh : file == File::Existing ? existing : QString();
    };
    const auto printer = PdfPrinter(pathOf(c.set));
    RecordingMessageBoxes messages;
    // An answer is prepared even for rows that expect no question; the count of shown messages
    // below catches a question that should not have been asked.
    messages.answerNext(c.overwrite);
    TForm3::Options options;
    options.printer = printer.get();
    options.fileCount = 1;
    options.messages = &messages;
    int asked = 0;
    options.choosePdfFile = [&] {
      ++asked;
      return pathOf(c.chosen);
    };
    QString printedTo;
    // Reads the file name from the printer while the job runs, so a chosen path must have been
    // stored there before the job starts. It stays empty if the job is never called.
    options.printAll = [&](QPrinter&, int, int, int, ProgressIndicator&, bool*) { printedTo = printer->outputFileName(); };
    TForm3 dialog(options);
    dialog.show();
    Control<QPushButton>(&dialog, "Button1")->click();
    EXPECT_EQ(asked, c.set == File::None ? 1 : 0);
    EXPECT_EQ(!printedTo.isEmpty(), c.printed);
    if (c.printed) {
      // A file already set on the printer wins; the chosen one counts only when there was none.
      EXPECT_EQ(printedTo, pathOf(c.set != File::None ? c.set : c.chosen));
    }
    EXPECT_EQ(static_cast<int>(messages.shown().size()), c.questions);
    // After a refusal or a cancel the dialog stays open with "印刷" enabled, so the user can try
    // again; after a print it is closed and the button is left disabled.
    EXPECT_EQ(dialog.isVisible(), !c.printed);
    EXPECT_EQ(Control<QPushButton>(&dialog, "Button1")->isEnabled(), !c.printed);
  }
}

// The window's menu: a folder of drawings as a list print, the open drawing
// as a detail print, and a printer that will not start.
struct PrintingWindow {
  // The window is given pointers to the message recorder and the printer, so it is declared last
  // and destroyed first, while both still exist.
  QTemporaryDir home;
  QTemporaryDir folder;
  Printer p;
  RecordingMessageBoxes messages;
  std::unique_ptr<TForm1> window;
  PrintingWindow() {
    // The samples are copied into a temporary folder, so the window lists exactly these three
    // drawings; the page counts below rely on that number.
    for (const char* name : {"r12_plan_cp932.dxf", "r2000_flange_cp932.dxf", "r2018_office_utf8.dxf"}) {
      QFile::copy(QStringLiteral(KORVALE_SAMPLES_DIR "/") + QString::fromLatin1(name),
                  folder.filePath(QString::fromLatin1(name)));
    }
    TForm1::Options options;
    // Settings and converted files go to a temporary folder too, so a run neither reads nor
    // changes the user's own.
    options.settingsPath = home.filePath(QStringLiteral("Korvale2025.ini"));
    options.conversionFolder = home.filePath(QStringLiteral("converted"));
    options.messages = &messages;
    options.printer = p.printer.get();
    window = std::make_unique<TForm1>(options);
    window->resize(1000, 700);
    window->show();
    window->listFolder(QFile::encodeName(folder.path()));
    // Lets the window handle its pending events after the listing, before a test uses the menu.
    QApplication::processEvents();
  }
  // Runs a menu item and presses "印刷" in the dialog it opens.
  void printThrough(const char* item) {
    // Triggering the item does not return until the modal dialog closes, so the click is queued
    // first and runs inside the dialog's event loop. The ASSERT in it leaves only this lambda, not
    // the test.
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<TForm3*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      Control<QPushButton>(dialog, "Button1")->click();
    });
    window->action(QString::fromLatin1(item))->trigger();
  }
};

TEST(PrintMenu, ListAndDetailPrintsFromTheWindow) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  PrintingWindow w;
  ASSERT_TRUE(w.window->action(QStringLiteral("N13"))->isEnabled());
  w.printThrough("N13");
  // Three drawings fit on one page of the default division, 2 across by 4 down.
  ASSERT_EQ(PdfPageCount(w.p.pdf), 1);
  // pdftotext may close up the spaces of the counter.
  const QString list = PdfPageTexts(w.p.pdf).value(0).remove(QLatin1Char(' '));
  for (const char* name : {"1/1", "r12_plan_cp932.dxf", "r2000_flange_cp932.dxf", "r2018_office_utf8.dxf"}) {
    EXPECT_TRUE(list.contains(QString::fromLatin1(name))) << name;
  }
  EXPECT_TRUE(w.messages.shown().empty());

  w.window->ShowDrawingFile(w.folder.filePath(QStringLiteral("r2000_flange_cp932.dxf")));
  QApplication::processEvents();
  ASSERT_TRUE(w.window->action(QStringLiteral("N24"))->isEnabled());
  // Removing the list's PDF means the page count below can come only from the detail print, and
  // the dialog finds no existing file to ask about.
  QFile::remove(w.p.pdf);
  w.printThrough("N24");
  ASSERT_EQ(PdfPageCount(w.p.pdf), 1);
  EXPECT_TRUE(PdfPageTexts(w.p.pdf).value(0).contains(QStringLiteral("r2000_flange_cp932.dxf")));
  // The list print read other drawings; the detail view kept its own.
  EXPECT_EQ(w.window->shownDrawingLabel()->text(), QStringLiteral("r2000_flange_cp932.dxf"));
}

// The preview shows as many pages as the print then makes, for the list
// (three drawings, one across: two pages) and for the detail print.
TEST(PrintMenu, ThePreviewShowsThePagesThatPrint) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  PrintingWindow w;
  struct Step {
    const char* item;
    int across;  // 0 leaves the division alone
  };
  for (const Step step : {Step{"N13", 1}, Step{"N24", 0}}) {
    SCOPED_TRACE(step.item);
    if (std::string(step.item) == "N24") {
      w.window->ShowDrawingFile(w.folder.filePath(QStringLiteral("r2000_flange_cp932.dxf")));
      QApplication::processEvents();
    }
    QFile::remove(w.p.pdf);
    // The starting values of both variables fail the checks below, so a preview that never appears
    // can't pass unnoticed.
    int previewed = -1;
    bool fileDuringPreview = true;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TForm3*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (step.across > 0) Control<QSpinBox>(dialog, "UpDown1")->setValue(step.across);
      // The job pumps events while it draws the pages: the preview is
      // looked at once it is the modal window, with its pages drawn.
      auto* poll = new QTimer(dialog);
      // The count of ticks is shared with the timer's callback and kept from one tick to the next.
      auto polls = std::make_shared<int>(0);
      QObject::connect(poll, &QTimer::timeout, [&, poll, polls] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* pages = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
        // Waits for the preview to become the modal window, then for its first page, giving up on
        // the latter after 1000 ticks of 10 ms, about 10 seconds. After that the count is taken as
        // it stands, even if it is 0.
        if (pages == nullptr || (pages->pageCount() == 0 && ++*polls < 1000)) return;
        poll->stop();
        previewed = pages->pageCount();
        fileDuringPreview = QFile::exists(w.p.pdf);
        // Closing the preview lets the click on "Button3" below return, so the print can follow
        // from the same dialog.
        preview->reject();
      });
      poll->start(10);
      Control<QPushButton>(dialog, "Button3")->click();
      // Needed when no preview came up: the timer would otherwise go on ticking during the print.
      poll->stop();
      Control<QPushButton>(dialog, "Button1")->click();
    });
    w.window->action(QString::fromLatin1(step.item))->trigger();
    EXPECT_FALSE(fileDuringPreview);
    // One across on portrait gives 2 cells to a page, so three drawings take 2 pages; the detail
    // print takes 1.
    EXPECT_EQ(previewed, step.across == 1 ? 2 : 1);
    EXPECT_EQ(PdfPageCount(w.p.pdf), previewed);
  }
}

TEST(PrintMenu, APrinterThatFailsToStartIsReported) {
  PrintingWindow w;
  // The folder does not exist, so the output file can't be created. The window already holds a
  // pointer to this printer and sees the new name.
  w.p.printer->setOutputFileName(w.p.dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
  w.printThrough("N13");
  // Exactly one message: the failure is reported once, and no question about overwriting comes
  // with it.
  ASSERT_EQ(w.messages.shown().size(), 1u);
  EXPECT_EQ(w.messages.shown()[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(w.window->isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first. The
  // offscreen platform lets the tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Comes after QApplication, which Qt's font handling needs, and before the tests, so that all of
  // them draw with the same substitutes.
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
