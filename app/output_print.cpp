// "印刷" menu: the list print and the detail print through the print dialog.
#include "app/main_window.h"

#include "app/file_list_cells.h"
#include "app/print_dialog.h"
#include "app/progress_bar.h"
#include "output/printing.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QTableWidget>
#include <exception>
#include <memory>

namespace {

// Nothing may cross the event loop; the dialog closes as after a job.
void ShowPrintFailure(MessageBoxes& messages, const std::exception& failure) {
  messages.show(QString::fromLocal8Bit(failure.what()), QStringLiteral("エラー"), MessageIcon::Error,
                MessageButtons::Ok);
}

}  // namespace

// A printer given in the options wins; otherwise one is made on first use and kept, so its
// settings carry over from one print dialog to the next.
QPrinter& TForm1::printer() {
  if (options_.printer != nullptr) return *options_.printer;
  if (!ownPrinter_) ownPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *ownPrinter_;
}

// Hands the list print to the dialog as a callback, since the division and the colours are known
// only when the user starts the job there.
void TForm1::n13Click() {
  // An empty folder leaves one empty row.
  std::vector<ListedDrawing> files;
  for (int row = 0; row < static_cast<int>(browser_.files().size()); ++row) {
    // Read by the folder's and the file's bytes: two folders may share a caption.
    files.push_back({browser_.files()[static_cast<size_t>(row)].name, openingPathOfRow(row)});
  }

  TForm3::Options options;
  options.mode = TForm3::Mode::List;
  options.printer = &printer();
  options.messages = messages_;
  options.fileCount = static_cast<int>(files.size());
  // The list of files is captured by reference. That holds because exec() below returns only when
  // the dialog has closed, and the list lives until then.
  options.printAll = [this, &files](QPrinter& target, int retu, int gyou, int cosw, ProgressIndicator& pg,
                                    bool* PrintContinue) {
    const DrawingConverter converter = windowConverter();
    ProgressBarIndicator readerProgress(*progressBar1_);
    PrintHooks hooks;
    hooks.messages = messages_;
    hooks.progress = &pg;
    hooks.readerProgress = &readerProgress;
    hooks.status = [this](const QString& text) { setStatusText(text); };
    hooks.setStatusCell = [this](int file, const QString& text) { setFileListCell(file, FileListColumn::Status, text); };
    // Running events during the job lets a click on the dialog's cancel button through, which
    // clears the flag behind PrintContinue.
    hooks.pump = [] { QCoreApplication::processEvents(); };
    hooks.PrintContinue = PrintContinue;
    try {
      PrintAll(target, files, retu, gyou, cosw, converter, hooks);
    } catch (const std::exception& failure) {
      ShowPrintFailure(*messages_, failure);
    }
    // Reached after a caught failure too, so the main window's bar does not stay half full.
    readerProgress.setPosition(0);
  };
  const auto dialog = std::make_unique<TForm3>(options, this);
  dialog->exec();
}

void TForm1::n24Click() {
  TForm3::Options options;
  options.mode = TForm3::Mode::Detail;
  options.printer = &printer();
  options.messages = messages_;
  options.fileCount = 0;
  // A scale of 0 stands for fitting the paper. The model and the view are read when the job runs,
  // not when the dialog opens, and the same callback serves the preview and the print.
  options.printZoom = [this](QPrinter& target, int hanisw, int cosw, int scale, bool* PrintContinue) {
    DetailPrint print;
    print.hanisw = hanisw;
    print.cosw = cosw;
    print.scale = scale;
    print.title = shownName_;
    PrintHooks hooks;
    hooks.messages = messages_;
    hooks.pump = [] { QCoreApplication::processEvents(); };
    hooks.PrintContinue = PrintContinue;
    try {
      PrintZoom(target, model_, view_, print, hooks);
    } catch (const std::exception& failure) {
      ShowPrintFailure(*messages_, failure);
    }
  };
  const auto dialog = std::make_unique<TForm3>(options, this);
  dialog->exec();
}
