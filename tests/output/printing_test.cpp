// The list print and the detail print, printed to PDF and read back.
#include "print_fixture.h"
#include "model/converter.h"
#include "output/printing.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "tools/render_file.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPageLayout>
#include <cmath>
#include <optional>

namespace {

// Where a canvas point of the printer lands in a page picture of `dpi`, and
// where a point of the paper, in millimetres from its top left corner, does.
struct PagePixels {
  PageGeometry g;
  double factor = 1;
  QSizeF paperMm;
  double dotsPerMm = 1;  // the printer's
  PagePixels(const QPrinter& printer, int dpi)
      : g(ComputePageGeometry(FiguresOf(printer))), factor(static_cast<double>(dpi) / printer.resolution()),
        paperMm(printer.pageLayout().fullRect(QPageLayout::Millimeter).size()), dotsPerMm(printer.resolution() / 25.4) {}
  QPoint at(int x, int y) const {
    return {static_cast<int>((x + g.offX) * factor), static_cast<int>((y + g.offY) * factor)};
  }
  QPoint atMm(double x, double y) const {
    const double pixelsPerMm = dotsPerMm * factor;
    return {static_cast<int>(std::lround(x * pixelsPerMm)), static_cast<int>(std::lround(y * pixelsPerMm))};
  }
  QRect box(int left, int top, int right, int bottom) const { return QRect(at(left, top), at(right, bottom)); }
  int mm(double millimetres) const { return static_cast<int>(millimetres * g.mmX * factor); }
};

// A list print's cell on the page: its outline and the area below its title.
struct CellBox {
  QRect outline;
  QRect drawingArea;
};

// Cell (r, c) of a list print of `retu` across and `gyou` down, worked out
// from the paper alone: the cells share the paper inside margins of 20 mm on
// the left and at the top and 10 mm on the right and at the bottom equally,
// row by row from the top left, each a whole number of printer dots wide and
// high (what is left over stays in the right and bottom margins), with a
// title band 5 mm high over its drawing.
CellBox CellOf(const PagePixels& page, int retu, int gyou, int r, int c) {
  const double width = std::floor((page.paperMm.width() - 30) * page.dotsPerMm / retu) / page.dotsPerMm;
  const double height = std::floor((page.paperMm.height() - 30) * page.dotsPerMm / gyou) / page.dotsPerMm;
  const double left = 20 + c * width;
  const double top = 20 + r * height;
  CellBox cell;
  cell.outline = QRect(page.atMm(left, top), page.atMm(left + width, top + height));
  cell.drawingArea = QRect(page.atMm(left, top + 5), page.atMm(left + width, top + height));
  return cell;
}

QRect Inset(const QRect& box, int by) { return box.adjusted(by, by, -by, -by); }

// Dark pixels along the top edge of a box.
int TopEdgeInk(const QImage& image, const QRect& box) {
  return DarkPixels(image, QRect(box.left() + 4, box.top() - 2, box.width() - 8, 5));
}

int BottomEdgeInk(const QImage& image, const QRect& box) {
  return DarkPixels(image, QRect(box.left() + 4, box.bottom() - 2, box.width() - 8, 5));
}

// A small drawing: a frame with its diagonals.
std::string FrameDrawing() {
  return LineDxf({{0, 0, 100, 0}, {100, 0, 100, 80}, {100, 80, 0, 80}, {0, 80, 0, 0}, {0, 0, 100, 80}, {0, 80, 100, 0}});
}

struct ListJob {
  QTemporaryDir dir;
  QString pdf = dir.filePath(QStringLiteral("list.pdf"));
  std::unique_ptr<QPrinter> printer = PdfPrinter(pdf);
  std::vector<ListedDrawing> files;
  RecordingMessageBoxes messages;
  StoredProgress progress;
  bool PrintContinue = true;
  std::vector<std::pair<int, QString>> statusCells;
  PrintHooks hooks() {
    PrintHooks h;
    h.messages = &messages;
    h.progress = &progress;
    h.PrintContinue = &PrintContinue;
    h.setStatusCell = [this](int file, const QString& text) { statusCells.emplace_back(file, text); };
    return h;
  }
  void add(const QString& name, const std::string& bytes) {
    files.push_back({name, WriteBytes(dir.filePath(name), bytes)});
  }
};

}  // namespace

