#pragma once

#include <QString>
#include <optional>

class Canvas;
class QPrinter;

// What a printer tells about its page, in device pixels unless said otherwise.
struct PrinterFigures {
  int horizontalResolution = 0;  // printable width in pixels
  int verticalResolution = 0;    // printable height in pixels
  double horizontalSizeMm = 0;   // printable width in millimetres
  double verticalSizeMm = 0;
  int offsetX = 0;  // printable area's offset from the paper's left edge
  int offsetY = 0;
  int paperWidth = 0;
  int paperHeight = 0;
};

PrinterFigures FiguresOf(const QPrinter& printer);

// What the print dialog shows of the printer: its name (the output file's
// for a PDF printer without a name), the selected paper's name (empty when
// the printer has none), and whether the paper lies portrait.
QString PrinterNameOf(const QPrinter& printer);
QString GetPaperName(const QPrinter& printer);
bool IsPortrait(const QPrinter& printer);

// The page of one job: 20 mm margins on the left and at the top, 10 mm on the
// right and at the bottom, from the paper's edge; coordinates have their
// origin at the corner of the printable area.
struct PageGeometry {
  double mmX = 0;  // pixels per millimetre
  double mmY = 0;
  int offX = 0;
  int offY = 0;
  int pageW = 0;
  int pageH = 0;
  int left0 = 0;
  int top0 = 0;
  int areaW = 0;
  int areaH = 0;
  int titleH = 0;  // the title band over a cell or the frame
  int fontH = 0;   // every printed text
};

PageGeometry ComputePageGeometry(const PrinterFigures& figures);

// "縦" of the print dialog: twice the cells across on portrait paper, as many
// on landscape.
int CellsDown(int across, bool portrait);
// Pages of the list print: the files over the cells of a page, rounded up.
int ListPageCount(int files, int across, int down);

// The progress bar of the list print: it moves every `step` cells, at most
// 50 times, and its maximum leaves room for the closing step.
struct ListPrintProgress {
  int step = 1;
  int maximum = 1;
};
ListPrintProgress ListPrintProgressFor(int files);

// The name as it fits `room` pixels with the canvas's font: whole when it
// fits, otherwise cut by the average character width and ".." appended.
QString ShortenedName(Canvas& canvas, const QString& name, int room);

// Millimetres per drawing unit by $INSUNITS, over the whole table of codes
// (inches, feet, miles, millimetres, … US survey miles); a unitless drawing
// (0) counts as millimetres. None for a code the table does not hold.
std::optional<double> MillimetresPerUnit(int insUnits);

// The scales of the detail print; 0 fits the range to the paper.
inline constexpr int kPrintScales[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
