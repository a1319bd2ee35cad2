#include "output/printing.h"

#include "model/open_drawing.h"
#include "platform/qt_canvas.h"
#include "platform/silent_abort.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"

#include <QPrinter>
#include <algorithm>
#include <exception>
#include <optional>

namespace {

constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;
// The share of a cell or frame a fitted drawing fills.
constexpr double kPrintZoom = 0.98;

// The job's stop flag, or one nobody clears.
class StopFlag {
public:
  explicit StopFlag(bool* shared) : flag_(shared != nullptr ? shared : &own_) { *flag_ = true; }
  bool stopped() const { return !*flag_; }

private:
  bool own_ = true;
  bool* flag_;
};

void Status(const PrintHooks& hooks, const QString& text) {
  if (hooks.status) hooks.status(text);
}

void Pump(const PrintHooks& hooks) {
  if (hooks.pump) hooks.pump();
}

void Advance(ProgressIndicator* progress) {
  if (progress != nullptr) progress->setPosition(progress->position() + 1);
}

void TellNotStarted(const PrintHooks& hooks) {
  if (hooks.messages == nullptr) return;
  hooks.messages->show(PrinterNotStartedText(), QStringLiteral("エラー"), MessageIcon::Error, MessageButtons::Ok);
}

// Begins the document on the printer; false (and the user told) when it
// will not start. A PDF printer without a file is not even tried: QPrinter
// would stay "active" after the failure and refuse every file set later.
bool StartDocument(QPrinter& printer, std::optional<QtPainterCanvas>& canvas, const PrintHooks& hooks) {
  if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
    canvas.emplace(printer);
    if (canvas->painter().isActive()) return true;
    canvas.reset();
  }
  TellNotStarted(hooks);
  return false;
}

void SelectTextFont(Canvas& canvas, const PageGeometry& g) {
  CanvasFont font;
  font.cellHeight = g.fontH;
  font.face = canvas.fontFace();
  canvas.selectFont(font);
  canvas.setFontColor(kBlack);
  // Texts go on white paper; no box behind them covers a neighbouring line.
  canvas.setBrushStyle(BrushStyle::Clear);
}

void Outline(Canvas& canvas, int left, int top, int right, int bottom) {
  SetPen(canvas, 1, kBlack, TPenStyle::Solid);
  canvas.moveTo({left, top});
  canvas.lineTo({right, top});
  canvas.lineTo({right, bottom});
  canvas.lineTo({left, bottom});
  canvas.lineTo({left, top});
}

// Reads and prepares one cell's drawing; false when there is none to draw.
bool ReadCellDrawing(const ListedDrawing& file, int index, const DrawingConverter& converter, DrawingModel& model,
                     WorldBox& extents, const PrintHooks& hooks) {
  if (file.readPath.isEmpty()) return false;
  RecordingMessageBoxes quiet;
  MessageBoxes& messages = hooks.messages ? *hooks.messages : quiet;
  OpenDrawingOptions opening;
  opening.converter = converter;
  opening.progress = hooks.readerProgress;
  opening.status = hooks.status;
  const OpenedDrawing opened = OpenDrawing(model, file.readPath, DrawingUse::Printing, messages, opening, file.name);
  if (!opened.isRead()) return false;
  if (hooks.setStatusCell) hooks.setStatusCell(index, opened.read.statusText());
  extents = PrepareModel(model);
  return true;
}

}  // namespace

QString PrinterNotStartedText() { return QStringLiteral("プリンターで印刷を開始できませんでした．"); }

QString UnknownUnitsText(int insUnits) {
  return QStringLiteral("図面の単位 ($INSUNITS = %1) が分からないため，縮尺を指定して印刷できません．").arg(insUnits);
}