TEST(PrintLayout, DialogDivisionAndPageTotals) {
  struct Case {
    int across;
    bool portrait;
    int files;
    int down;
    int pages;
  };
  const Case cases[] = {
      {2, true, 10, 4, 2},   {2, false, 10, 2, 3}, {16, true, 10, 32, 1}, {2, true, 8, 4, 1},
      {2, true, 9, 4, 2},    {1, true, 0, 2, 0},   {16, false, 600, 16, 3},
  };
  for (const Case& c : cases) {
    const int down = CellsDown(c.across, c.portrait);
    EXPECT_EQ(down, c.down) << c.across << (c.portrait ? " portrait" : " landscape");
    EXPECT_EQ(ListPageCount(c.files, c.across, down), c.pages) << c.files << " files";
  }
}

TEST(PrintLayout, ProgressStepsOfTheListPrint) {
  struct Case {
    int files;
    int step;
    int maximum;
  };
  for (const Case& c : {Case{120, 2, 51}, Case{30, 1, 31}, Case{50, 1, 51}, Case{0, 1, 1}}) {
    const ListPrintProgress progress = ListPrintProgressFor(c.files);
    EXPECT_EQ(progress.step, c.step) << c.files;
    EXPECT_EQ(progress.maximum, c.maximum) << c.files;
  }
}

TEST(PrintLayout, GeometryTruncatesMillimetresToPixels) {
  PrinterFigures figures;  // A4 at 600 dpi with a 4.2 mm unprintable edge
  figures.horizontalResolution = 4760;
  figures.verticalResolution = 6816;
  figures.horizontalSizeMm = 4760 / (600 / 25.4);
  figures.verticalSizeMm = 6816 / (600 / 25.4);
  figures.offsetX = 100;
  figures.offsetY = 100;
  figures.paperWidth = 4960;
  figures.paperHeight = 7016;
  const PageGeometry g = ComputePageGeometry(figures);
  EXPECT_NEAR(g.mmX, 23.622, 1e-3);
  EXPECT_EQ(g.left0, 472 - 100);  // Trunc(20 mm) less the offset
  EXPECT_EQ(g.top0, 472 - 100);
  EXPECT_EQ(g.areaW, 4960 - 708);
  EXPECT_EQ(g.areaH, 7016 - 708);
  EXPECT_EQ(g.titleH, 118);
  EXPECT_EQ(g.fontH, 70);
  // A device that reports no size divides by nothing.
  EXPECT_EQ(ComputePageGeometry(PrinterFigures{}).mmX, 1);
}

TEST(PrintLayout, NamesWiderThanTheirRoomAreCut) {
  RecordingCanvas canvas(10);  // ten pixels a character
  EXPECT_EQ(ShortenedName(canvas, QStringLiteral("plan.dxf"), 80), QStringLiteral("plan.dxf"));
  EXPECT_EQ(ShortenedName(canvas, QStringLiteral("a_very_long_name.dxf"), 80), QStringLiteral("a_very_l.."));
  EXPECT_EQ(ShortenedName(canvas, QStringLiteral("name.dxf"), -5), QStringLiteral(".."));
  RecordingCanvas hairline(0);  // characters narrower than a pixel
  EXPECT_EQ(ShortenedName(hairline, QStringLiteral("name.dxf"), 3), QStringLiteral("name.dxf"));
}

TEST(PrintLayout, DetailTitleNamesTheScale) {
  DetailPrint print;
  print.title = QStringLiteral("plan.dxf");
  EXPECT_EQ(DetailPrintTitle(print), QStringLiteral("plan.dxf"));
  print.scale = 50;
  EXPECT_EQ(DetailPrintTitle(print), QStringLiteral("plan.dxf  S=1:50"));
}

