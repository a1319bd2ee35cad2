// Drawing the whole ~150 MB benchmark drawing (KORVALE_BENCH_DXF) into a
// 1920 x 1080 picture, beside the floor of painting the same figures with one
// bare QPainter call each.
#include "app/show_drawing.h"
#include "detail/navigation.h"
#include "model/dxf_reader.h"
#include "platform/qt_canvas.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "render/geometry.h"
#include "render/view.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Prepared {
  DrawingModel model;
  ViewState view;
  bool ok = false;
};

Prepared& BenchDrawing() {
  static Prepared prepared = [] {
    Prepared p;
    const char* path = std::getenv("KORVALE_BENCH_DXF");
    if (!path) return p;
    StderrMessageBoxes messages;
    QString error;
    QString version;
    ReadDxf(p.model, QString::fromLocal8Bit(path), nullptr, messages, WindowParent::None, error,
            TextEncoding::AnsiCodePage, version);
    const WorldBox extents = PrepareModel(p.model);
    p.view.ExtMin = extents.min;
    p.view.ExtMax = extents.max;
    ZoomToExtents(p.view);
    p.ok = true;
    return p;
  }();
  return prepared;
}

void BM_DrawDxfWhole(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  int drawn = 0;
  for (auto _ : state) {
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, kWidth, kHeight, 0);
    drawn = DrawDxf(p.model, QString(), p.view.ViewCenter, 0, p.view.FitWidth, p.view.FitHeight, 1, canvas,
                    {kWidth / 2, kHeight / 2}, kWidth, kHeight, p.view.ZoomFactor, 0, Culling::DrawAll, Thinning::Full);
    canvas.flush();
  }
  state.counters["entities"] = drawn;
}
BENCHMARK(BM_DrawDxfWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The detail view after two wheel steps in (4× zoom) about the middle: a
// culled redraw, and one pan-preview frame (culled, thinned, no texts).
void DrawZoomed(benchmark::State& state, Thinning thinning) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  ViewState view = p.view;
  const TAcadPoint middle{view.ViewCenter.x + view.FitWidth / 10, view.ViewCenter.y, 0};
  WheelZoom(view, middle, 0.5);
  WheelZoom(view, middle, 0.5);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  int drawn = 0;
  for (auto _ : state) {
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, kWidth, kHeight, 0);
    drawn = DrawDxf(p.model, QString(), view.ViewCenter, 0, view.FitWidth, view.FitHeight, 1, canvas,
                    {kWidth / 2, kHeight / 2}, kWidth, kHeight, view.ZoomFactor, 0, Culling::CullToWindow, thinning);
    canvas.flush();
  }
  state.counters["entities"] = drawn;
}

void BM_CulledRedrawAfterWheelZoom(benchmark::State& state) { DrawZoomed(state, Thinning::Full); }
BENCHMARK(BM_CulledRedrawAfterWheelZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanPreviewFrame(benchmark::State& state) { DrawZoomed(state, Thinning::EverySecond); }
BENCHMARK(BM_PanPreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines, circles, arcs and texts at the same pixels, one painter call
// each, with the colour set per figure as a plain loop would.
void BM_BarePainterFloor(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  const double scale = ViewScale(p.view.FitWidth, p.view.FitHeight, kWidth, kHeight, p.view.ZoomFactor);
  const QPoint origin(kWidth / 2, kHeight / 2);
  const auto pixel = [&](const TAcadPoint& world) { return WorldToPixel(RelativePoint(world, p.view.ViewCenter), origin, scale); };
  QList<QPair<QLine, QRgb>> lines;
  for (const TAcadLineBlk& line : p.model.EntLineAry) {
    if (line.code67 == 0) lines.append({QLine(pixel(line.st), pixel(line.ed)), ToQColor(line.PenColor).rgb()});
  }
  QList<QPair<QRect, QRgb>> circles;
  for (const TCircleBlk& c : p.model.EntCircleAry) {
    const QPoint a = pixel({c.center.x - c.hankei, c.center.y + c.hankei, 0});
    const QPoint b = pixel({c.center.x + c.hankei, c.center.y - c.hankei, 0});
    circles.append({QRect(a, b), ToQColor(c.PenColor).rgb()});
  }
  QList<QPair<QRect, QRgb>> arcs;
  QList<QPair<int, int>> angles;
  for (const TArcBlk& a : p.model.EntArcAry) {
    const QPoint tl = pixel({a.center.x - a.hankei, a.center.y + a.hankei, 0});
    const QPoint br = pixel({a.center.x + a.hankei, a.center.y - a.hankei, 0});
    arcs.append({QRect(tl, br), ToQColor(a.PenColor).rgb()});
    angles.append({static_cast<int>(a.st * 16), static_cast<int>((a.ed - a.st) * 16)});
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::black);
    QPainter painter(&image);
    for (const auto& [line, colour] : lines) {
      painter.setPen(QColor(colour));
      painter.drawLine(line);
    }
    for (const auto& [box, colour] : circles) {
      painter.setPen(QColor(colour));
      painter.drawEllipse(box);
    }
    for (qsizetype i = 0; i < arcs.size(); ++i) {
      painter.setPen(QColor(arcs[i].second));
      painter.drawArc(arcs[i].first, angles[i].first, angles[i].second);
    }
    for (const TTextBlk& text : p.model.EntTextAry) {
      painter.drawText(pixel(text.pt10), text.str);
    }
  }
  state.counters["figures"] = static_cast<double>(lines.size() + circles.size() + arcs.size() + p.model.EntTextAry.size());
}
BENCHMARK(BM_BarePainterFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the drawing for the detail view, from the path to a painted picture
// of a typical detail-view size.
void BM_ShowDrawingToPixels(benchmark::State& state) {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  if (!path) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  RecordingMessageBoxes messages;
  for (auto _ : state) {
    DrawingModel model;
    ViewState view;
    QImage image(1280, 800, QImage::Format_RGB32);
    {
      QtPainterCanvas canvas(image);
      ShowDrawing(QString::fromLocal8Bit(path), model, view, canvas, 1280, 800, OpeningContext{}, messages);
    }
    benchmark::DoNotOptimize(image.bits());
    state.PauseTiming();
    model = DrawingModel{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowDrawingToPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