PrintOutcome PrintAll(QPrinter& printer, const std::vector<ListedDrawing>& files, int retu, int gyou, int cosw,
                      const DrawingConverter& converter, const PrintHooks& hooks) {
  const StopFlag flag(hooks.PrintContinue);
  retu = std::max(1, retu);
  gyou = std::max(1, gyou);
  const PageGeometry g = ComputePageGeometry(FiguresOf(printer));
  const qint64 cellW = g.areaW / retu;
  const qint64 cellH = g.areaH / gyou;
  const int n = static_cast<int>(files.size());
  const int pages = ListPageCount(n, retu, gyou);
  const ListPrintProgress steps = ListPrintProgressFor(n);

  std::optional<QtPainterCanvas> started;
  if (!StartDocument(printer, started, hooks)) return PrintOutcome::NotStarted;
  QtPainterCanvas& canvas = *started;
  if (hooks.progress != nullptr) {
    hooks.progress->setMaximum(steps.maximum);
    hooks.progress->setPosition(1);
  }
  DrawingModel model;
  bool stopped = false;
  for (int p = 0; p < pages && !stopped; ++p) {
    SelectTextFont(canvas, g);
    const QString counter = QString::number(p + 1) + QStringLiteral(" / ") + QString::number(pages);
    const int right = g.left0 + static_cast<int>(retu * cellW);
    canvas.textOut({right - canvas.textWidth(counter), g.top0 - static_cast<int>(4 * g.mmY)}, counter);
    for (int r = 0; r < gyou && !stopped; ++r) {
      for (int c = 0; c < retu && !stopped; ++c) {
        const int k = retu * gyou * p + retu * r + c + 1;
        if (k % steps.step == 0) Advance(hooks.progress);
        const int cx = static_cast<int>((c + 0.5) * static_cast<double>(cellW)) + g.left0;
        const int cy = static_cast<int>((r + 0.5) * static_cast<double>(cellH)) + g.top0;
        const int halfW = static_cast<int>(cellW / 2);
        const int halfH = static_cast<int>(cellH / 2);
        const QString name = k <= n ? files[size_t(k - 1)].name : QString();
        // A cell no taller than its title band has no room for a picture:
        // drawn into a negative height it would come out upside down.
        const QRect drawingArea(QPoint(cx - halfW, cy - halfH + g.titleH), QPoint(cx + halfW, cy + halfH));
        if (!name.isEmpty() && cellH > g.titleH && cellW > 0) {
          try {
            WorldBox extents;
            if (ReadCellDrawing(files[size_t(k - 1)], k - 1, converter, model, extents, hooks)) {
              const TAcadPoint centre{(extents.min.x + extents.max.x) / 2, (extents.min.y + extents.max.y) / 2, 0};
              // Texts reach past the extents: keep them out of the
              // neighbouring cells, the title and the margins.
              canvas.painter().setClipRect(drawingArea);
              DrawDxf(model, canvas,
                      DrawRequest{.centre = centre,
                                  .background = kWhite,
                                  .fitWidth = static_cast<double>(extents.max.x - extents.min.x),
                                  .fitHeight = static_cast<double>(extents.max.y - extents.min.y),
                                  .origin = QPoint(cx, cy + g.titleH / 2),
                                  .pixWidth = static_cast<int>(cellW),
                                  .pixHeight = static_cast<int>(cellH - g.titleH),
                                  .zoom = kPrintZoom,
                                  .colourMode = cosw});
            }
          } catch (const std::exception&) {
            // A drawing too large to prepare leaves its cell empty; the job goes on.
            if (hooks.setStatusCell) hooks.setStatusCell(k - 1, QStringLiteral("error"));
          } catch (const SilentAbort&) {
          }
          canvas.painter().setClipping(false);
          ClearDrawingModel(model);
        }
        Outline(canvas, cx - halfW, cy - halfH, cx + halfW, cy + halfH);
        if (!name.isEmpty()) {
          // In a cell lower than its title band the band's line would fall
          // into the cell below, and the name is cut at the cell's edge.
          if (cellH > g.titleH) {
            canvas.moveTo({cx - halfW, cy - halfH + g.titleH});
            canvas.lineTo({cx + halfW, cy - halfH + g.titleH});
          }
          SelectTextFont(canvas, g);
          const int room = static_cast<int>(cellW) - static_cast<int>(5 * g.mmX);
          canvas.painter().setClipRect(QRect(QPoint(cx - halfW, cy - halfH), QPoint(cx + halfW, cy + halfH)));
          canvas.textOut({cx - halfW + static_cast<int>(2.5 * g.mmX), cy - halfH + static_cast<int>(1 * g.mmY)},
                         ShortenedName(canvas, name, room));
          canvas.painter().setClipping(false);
        }
        canvas.flush();
        Pump(hooks);
        stopped = flag.stopped();
      }
    }
    if (!stopped && p < pages - 1) {
      canvas.flush();
      printer.newPage();
    }
  }
  canvas.flush();
  canvas.painter().end();
  Status(hooks, QString());
  Advance(hooks.progress);
  return stopped ? PrintOutcome::Stopped : PrintOutcome::Printed;
}

QString DetailPrintTitle(const DetailPrint& print) {
  if (print.scale <= 0) return print.title;
  return print.title + QStringLiteral("  S=1:") + QString::number(print.scale);
}