// $INSUNITS over its whole table; a unitless drawing counts as millimetres,
// and a code outside the table has no length at all.
TEST(PrintLayout, MillimetresOfEveryDrawingUnit) {
  struct Case {
    int insUnits;
    std::optional<double> mm;
  };
  const Case cases[] = {
      {0, 1},        {1, 25.4},        {2, 304.8},       {3, 1609344},    {4, 1},
      {5, 10},       {6, 1000},        {7, 1e6},         {8, 25.4e-6},    {9, 0.0254},
      {10, 914.4},   {11, 1e-7},       {12, 1e-6},       {13, 1e-3},      {14, 100},
      {15, 1e4},     {16, 1e5},        {17, 1e12},       {18, 1.495978707e14}, {19, 9.4607304725808e18},
      {20, 3.0856775814913673e19},     {21, 304.8006096},  {22, 25.4000508}, {23, 914.4018288},
      {24, 1609347.2186944}, {-3, std::nullopt}, {25, std::nullopt}, {99, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> mm = MillimetresPerUnit(c.insUnits);
    ASSERT_EQ(mm.has_value(), c.mm.has_value()) << c.insUnits;
    if (c.mm) {
      EXPECT_NEAR(*mm / *c.mm, 1.0, 1e-9) << c.insUnits;
    }
  }
}

// Ten drawings at 2 × 4: two pages counted "1 / 2" and "2 / 2"; page 2 holds
// drawings 9 and 10 and six empty outlined cells.
TEST(ListPrint, TenDrawingsFillTwoPages) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  ListJob job;
  for (int i = 1; i <= 10; ++i) job.add(QStringLiteral("drawing%1.dxf").arg(i, 2, 10, QLatin1Char('0')), FrameDrawing());
  ASSERT_EQ(PrintAll(*job.printer, job.files, 2, 4, 1, {}, job.hooks()), PrintOutcome::Printed);
  ASSERT_EQ(PdfPageCount(job.pdf), 2);
  const QStringList texts = PdfPageTexts(job.pdf);
  ASSERT_EQ(texts.size(), 2);
  // pdftotext may close up the narrow spaces of the counter.
  EXPECT_TRUE(texts[0].simplified().remove(QLatin1Char(' ')).contains(QStringLiteral("1/2")));
  EXPECT_TRUE(texts[0].contains(QStringLiteral("drawing08.dxf")));
  EXPECT_TRUE(texts[1].simplified().remove(QLatin1Char(' ')).contains(QStringLiteral("2/2")));
  EXPECT_TRUE(texts[1].contains(QStringLiteral("drawing10.dxf")));
  EXPECT_FALSE(texts[1].contains(QStringLiteral("drawing08.dxf")));

  const PagePixels page(*job.printer, 100);
  const QImage first = PdfPageImage(job.pdf, 1, 100);
  const QImage second = PdfPageImage(job.pdf, 2, 100);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 2; ++c) {
      const CellBox cell = CellOf(page, 2, 4, r, c);
      EXPECT_GT(DarkPixels(first, Inset(cell.drawingArea, page.mm(2))), 50) << "page 1 cell " << r << "," << c;
      EXPECT_GT(TopEdgeInk(second, cell.outline), cell.outline.width() / 2) << "page 2 outline " << r << "," << c;
      if (r == 3) {
        EXPECT_GT(BottomEdgeInk(second, cell.outline), cell.outline.width() / 2) << "page 2 bottom " << c;
      }
      const int ink = DarkPixels(second, Inset(cell.drawingArea, page.mm(1)));
      if (r == 0) {
        EXPECT_GT(ink, 50) << "drawing " << 9 + c;
      } else {
        EXPECT_EQ(ink, 0) << "empty cell " << r << "," << c;
      }
    }
  }
  // Every cell moves the bar (ten files: a step each), plus one at the end.
  EXPECT_EQ(job.progress.maximum(), 11);
  EXPECT_EQ(job.progress.position(), 1 + 16 + 1);
  EXPECT_TRUE(job.messages.shown().empty());
}

TEST(ListPrint, AnEmptyListGivesAnEmptyDocument) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  ListJob job;
  ASSERT_EQ(PrintAll(*job.printer, job.files, 2, 4, 1, {}, job.hooks()), PrintOutcome::Printed);
  // A PDF has at least one page; it stays blank.
  EXPECT_EQ(PdfPageCount(job.pdf), 1);
  EXPECT_TRUE(PdfPageTexts(job.pdf).join(QString()).trimmed().isEmpty());
  const QImage blank = PdfPageImage(job.pdf, 1, 50);
  EXPECT_EQ(DarkPixels(blank, blank.rect()), 0);
}

