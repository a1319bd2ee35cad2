#pragma once

#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewDialog;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;

// The print dialog "印刷" in its two modes: "一覧印刷" with the cell division,
// "詳細印刷" with the range and scale. The printer's figures and the division
// come from output/; the jobs themselves are the caller's.
class TForm3 : public QDialog {
  Q_OBJECT

public:
  enum class Mode { List, Detail };

  struct Options {
    Mode mode = Mode::List;
    QPrinter* printer = nullptr;
    int fileCount = 0;  // drawings in the file list
    // The list print on a printer (the dialog's, or the preview's): cells
    // across and down, colour mode, the dialog's bar and the stop flag.
    std::function<void(QPrinter& printer, int retu, int gyou, int cosw, ProgressIndicator& pg, bool* PrintContinue)>
        printAll;
    // The detail print: range, colour mode, scale (0 fits) and the stop flag.
    std::function<void(QPrinter& printer, int hanisw, int cosw, int scale, bool* PrintContinue)> printZoom;
    // Runs the page set-up over the printer; true when confirmed. Qt's page
    // set-up dialog when empty.
    std::function<bool(QPrinter&)> setUp;
    // Asks for the PDF file of a PDF printer that has none; empty when the
    // user cancels. Qt's file dialog when empty.
    std::function<QString()> choosePdfFile;
    // Asks before an existing PDF file is printed over; none asks nothing.
    MessageBoxes* messages = nullptr;
    // Runs the preview dialog once its pages are drawn; its own exec() when
    // empty. The tests look at the pages here.
    std::function<void(QPrintPreviewDialog&)> runPreview;
  };
  explicit TForm3(const Options& options, QWidget* parent = nullptr);
  ~TForm3() override;

  // For the tests and the handlers.
  int across() const;
  int down() const;
  int pageTotal() const;
  bool printContinue() const { return PrintContinue_; }
  bool isPrinting() const { return printing_; }

  void SpeedButton1Click();
  void UpDown1Click();
  void Button1Click();
  void Button2Click();
  // "印刷プレビュー": the pages as they will print, drawn by the same job
  // over a printer of the same paper. The preview's own print button prints
  // through this dialog, and a paper changed there is kept.
  void Button3Click();

  // Esc and the title bar's close button: while a job runs they stop it as
  // "中止" does, and the dialog closes when the job returns.
  void reject() override;

private:
  // A PDF printer needs a file, and an existing one is printed over only
  // when the user agrees; false leaves the dialog open without printing.
  bool ReadyToPrint();
  // Printer name, paper, orientation and the division they imply.
  void FillPrinterInformation();
  // Runs the job of the dialog's mode on `printer`.
  void RunJob(QPrinter& printer, ProgressIndicator& progress, bool* PrintContinue);
  void OrientationClick(int id);

  Options options_;
  bool PrintContinue_ = true;
  bool printing_ = false;  // a job runs inside Button1Click

  QGroupBox* groupBox2_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* label5_ = nullptr;
  QLabel* label4_ = nullptr;
  QToolButton* speedButton1_ = nullptr;
  QGroupBox* radioGroup3_ = nullptr;
  QButtonGroup* orientationButtons_ = nullptr;
  QGroupBox* groupBox1_ = nullptr;
  QSpinBox* upDown1_ = nullptr;
  QLineEdit* edit2_ = nullptr;
  QLineEdit* edit3_ = nullptr;
  QGroupBox* radioGroup2_ = nullptr;
  QButtonGroup* rangeButtons_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QComboBox* comboBox1_ = nullptr;
  QGroupBox* radioGroup1_ = nullptr;
  QButtonGroup* colourButtons_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPushButton* button3_ = nullptr;
  QProgressBar* progressBar1_ = nullptr;
};
