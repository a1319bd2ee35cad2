/*
 * Shows the settings for a list or a detail print and runs the job through callbacks given in the
 * options, so the drawing work stays outside. The options' printer is shared state: the set-up,
 * the orientation buttons and the preview can change it, and the fields are then filled again from
 * it. The print and the preview go through one job runner, which reads the choices from the
 * widgets at that moment. While printing_ is set, no second job starts and the dialog refuses to
 * close.
 */
#include "app/print_dialog.h"

#include "app/progress_bar.h"
#include "app/radio_group.h"
#include "output/image_export.h"
#include "output/print_layout.h"

#include <QButtonGroup>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setMaximumWidth(48);
  return edit;
}

}  // namespace

// The options are copied, but the printer and the message boxes in them are pointers, so what they
// point to must outlive the dialog. Widgets of both modes are built and those of the other mode
// hidden, so the later methods can read them in either mode.
TForm3::TForm3(const Options& options, QWidget* parent) : QDialog(parent), options_(options) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(options_.mode == Mode::List ? QStringLiteral("一覧印刷") : QStringLiteral("詳細印刷"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);

  groupBox2_ = new QGroupBox(QStringLiteral("プリンター"), this);
  groupBox2_->setObjectName(QStringLiteral("GroupBox2"));
  label3_ = Caption(groupBox2_, "Label3", QString());
  label5_ = Caption(groupBox2_, "Label5", QString());
  label4_ = Caption(groupBox2_, "Label4", QString());
  speedButton1_ = new QToolButton(groupBox2_);
  speedButton1_->setObjectName(QStringLiteral("SpeedButton1"));
  speedButton1_->setText(QStringLiteral("セットアップ"));
  // Portrait or landscape at once, without the set-up's dialogs.
  radioGroup3_ = RadioGroup(groupBox2_, "RadioGroup3", QStringLiteral("用紙の向き"),
                            {QStringLiteral("縦"), QStringLiteral("横")}, 0, orientationButtons_, true);
  auto* printerLayout = new QGridLayout(groupBox2_);
  printerLayout->addWidget(label3_, 0, 0, 1, 3);
  printerLayout->addWidget(label5_, 1, 0);
  printerLayout->addWidget(label4_, 1, 1);
  printerLayout->addWidget(speedButton1_, 1, 2, Qt::AlignRight);
  printerLayout->addWidget(radioGroup3_, 2, 0, 1, 3);

  groupBox1_ = new QGroupBox(QStringLiteral("分割"), this);
  groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
  upDown1_ = new QSpinBox(groupBox1_);
  upDown1_->setObjectName(QStringLiteral("UpDown1"));
  upDown1_->setRange(1, 16);
  upDown1_->setValue(2);
  // The edit box shows the up-down's value; only the arrows change it.
  if (auto* edit1 = upDown1_->findChild<QLineEdit*>()) {
    edit1->setObjectName(QStringLiteral("Edit1"));
    edit1->setReadOnly(true);
  }
  edit2_ = ReadOnlyEdit(groupBox1_, "Edit2", QStringLiteral("4"));
  edit3_ = ReadOnlyEdit(groupBox1_, "Edit3", QStringLiteral("1"));
  auto* divisionLayout = new QGridLayout(groupBox1_);
  divisionLayout->addWidget(Caption(groupBox1_, "Label1", QStringLiteral("横")), 0, 0);
  divisionLayout->addWidget(upDown1_, 0, 1);
  divisionLayout->addWidget(Caption(groupBox1_, "Label2", QStringLiteral("縦")), 0, 2);
  divisionLayout->addWidget(edit2_, 0, 3);
  divisionLayout->addWidget(Caption(groupBox1_, "Label6", QStringLiteral("全")), 1, 0);
  divisionLayout->addWidget(edit3_, 1, 1);
  divisionLayout->addWidget(Caption(groupBox1_, "Label7", QStringLiteral("ﾍﾟｰｼﾞ")), 1, 2);

  radioGroup2_ = RadioGroup(this, "RadioGroup2", QStringLiteral("出力範囲"),
                            {QStringLiteral("全体"), QStringLiteral("現画面")}, 0, rangeButtons_);
  groupBox3_ = new QGroupBox(QStringLiteral("縮尺"), this);
  groupBox3_->setObjectName(QStringLiteral("GroupBox3"));
  comboBox1_ = new QComboBox(groupBox3_);
  comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
  // The entry's data, not its text, goes to the print callback: 0 for fitting the paper, otherwise
  // the number after the colon, so 1:50 would give 50.
  comboBox1_->addItem(QStringLiteral("用紙に合わせる"), 0);
  for (const int scale : kPrintScales) comboBox1_->addItem(QStringLiteral("1:") + QString::number(scale), scale);
  auto* scaleLayout = new QVBoxLayout(groupBox3_);
  scaleLayout->addWidget(comboBox1_);

  radioGroup1_ = RadioGroup(this, "RadioGroup1", QStringLiteral("色"),
                            {QStringLiteral("カラー"), QStringLiteral("黒"), QStringLiteral("カラー反転")}, 1,
                            colourButtons_);

  button1_ = new QPushButton(QStringLiteral("印刷"), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  button2_ = new QPushButton(QStringLiteral("中止"), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setAutoDefault(false);
  button3_ = new QPushButton(QStringLiteral("印刷プレビュー"), this);
  button3_->setObjectName(QStringLiteral("Button3"));
  button3_->setAutoDefault(false);
  progressBar1_ = new QProgressBar(this);
  progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
  progressBar1_->setTextVisible(false);
  progressBar1_->setValue(0);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button3_);
  buttons->addStretch(1);
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  auto* middle = new QHBoxLayout;
  middle->addWidget(groupBox1_);
  // The range and the scale take the place of the division in detail mode.
  auto* detail = new QVBoxLayout;
  detail->addWidget(radioGroup2_);
  detail->addWidget(groupBox3_);
  middle->addLayout(detail);
  middle->addWidget(radioGroup1_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupBox2_);
  layout->addLayout(middle);
  layout->addLayout(buttons);
  layout->addWidget(progressBar1_);

  if (options_.mode == Mode::List) {
    radioGroup2_->hide();
    groupBox3_->hide();
  } else {
    groupBox1_->hide();
  }

  connect(speedButton1_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(upDown1_, &QSpinBox::valueChanged, this, [this] { UpDown1Click(); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  // idClicked answers only to the user's click, so the setChecked in FillPrinterInformation does
  // not come back here as a new choice.
  connect(orientationButtons_, &QButtonGroup::idClicked, this, [this](int id) { OrientationClick(id); });
  // Comes last, as it writes to widgets made above and works out the first row and page counts.
  FillPrinterInformation();
}

TForm3::~TForm3() = default;

int TForm3::across() const { return upDown1_->value(); }
// The read-only fields double as the store of the row and page counts, so UpDown1Click must have
// filled them for the present division.
int TForm3::down() const { return edit2_->text().toInt(); }
int TForm3::pageTotal() const { return edit3_->text().toInt(); }

// Brings the fields in line with the printer after a change. It ends in UpDown1Click because the
// orientation takes part in the number of rows, and so in the page total.
void TForm3::FillPrinterInformation() {
  if (options_.printer != nullptr) {
    label3_->setText(PrinterNameOf(*options_.printer));
    label5_->setText(GetPaperName(*options_.printer));
    const bool portrait = IsPortrait(*options_.printer);
    label4_->setText(portrait ? QStringLiteral("縦") : QStringLiteral("横"));
    orientationButtons_->button(portrait ? 0 : 1)->setChecked(true);
  }
  radioGroup3_->setEnabled(options_.printer != nullptr);
  UpDown1Click();
}

// Id 0 is portrait and 1 landscape, as in FillPrinterInformation. Ignored while a job runs, so the
// page does not turn under it.
void TForm3::OrientationClick(int id) {
  if (options_.printer == nullptr || printing_) return;
  options_.printer->setPageOrientation(id == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  FillPrinterInformation();
}

// The rows follow from the columns and the orientation, and the pages from both. With no printer
// the paper counts as landscape.
void TForm3::UpDown1Click() {
  const bool portrait = options_.printer != nullptr && IsPortrait(*options_.printer);
  const int cellsDown = CellsDown(across(), portrait);
  edit2_->setText(QString::number(cellsDown));
  edit3_->setText(QString::number(ListPageCount(options_.fileCount, across(), cellsDown)));
}

void TForm3::SpeedButton1Click() {
  if (options_.printer == nullptr) return;
  bool confirmed = false;
  // A given setUp takes the place of the printer dialog and has to say itself whether the settings
  // were accepted; after false the fields are not filled again.
  if (options_.setUp) {
    confirmed = options_.setUp(*options_.printer);
  } else {
    // The printer, its paper and orientation, or a PDF file instead of a
    // printer: a machine without printers can still print to a file.
    QPrintDialog dialog(options_.printer, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    confirmed = dialog.exec() == QDialog::Accepted;
  }
  if (confirmed) FillPrinterInformation();
}

// A missing printer or one that does not write PDF passes at once. A PDF printer needs a file
// first; when that choice is cancelled the answer is false, and Button1Click returns with the
// dialog still open and nothing printed.
bool TForm3::ReadyToPrint() {
  QPrinter* printer = options_.printer;
  if (printer == nullptr || printer->outputFormat() != QPrinter::PdfFormat) return true;
  // A PDF printer without a file would fail to start, and QPrinter then
  // refuses every file chosen later in the session.
  if (printer->outputFileName().isEmpty()) {
    QString chosen;
    if (options_.choosePdfFile) {
      chosen = options_.choosePdfFile();
    } else {
      // Qt's own overwrite question is switched off because ConfirmOverwrite asks below, once the
      // suffix is added and the final name is known.
      chosen = QFileDialog::getSaveFileName(this, QStringLiteral("PDFファイルに印刷"), QString(),
                                            QStringLiteral("PDF (*.pdf)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    if (chosen.isEmpty()) return false;
    // "plan" becomes "plan.pdf", while a name that has a suffix is kept as typed.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
    printer->setOutputFileName(chosen);
    FillPrinterInformation();
  }
  if (options_.messages == nullptr) return true;
  // Also asked for a file name kept from an earlier job, which skips the choice above.
  return ConfirmOverwrite(printer->outputFileName(), *options_.messages);
}

void TForm3::Button1Click() {
  // "印刷" pressed again while a job runs would begin a second document on
  // the printer that is still busy with the first.
  if (printing_ || !ReadyToPrint()) return;
  button1_->setEnabled(false);
  button3_->setEnabled(false);
  printing_ = true;
  ProgressBarIndicator progress(*progressBar1_);
  // The job can run events, so Button2Click may clear PrintContinue_ while this call is still
  // under way. The flag is looked at when the job returns, and only then does the dialog close.
  if (options_.printer != nullptr) RunJob(*options_.printer, progress, &PrintContinue_);
  printing_ = false;
  button3_->setEnabled(true);
  if (!PrintContinue_) {
    QDialog::reject();
    return;
  }
  accept();
}

// Shared by the print and the preview, so both take their settings from the same widgets. A group
// with nothing checked reports -1, which max turns into the first choice, 0.
void TForm3::RunJob(QPrinter& printer, ProgressIndicator& progress, bool* PrintContinue) {
  const int colours = std::max(0, colourButtons_->checkedId());
  if (options_.mode == Mode::List) {
    if (options_.printAll) options_.printAll(printer, across(), down(), colours, progress, PrintContinue);
  } else if (options_.printZoom) {
    options_.printZoom(printer, std::max(0, rangeButtons_->checkedId()), colours, comboBox1_->currentData().toInt(),
                       PrintContinue);
  }
}

void TForm3::Button3Click() {
  QPrinter* printer = options_.printer;
  if (printer == nullptr || printing_) return;
  // A printer of its own with the same paper: the preview never starts the
  // real one, and a PDF printer needs no file for it (nothing is written
  // while Qt previews).
  QPrinter preview(QPrinter::HighResolution);
  // Gives the PDF preview printer a file name to hold; the folder is removed when this method
  // ends.
  const QTemporaryDir scratch;
  if (printer->outputFormat() == QPrinter::PdfFormat) {
    preview.setOutputFormat(QPrinter::PdfFormat);
    preview.setOutputFileName(QDir(scratch.path()).filePath(QStringLiteral("preview.pdf")));
  } else {
    preview.setPrinterName(printer->printerName());
  }
  preview.setResolution(printer->resolution());
  preview.setFullPage(printer->fullPage());
  preview.setColorMode(printer->colorMode());
  preview.setPageLayout(printer->pageLayout());

  QPrintPreviewDialog dialog(&preview, this);
  dialog.setObjectName(QStringLiteral("PrintPreviewDialog1"));
  dialog.setWindowTitle(QStringLiteral("印刷プレビュー"));
  // Runs at each request of the preview, so again when the page is changed there. The flag is its
  // own, and a preview leaves PrintContinue_ as it was for the print.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pages) {
    bool keepGoing = true;
    ProgressBarIndicator progress(*progressBar1_);
    printing_ = true;
    RunJob(*pages, progress, &keepGoing);
    printing_ = false;
    progress.setPosition(0);
  });
  // The preview's print button prints through this dialog, with its PDF
  // file and overwrite questions, on the printer the dialog shows.
  bool printAfter = false;
  // The print action is found by its caption in the language in use. Its existing connections are
  // cut, and it then only notes the wish and closes the preview, so that no job starts inside it.
  const QString printCaption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
  for (QAction* action : dialog.findChildren<QAction*>()) {
    if (action->text() != printCaption) continue;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, &dialog, [&dialog, &printAfter] {
      printAfter = true;
      dialog.accept();
    });
  }
  // runPreview takes the place of exec(), so the pages are asked for by hand first.
  if (options_.runPreview) {
    if (auto* pages = dialog.findChild<QPrintPreviewWidget*>()) pages->updatePreview();
    options_.runPreview(dialog);
  } else {
    dialog.exec();
  }
  // A paper or orientation chosen in the preview counts for the print.
  if (preview.pageLayout() != printer->pageLayout()) {
    printer->setPageLayout(preview.pageLayout());
    FillPrinterInformation();
  }
  // Waits until the preview has closed, as Button1Click opens questions and a job of its own on
  // the dialog's printer.
  if (printAfter) Button1Click();
}

// During a job this only clears the flag: reject() then returns without closing, and Button1Click
// closes the dialog when the job comes back.
void TForm3::Button2Click() {
  PrintContinue_ = false;
  if (!printing_) button1_->setEnabled(true);
  reject();
}

// Esc and the window's close button arrive here as well. The dialog must stay while a job runs, as
// the job holds references to its progress bar and its flag.
void TForm3::reject() {
  if (printing_) {
    PrintContinue_ = false;
    return;
  }
  QDialog::reject();
}