// A DWG without a converter, a file gone since the listing and a long name:
// each keeps its outline and title; only the readable drawings are drawn.
TEST(ListPrint, UnreadableDrawingsLeaveOnlyTheirCellEmpty) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  ListJob job;
  job.add(QStringLiteral("before.dxf"), FrameDrawing());
  job.add(QStringLiteral("model.dwg"), std::string("AC1015") + std::string(200, '\0'));
  job.add(QStringLiteral("after.dxf"), FrameDrawing());
  job.files.push_back({QStringLiteral("gone.dxf"), job.dir.filePath(QStringLiteral("gone.dxf"))});
  const QString longName = QStringLiteral("a_drawing_name_far_too_long_for_the_title_band_of_its_cell.dxf");
  job.add(longName, FrameDrawing());
  ASSERT_EQ(PrintAll(*job.printer, job.files, 4, 8, 0, {}, job.hooks()), PrintOutcome::Printed);
  ASSERT_EQ(PdfPageCount(job.pdf), 1);
  const QString text = PdfPageTexts(job.pdf).value(0);
  for (const char* name : {"before.dxf", "model.dwg", "after.dxf", "gone.dxf"}) {
    EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
  }
  EXPECT_FALSE(text.contains(longName));
  EXPECT_TRUE(text.contains(QStringLiteral("a_drawing_name")));
  EXPECT_TRUE(text.contains(QStringLiteral("..")));

  const PagePixels page(*job.printer, 100);
  const QImage image = PdfPageImage(job.pdf, 1, 100);
  const bool drawn[] = {true, false, true, false, true};
  for (int c = 0; c < 4; ++c) {
    const CellBox cell = CellOf(page, 4, 8, c / 4, c % 4);
    EXPECT_EQ(DarkPixels(image, Inset(cell.drawingArea, page.mm(1))) > 0, drawn[c]) << "cell " << c;
  }
  EXPECT_GT(DarkPixels(image, Inset(CellOf(page, 4, 8, 1, 0).drawingArea, page.mm(1))), 0) << "the long name's drawing";
  // Only the drawings read report to the file list.
  std::vector<int> reported;
  for (const auto& [file, text] : job.statusCells) reported.push_back(file);
  EXPECT_EQ(reported, (std::vector<int>{0, 2, 4}));
}

// With a converter a DWG is drawn from its conversion in Korvale's own
// folder, which the next print reuses.
TEST(ListPrint, ADwgIsDrawnThroughTheConverter) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  ListJob job;
  job.add(QStringLiteral("model.dwg"), std::string("AC1015") + std::string(200, '\0'));
  DrawingConverter converter;
  converter.exePath = QStringLiteral(KORVALE_STANDIN_CONVERTER);
  converter.conversionFolder = job.dir.filePath(QStringLiteral("converted"));
  QStringList statuses;
  PrintHooks hooks = job.hooks();
  hooks.status = [&statuses](const QString& text) { statuses << text; };
  ASSERT_EQ(PrintAll(*job.printer, job.files, 2, 4, 1, converter, hooks), PrintOutcome::Printed);
  EXPECT_EQ(statuses.value(0), QStringLiteral("DWG->DXF変換中 ... "));
  EXPECT_TRUE(statuses.last().isEmpty());
  const QString converted = ConvertedDxfPath(ConversionFolderFor(converter.conversionFolder, job.files[0].readPath),
                                             job.files[0].readPath);
  EXPECT_TRUE(QFileInfo::exists(converted));
  // The converted drawing's text is printed in its cell.
  EXPECT_TRUE(PdfPageTexts(job.pdf).value(0).contains(QStringLiteral("converted AC1015")));

  // The conversion is reused: the converter does not run again.
  WriteBytes(converted, FrameDrawing());
  ASSERT_EQ(PrintAll(*job.printer, job.files, 2, 4, 1, converter, hooks), PrintOutcome::Printed);
  EXPECT_FALSE(PdfPageTexts(job.pdf).value(0).contains(QStringLiteral("converted")));
  const PagePixels page(*job.printer, 100);
  EXPECT_GT(DarkPixels(PdfPageImage(job.pdf, 1, 100), Inset(CellOf(page, 2, 4, 0, 0).drawingArea, page.mm(2))), 50);
  EXPECT_TRUE(job.messages.shown().empty());
}

