#pragma once

#include "model/open_drawing.h"
#include "model/drawing_model.h"
#include "output/print_layout.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"
#include "render/view.h"

#include <QString>
#include <functional>
#include <vector>

class QPrinter;

// One row of the file list: the name it shows (the cell's title) and the
// path the drawing is read from.
struct ListedDrawing {
  QString name;
  QString readPath;
};

// Where DWG and binary DXF files are converted before they are printed.

// What a print job tells its surroundings and asks of them. Any may be empty.
struct PrintHooks {
  MessageBoxes* messages = nullptr;
  ProgressIndicator* progress = nullptr;        // the print dialog's bar (list print)
  ProgressIndicator* readerProgress = nullptr;  // the main window's bar, for the reader
  std::function<void(const QString&)> status;   // status panel 0
  // The file list's status column of a listed drawing (0 = the first file).
  std::function<void(int file, const QString&)> setStatusCell;
  // Lets pending window events through; the stop button runs meanwhile.
  std::function<void()> pump;
  // Set by each job at its start and cleared by the stop button; the jobs
  // look at it between cells and pages.
  bool* PrintContinue = nullptr;
};

enum class PrintOutcome {
  Printed,
  Stopped,     // the stop button ended the job early; the document is ended
  NotStarted,  // the printer would not begin a document; the user was told
  UnknownUnits,  // to scale, but the drawing's units are not known; the user was told
};

// The list print: every listed drawing small in a grid of `retu` × `gyou`
// cells per page, with a page counter over the grid. Each drawing is read and
// prepared anew into a model of the job's own, so the detail view keeps its
// drawing. A drawing that cannot be read keeps an empty cell with its title.
PrintOutcome PrintAll(QPrinter& printer, const std::vector<ListedDrawing>& files, int retu, int gyou, int cosw,
                      const DrawingConverter& converter, const PrintHooks& hooks);

// What the detail print shows.
struct DetailPrint {
  int hanisw = 0;  // 0 "全体", otherwise "現画面"
  int cosw = 1;
  int scale = 0;   // N of 1:N; 0 fits the range to the frame
  QString title;   // the drawing's file name
};

// The title band's text: the name, and "  S=1:N" when printed to scale.
QString DetailPrintTitle(const DetailPrint& print);

// The detail print: the prepared drawing on one page in a frame headed by
// its name, fitted to the frame or to scale about the range's centre.
PrintOutcome PrintZoom(QPrinter& printer, DrawingModel& model, const ViewState& view, const DetailPrint& print,
                       const PrintHooks& hooks);

// The message when the printer does not start a document.
QString PrinterNotStartedText();
// The message when a drawing whose $INSUNITS code is not known is to be
// printed to scale.
QString UnknownUnitsText(int insUnits);
