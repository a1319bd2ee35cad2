/*
 * Works out the numbers and texts a print job needs before anything is drawn. FiguresOf reads a
 * QPrinter into plain figures, and ComputePageGeometry turns those into margins and text heights
 * without touching the printer. The rest are small independent rules for the cell grid, page
 * count, progress steps, name shortening and drawing units. Nothing here keeps state between
 * calls.
 */
#include "output/print_layout.h"

#include "platform/canvas.h"

#include <QPrinter>
#include <algorithm>
#include <iterator>

PrinterFigures FiguresOf(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const int resolution = printer.resolution();
  const QRect paper = layout.fullRectPixels(resolution);
  const QRect printable = layout.paintRectPixels(resolution);
  const QRectF printableMm = layout.paintRect(QPageLayout::Millimeter);
  PrinterFigures figures;
  figures.horizontalResolution = printable.width();
  figures.verticalResolution = printable.height();
  figures.horizontalSizeMm = printableMm.width();
  figures.verticalSizeMm = printableMm.height();
  // Both rectangles are measured from the paper's corner, so the difference is the unprintable
  // strip at the left, and likewise at the top.
  figures.offsetX = printable.left() - paper.left();
  figures.offsetY = printable.top() - paper.top();
  figures.paperWidth = paper.width();
  figures.paperHeight = paper.height();
  return figures;
}

QString PrinterNameOf(const QPrinter& printer) {
  // A named printer wins even when it prints to PDF; the output file's name is used only when
  // there is no printer name.
  if (!printer.printerName().isEmpty()) return printer.printerName();
  if (printer.outputFormat() == QPrinter::PdfFormat) return QStringLiteral("PDF ") + printer.outputFileName();
  return QString();
}

QString GetPaperName(const QPrinter& printer) {
  const QPageSize size = printer.pageLayout().pageSize();
  return size.isValid() ? size.name() : QString();
}

bool IsPortrait(const QPrinter& printer) { return printer.pageLayout().orientation() != QPageLayout::Landscape; }

PageGeometry ComputePageGeometry(const PrinterFigures& figures) {
  PageGeometry g;
  // A device that reports no size gets one pixel per millimetre rather than
  // a division by zero.
  g.mmX = figures.horizontalSizeMm > 0 ? figures.horizontalResolution / figures.horizontalSizeMm : 1;
  g.mmY = figures.verticalSizeMm > 0 ? figures.verticalResolution / figures.verticalSizeMm : 1;
  g.offX = figures.offsetX;
  g.offY = figures.offsetY;
  g.pageW = figures.paperWidth;
  g.pageH = figures.paperHeight;
  // Margins count from the paper's edge but coordinates from the printable corner, hence the
  // subtraction. With 10 pixels per millimetre and an offset of 50, left0 is 200 - 50 = 150.
  g.left0 = static_cast<int>(20 * g.mmX) - g.offX;
  g.top0 = static_cast<int>(20 * g.mmY) - g.offY;
  // 30 mm is the 20 mm left margin plus the 10 mm right one. Paper 2100 pixels wide at 10 pixels
  // per millimetre leaves 1800.
  g.areaW = g.pageW - static_cast<int>(30 * g.mmX);
  g.areaH = g.pageH - static_cast<int>(30 * g.mmY);
  g.titleH = static_cast<int>(5 * g.mmY);
  g.fontH = static_cast<int>(3 * g.mmY);
  return g;
}

int CellsDown(int across, bool portrait) { return portrait ? across * 2 : across; }

int ListPageCount(int files, int across, int down) {
  const int perPage = across * down;
  // Also keeps the division below from a zero divisor.
  if (files <= 0 || perPage <= 0) return 0;
  // 25 files on 3 by 4 cells fill two pages and leave one file over, which makes three.
  return files / perPage + (files % perPage != 0 ? 1 : 0);
}

ListPrintProgress ListPrintProgressFor(int files) {
  ListPrintProgress progress;
  progress.step = files / 50;
  progress.maximum = 51;
  // Fewer than 50 files divide to 0, and PrintAll takes the cell number modulo step, so step must
  // be at least 1. Seven files give step 1 and maximum 8.
  if (progress.step == 0) {
    progress.step = 1;
    progress.maximum = files + 1;
  }
  return progress;
}

QString ShortenedName(Canvas& canvas, const QString& name, int room) {
  const int width = canvas.textWidth(name);
  // An empty name leaves here, before its length is used as a divisor.
  if (width <= room || name.isEmpty()) return name;
  // A font so small that characters are narrower than a pixel still counts
  // one pixel each.
  const int average = std::max<int>(1, width / static_cast<int>(name.size()));
  // A name of 20 characters measuring 200 pixels averages 10, so a room of 95 keeps 9 characters,
  // with the dots added after them. PrintAll's room can be negative in a narrow cell; the clamp
  // then keeps none and only the dots remain.
  const int kept = std::clamp(room / average, 0, static_cast<int>(name.size()));
  return name.left(kept) + QStringLiteral("..");
}

std::optional<double> MillimetresPerUnit(int insUnits) {
  // Indexed by the code; the US survey units are 1200/3937 m a foot.
  static constexpr double kMillimetres[] = {
      1,                       // 0 unitless
      25.4,                    // 1 inches
      304.8,                   // 2 feet
      1609344,                 // 3 miles
      1,                       // 4 millimetres
      10,                      // 5 centimetres
      1000,                    // 6 metres
      1e6,                     // 7 kilometres
      25.4e-6,                 // 8 microinches
      0.0254,                  // 9 mils
      914.4,                   // 10 yards
      1e-7,                    // 11 angstroms
      1e-6,                    // 12 nanometres
      1e-3,                    // 13 microns
      100,                     // 14 decimetres
      1e4,                     // 15 decametres
      1e5,                     // 16 hectometres
      1e12,                    // 17 gigametres
      1.495978707e14,          // 18 astronomical units
      9.4607304725808e18,      // 19 light years
      3.0856775814913673e19,   // 20 parsecs
      1.2e6 / 3937,            // 21 US survey feet
      1e5 / 3937,              // 22 US survey inches
      3.6e6 / 3937,            // 23 US survey yards
      6.336e9 / 3937,          // 24 US survey miles
  };
  // The bound follows the table's length, and the position in the table is the code, so entries
  // must stay in order. PrintZoom refuses a scaled print when it gets no value.
  if (insUnits < 0 || insUnits >= static_cast<int>(std::size(kMillimetres))) return std::nullopt;
  return kMillimetres[insUnits];
}