// "中止" after the third cell: the page in progress ends and no other starts.
TEST(ListPrint, StopEndsTheDocumentAfterTheCurrentCell) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  ListJob job;
  for (int i = 0; i < 12; ++i) job.add(QStringLiteral("d%1.dxf").arg(i), FrameDrawing());
  int cells = 0;
  PrintHooks hooks = job.hooks();
  hooks.pump = [&] {
    if (++cells == 3) job.PrintContinue = false;
  };
  ASSERT_EQ(PrintAll(*job.printer, job.files, 2, 4, 1, {}, hooks), PrintOutcome::Stopped);
  EXPECT_EQ(cells, 3);
  ASSERT_EQ(PdfPageCount(job.pdf), 1);
  const PagePixels page(*job.printer, 100);
  const QImage image = PdfPageImage(job.pdf, 1, 100);
  EXPECT_GT(DarkPixels(image, Inset(CellOf(page, 2, 4, 1, 0).drawingArea, page.mm(2))), 0);
  EXPECT_EQ(DarkPixels(image, Inset(CellOf(page, 2, 4, 1, 1).drawingArea, page.mm(1))), 0)
      << "the fourth cell was never begun";
  EXPECT_EQ(BottomEdgeInk(image, CellOf(page, 2, 4, 3, 0).outline), 0);
}

namespace {

// A line with a long, tall text at its end: the extents hold the line only,
// so the text reaches far past the cell it is fitted to.
std::string TextPastItsExtents() {
  std::string text = LineDxf({{0, 0, 10, 0}, {0, 0, 0, 2}});
  const std::string entity = "0\nTEXT\n8\n0\n62\n7\n10\n10\n20\n0\n40\n8\n1\nWWWWWWWWWWWWWWWWWWWW\n";
  return text.insert(text.find("0\nENDSEC\n0\nEOF"), entity);
}

// Ink of the page where the first cell's drawing has no business: the other
// cells' insides, the margin above the grid (left of the page counter) and
// the margins right of and below it.
int InkAwayFromTheFirstCell(const QImage& image, const PagePixels& page, int retu, int gyou) {
  int ink = 0;
  for (int r = 0; r < gyou; ++r) {
    for (int c = 0; c < retu; ++c) {
      if (r + c > 0) ink += DarkPixels(image, Inset(CellOf(page, retu, gyou, r, c).outline, 3));
    }
  }
  const QRect grid(page.atMm(20, 20), page.atMm(page.paperMm.width() - 10, page.paperMm.height() - 10));
  const QPoint counter = page.atMm(20, 16);
  ink += DarkPixels(image, QRect(0, 0, grid.right() - page.mm(20), counter.y() - 2));
  ink += DarkPixels(image, QRect(grid.right() + 3, 0, image.width(), image.height()));
  ink += DarkPixels(image, QRect(0, grid.bottom() + 3, image.width(), image.height()));
  return ink;
}

}  // namespace

// Each drawing stays inside its cell: a text past the drawing's extents is
// cut at the cell's edges, and a cell no taller than its title band (60 rows
// on A4) shows no picture rather than one turned upside down below it.
TEST(ListPrint, EachDrawingStaysInsideItsCell) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  struct Case {
    const char* what;
    std::string drawing;
    int gyou;
    bool drawn;
  };
  const Case cases[] = {
      {"text past the extents", TextPastItsExtents(), 4, true},
      {"cell lower than its title", FrameDrawing(), 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListJob job;
    job.add(QStringLiteral("a.dxf"), c.drawing);
    ASSERT_EQ(PrintAll(*job.printer, job.files, 2, c.gyou, 1, {}, job.hooks()), PrintOutcome::Printed);
    const PagePixels page(*job.printer, 150);
    const QImage image = PdfPageImage(job.pdf, 1, 150);
    EXPECT_EQ(InkAwayFromTheFirstCell(image, page, 2, c.gyou), 0);
    const CellBox first = CellOf(page, 2, c.gyou, 0, 0);
    if (c.drawn) {
      EXPECT_GT(DarkPixels(image, Inset(first.drawingArea, 3)), 500);
    }
  }
}

// A printer that cannot begin a document: a clear message, no file, no
// crash; and the printer stays usable, so a good file set afterwards prints.
TEST(Printing, APrinterThatFailsToStartIsReportedAndStaysUsable) {
  for (const char* fileName : {"missing-folder/out.pdf", ""}) {
    SCOPED_TRACE(fileName);
    QTemporaryDir dir;
    const QString pdf = *fileName != 0 ? dir.filePath(QString::fromLatin1(fileName)) : QString();
    const auto printer = PdfPrinter(pdf);
    PreparedDrawing drawing;
    RecordingMessageBoxes messages;
    PrintHooks hooks;
    hooks.messages = &messages;
    const std::vector<ListedDrawing> files{
        {QStringLiteral("a.dxf"), QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf")}};
    EXPECT_EQ(PrintAll(*printer, files, 2, 4, 1, {}, hooks), PrintOutcome::NotStarted);
    EXPECT_EQ(PrintZoom(*printer, drawing.model, drawing.view, DetailPrint{}, hooks), PrintOutcome::NotStarted);
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const ShownMessage& shown : messages.shown()) {
      EXPECT_EQ(shown.text, PrinterNotStartedText());
      EXPECT_EQ(shown.caption, QStringLiteral("エラー"));
    }
    if (!pdf.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(pdf));
    }

    const QString good = dir.filePath(QStringLiteral("good.pdf"));
    printer->setOutputFileName(good);
    EXPECT_EQ(printer->outputFileName(), good);
    EXPECT_EQ(PrintAll(*printer, files, 2, 4, 1, {}, hooks), PrintOutcome::Printed);
    EXPECT_TRUE(QFileInfo::exists(good));
  }
}