PrintOutcome PrintZoom(QPrinter& printer, DrawingModel& model, const ViewState& view, const DetailPrint& print,
                       const PrintHooks& hooks) {
  TAcadPoint centre = view.ViewCenter;
  double fitWidth = view.FitWidth;
  double fitHeight = view.FitHeight;
  if (print.hanisw == 0) {
    centre = TAcadPoint{(view.ExtMin.x + view.ExtMax.x) / 2, (view.ExtMin.y + view.ExtMax.y) / 2, 0};
    fitWidth = static_cast<double>(view.ExtMax.x - view.ExtMin.x);
    fitHeight = static_cast<double>(view.ExtMax.y - view.ExtMin.y);
  }
  // A scale in units the drawing does not name would print a false one.
  const std::optional<double> millimetresPerUnit = MillimetresPerUnit(model.InsUnits);
  if (print.scale > 0 && !millimetresPerUnit) {
    if (hooks.messages != nullptr) {
      hooks.messages->show(UnknownUnitsText(model.InsUnits), QStringLiteral("エラー"), MessageIcon::Error,
                           MessageButtons::Ok);
    }
    return PrintOutcome::UnknownUnits;
  }
  const StopFlag flag(hooks.PrintContinue);
  const PageGeometry g = ComputePageGeometry(FiguresOf(printer));
  const int cx = g.areaW / 2 + g.left0;
  const int cy = g.areaH / 2 + g.top0;
  const int pixWidth = g.areaW;
  const int pixHeight = g.areaH - g.titleH;

  std::optional<QtPainterCanvas> started;
  if (!StartDocument(printer, started, hooks)) return PrintOutcome::NotStarted;
  QtPainterCanvas& canvas = *started;
  if (print.scale > 0) {
    // Drawing units per device pixel: one unit is so many millimetres in
    // the world and that over the scale on paper. The fitted size is the
    // frame's own, so the rectangle fills it exactly (zoom 1).
    const double unitsPerPixel = print.scale / (*millimetresPerUnit * g.mmX);
    DrawDxf(model, canvas,
            DrawRequest{.centre = centre,
                        .background = kWhite,
                        .fitWidth = pixWidth * unitsPerPixel,
                        .fitHeight = pixHeight * unitsPerPixel,
                        .origin = QPoint(cx, cy + g.titleH / 2),
                        .pixWidth = pixWidth,
                        .pixHeight = pixHeight,
                        .zoom = 1.0,
                        .colourMode = print.cosw,
                        .culling = Culling::CullToWindow});
  } else {
    DrawDxf(model, canvas,
            DrawRequest{.centre = centre,
                        .background = kWhite,
                        .fitWidth = fitWidth,
                        .fitHeight = fitHeight,
                        .origin = QPoint(cx, cy + g.titleH / 2),
                        .pixWidth = pixWidth,
                        .pixHeight = pixHeight,
                        .zoom = kPrintZoom,
                        .colourMode = print.cosw});
  }

  // White over whatever the drawing put outside the frame or in its title band.
  canvas.setBrushStyle(BrushStyle::Solid);
  canvas.setBrushColor(kWhite);
  canvas.setPenMode(PenMode::Copy);
  SetPen(canvas, 1, kWhite, TPenStyle::Solid);
  const int top = cy - g.areaH / 2;
  // Rectangles as left, top, right, bottom, the right and bottom edges left
  // out. They reach the paper's edges: a PDF shows what is painted in the
  // margins the printer reports, where a real printer prints nothing.
  const auto mask = [&canvas](int l, int t, int r, int b) { canvas.rectangle(QRect(QPoint(l, t), QPoint(r, b))); };
  const int paperLeft = -g.offX;
  const int paperTop = -g.offY;
  mask(paperLeft, paperTop, g.pageW, top + g.titleH);
  mask(paperLeft, paperTop, g.left0, g.pageH);
  mask(g.left0 + g.areaW, paperTop, g.pageW, g.pageH);
  mask(g.left0, g.top0 + g.areaH, g.pageW, g.pageH);

  const int left = cx - g.areaW / 2;
  Outline(canvas, left, top, left + g.areaW, top + g.areaH);
  canvas.moveTo({left, top + g.titleH});
  canvas.lineTo({left + g.areaW, top + g.titleH});
  SelectTextFont(canvas, g);
  canvas.textOut({left + static_cast<int>(2.5 * g.mmX), top + static_cast<int>(1 * g.mmY)}, DetailPrintTitle(print));
  canvas.flush();

  Pump(hooks);
  // The one page is complete by now: a stop asked for meanwhile ends the
  // document all the same rather than leaving it open.
  const bool stopped = flag.stopped();
  canvas.painter().end();
  return stopped ? PrintOutcome::Stopped : PrintOutcome::Printed;
}