namespace {

struct DetailJob {
  QTemporaryDir dir;
  QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
  std::unique_ptr<QPrinter> printer = PdfPrinter(pdf);
  RecordingMessageBoxes messages;
  PreparedDrawing drawing;
  explicit DetailJob(const QString& source) { drawing = PrepareDrawingFile(source, messages); }
  PrintOutcome print(const DetailPrint& print) {
    PrintHooks hooks;
    hooks.messages = &messages;
    return PrintZoom(*printer, drawing.model, drawing.view, print, hooks);
  }
};

// Ink outside the frame, or in its title band right of the title.
int InkOutsideTheFrame(const QImage& image, const PagePixels& page) {
  const PageGeometry& g = page.g;
  const QRect frame = page.box(g.left0, g.top0, g.left0 + g.areaW, g.top0 + g.areaH).adjusted(-2, -2, 2, 2);
  int ink = DarkPixels(image, image.rect()) - DarkPixels(image, frame);
  const QRect band = page.box(g.left0 + g.areaW / 2, g.top0, g.left0 + g.areaW, g.top0 + g.titleH);
  return ink + DarkPixels(image, band.adjusted(0, 3, -3, -3));
}

}  // namespace

TEST(DetailPrint, WholeAndCurrentViewStayInsideTheFrame) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  for (const int hanisw : {0, 1}) {
    DetailJob job(QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf"));
    // The screen shows the middle of the drawing: most of it lies outside.
    job.drawing.view.FitWidth /= 3;
    job.drawing.view.FitHeight /= 3;
    DetailPrint print;
    print.hanisw = hanisw;
    print.title = QStringLiteral("r12_plan_cp932.dxf");
    ASSERT_EQ(job.print(print), PrintOutcome::Printed);
    ASSERT_EQ(PdfPageCount(job.pdf), 1);
    EXPECT_TRUE(PdfPageTexts(job.pdf).value(0).contains(print.title));
    const PagePixels page(*job.printer, 100);
    const QImage image = PdfPageImage(job.pdf, 1, 100);
    EXPECT_EQ(InkOutsideTheFrame(image, page), 0) << "range " << hanisw;
    const PageGeometry& g = page.g;
    const QRect inside = page.box(g.left0, g.top0 + g.titleH, g.left0 + g.areaW, g.top0 + g.areaH);
    EXPECT_GT(DarkPixels(image, Inset(inside, 4)), 500) << "range " << hanisw;
  }
}

namespace {

// Length in millimetres of the longest unbroken dark horizontal run near the
// frame's centre line, measured at 1200 dpi.
double PrintedLineLength(const QString& pdf, const QPrinter& printer) {
  constexpr int kDpi = 1200;
  const PagePixels page(printer, kDpi);
  const PageGeometry& g = page.g;
  const QPoint centre = page.at(g.left0 + g.areaW / 2, g.top0 + g.areaH / 2 + g.titleH / 2);
  const QRect band(0, centre.y() - 20, page.at(g.pageW, 0).x(), 41);
  const QImage image = PdfPageImage(pdf, 1, kDpi, band);
  int longest = 0;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = line[x] < 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest * 25.4 / kDpi;
}

}  // namespace

// To scale: a 155 mm line at 1:1 is 155 mm on paper, at 1:2 77.5 mm; a
// drawing in metres at 1:100 prints 10 mm a metre, one in feet 3.048 mm a
// foot, and so on for yards, decimetres, microns and kilometres.
TEST(DetailPrint, ToScaleMeasuresOnPaper) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  struct Case {
    std::string drawing;
    int scale;
    double millimetres;
  };
  const Case cases[] = {
      {LineDxf({{1000, 500, 1155, 500}, {1000, 450, 1000, 550}}), 1, 155},
      {LineDxf({{1000, 500, 1155, 500}, {1000, 450, 1000, 550}}, 4), 2, 77.5},
      {LineDxf({{0, 0, 15, 0}, {0, -1, 0, 1}}, 6), 100, 150},
      {LineDxf({{0, 0, 6, 0}, {0, -1, 0, 1}}, 1), 1, 152.4},
      {LineDxf({{0, 0, 15, 0}, {0, -1, 0, 1}}, 5), 1, 150},
      {LineDxf({{0, 0, 150, 0}, {0, -1, 0, 1}}, 0), 1, 150},
      {LineDxf({{0, 0, 50, 0}, {0, -1, 0, 1}}, 2), 100, 152.4},
      {LineDxf({{0, 0, 15, 0}, {0, -1, 0, 1}}, 10), 100, 137.16},
      {LineDxf({{0, 0, 1.5, 0}, {0, -0.1, 0, 0.1}}, 14), 1, 150},
      {LineDxf({{0, 0, 150000, 0}, {0, -1000, 0, 1000}}, 13), 1, 150},
      {LineDxf({{0, 0, 0.075, 0}, {0, -0.001, 0, 0.001}}, 7), 500, 150},
  };
  for (const Case& c : cases) {
    QTemporaryDir source;
    DetailJob job(WriteBytes(source.filePath(QStringLiteral("line.dxf")), c.drawing));
    DetailPrint print;
    print.scale = c.scale;
    print.title = QStringLiteral("line.dxf");
    ASSERT_EQ(job.print(print), PrintOutcome::Printed);
    EXPECT_NEAR(PrintedLineLength(job.pdf, *job.printer), c.millimetres, 0.2) << "1:" << c.scale;
    // pdftotext gives the two spaces before the scale as one.
    EXPECT_TRUE(PdfPageTexts(job.pdf).value(0).simplified().contains(QStringLiteral("line.dxf S=1:%1").arg(c.scale)));
  }
}

// At a scale the drawing is centred on the range's centre and cut at the frame.
TEST(DetailPrint, ToScaleIsCentredAndClippedToTheFrame) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  QTemporaryDir source;
  // 2 m wide at 1:1: far wider than A4.
  DetailJob job(WriteBytes(source.filePath(QStringLiteral("wide.dxf")),
                           LineDxf({{-1000, 0, 1000, 0}, {-1000, -1000, 1000, 1000}, {0, -5, 0, 5}})));
  DetailPrint print;
  print.scale = 1;
  print.title = QStringLiteral("wide.dxf");
  ASSERT_EQ(job.print(print), PrintOutcome::Printed);
  const PagePixels page(*job.printer, 100);
  const QImage image = PdfPageImage(job.pdf, 1, 100);
  EXPECT_EQ(InkOutsideTheFrame(image, page), 0);
  // The short upright line at the origin stands at the frame's centre.
  const PageGeometry& g = page.g;
  const QPoint centre = page.at(g.left0 + g.areaW / 2, g.top0 + g.areaH / 2 + g.titleH / 2);
  EXPECT_GT(DarkPixels(image, QRect(centre.x() - 1, centre.y() - page.mm(4), 3, page.mm(3))), 3);
}

// A drawing whose $INSUNITS code Korvale does not know is not printed to a
// scale it cannot stand for: the user is told and no document is begun.
// Fitted to the paper it still prints.
TEST(DetailPrint, UnknownUnitsRefuseTheScale) {
  QTemporaryDir source;
  DetailJob job(WriteBytes(source.filePath(QStringLiteral("odd.dxf")), LineDxf({{0, 0, 15, 0}}, 99)));
  DetailPrint print;
  print.scale = 100;
  print.title = QStringLiteral("odd.dxf");
  EXPECT_EQ(job.print(print), PrintOutcome::UnknownUnits);
  ASSERT_EQ(job.messages.shown().size(), 1u);
  EXPECT_EQ(job.messages.shown()[0].text, UnknownUnitsText(99));
  EXPECT_FALSE(QFileInfo::exists(job.pdf));
  print.scale = 0;
  EXPECT_EQ(job.print(print), PrintOutcome::Printed);
  EXPECT_TRUE(QFileInfo::exists(job.pdf));
}
