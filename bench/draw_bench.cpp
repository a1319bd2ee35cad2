// Drawing the ~150 MB benchmark drawing (KORVALE_BENCH_DXF) into a
// 1920 x 1080 picture, whole and after two wheel steps in, beside the floor of
// painting the same figures with one bare QPainter call each; a pan frame
// beside the floor of moving the picture's pixels; opening it as
// the detail view does, beside the floor of reading its bytes; and a check
// that the quick pass paints exactly the pixels of the plain one.
#include "app/show_drawing.h"
#include "detail/navigation.h"
#include "model/dxf_reader.h"
#include "platform/qt_canvas.h"
#include "render/decomposition.h"
#include "render/box_index.h"
#include "render/draw_pass.h"
#include "render/paint_picture.h"
#include "render/geometry.h"
#include "render/view.h"
#include "render/view_motion.h"

#include "bench_clock.h"
#include "mmap_floor.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Prepared {
  DrawingModel model;
  ViewState view;
  bool ok = false;
};

// The box index of the bench drawing's figures, kept as the detail view keeps it.
FigureIndexCache& BenchIndex() {
  static FigureIndexCache index;
  return index;
}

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

// The whole drawing fitted, as "whole drawing" redraws it: way 0 one pass on
// one thread, way 2 painted in two halves at once. As after the opening's
// first picture, the small arcs' shapes are kept from the picture before.
void BM_DrawDxfWhole(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  int drawn = 0;
  for (auto _ : state) {
    if (state.range(0) == 2) {
      drawn = PaintDrawing(image, p.model, ViewDrawRequest(p.view), PaintThreads::Two);
      continue;
    }
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, kWidth, kHeight, 0);
    drawn = DrawDxf(p.model, canvas, ViewDrawRequest(p.view, kWidth, kHeight));
    canvas.flush();
  }
  state.counters["entities"] = drawn;
}
BENCHMARK(BM_DrawDxfWhole)->ArgName("way")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The box index of the prepared drawing, as the opening builds it beside the
// first picture.
void BM_BuildBoxIndex(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  for (auto _ : state) benchmark::DoNotOptimize(BoxIndex::Build(p.model));
}
BENCHMARK(BM_BuildBoxIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

// The detail view after two wheel steps in (4x zoom) about the middle.
ViewState ZoomedView(const ViewState& whole) {
  ViewState view = whole;
  const TAcadPoint middle{view.ViewCenter.x + view.FitWidth / 10, view.ViewCenter.y, 0};
  WheelZoom(view, middle, 0.5);
  WheelZoom(view, middle, 0.5);
  return view;
}

// The exact redraw after two wheel steps in: way:0 by the plain pass, the
// figure before the box index; way:1 by the quick pass on one thread; way:2
// as the window paints it when the steps stop: a new picture, painted in two
// halves at once. All measured in the same run (the index made beforehand).
// Way 2 also times the step's first picture, the one before scaled about the
// cursor (firstFeedbackMs, aim <= 16).
//
// The canvas keeps the pixels of small arcs by shape. A wheel step makes
// shapes not seen before: its redraw starts with none kept.
void BM_CulledRedrawAfterWheelZoom(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  BenchIndex().indexFor(p.model);  // made before the clock starts, as the window makes it while opening
  const ViewState view = ZoomedView(p.view);
  // The picture before the last step, for the scaled one.
  ViewState before = view;
  before.FitWidth *= 2;
  before.FitHeight *= 2;
  const TAcadPoint middle{p.view.ViewCenter.x + p.view.FitWidth / 10, p.view.ViewCenter.y, 0};
  before.ViewCenter = {middle.x - (middle.x - view.ViewCenter.x) * 2, middle.y - (middle.y - view.ViewCenter.y) * 2, 0};
  QImage shown(kWidth, kHeight, QImage::Format_RGB32);
  PaintDrawing(shown, p.model, ViewDrawRequest(before, {.culling = Culling::CullToWindow, .figureIndex = &BenchIndex()}));
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  int drawn = 0;
  StepTime firstFeedback;
  for (auto _ : state) {
    state.PauseTiming();
    QtPainterCanvas::forgetKeptArcs();
    state.ResumeTiming();
    if (state.range(0) == 2) {
      StepClock clock;
      benchmark::DoNotOptimize(ScaledPicture(shown, before, view, 0).constBits());
      firstFeedback.keepBest(clock.elapsed());
      QImage picture(kWidth, kHeight, QImage::Format_RGB32);
      drawn = PaintDrawing(picture, p.model,
                           ViewDrawRequest(view, {.culling = Culling::CullToWindow, .figureIndex = &BenchIndex()}));
      benchmark::DoNotOptimize(picture.constBits());
      continue;
    }
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, kWidth, kHeight, 0);
    drawn = DrawDxf(p.model, canvas,
                    ViewDrawRequest(view, kWidth, kHeight,
                                    {.culling = Culling::CullToWindow,
                                     .method = state.range(0) == 0 ? DrawMethod::Plain : DrawMethod::Quick,
                                     .figureIndex = &BenchIndex()}));
    canvas.flush();
  }
  state.counters["entities"] = drawn;
  if (state.range(0) == 2) state.counters["firstFeedbackMs"] = firstFeedback.wallMs;
}
BENCHMARK(BM_CulledRedrawAfterWheelZoom)->ArgName("way")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pan frame at two wheel steps in, as the window makes it while the
// middle button drags: moved:1 the frame before moved by a hand's move in a
// sixtieth of a second (16 and 9 pixels, back and forth) and the strips that
// uncovers painted in full; moved:0 the thinned preview a move uncovering
// more than half the picture gets (culled, every second figure, no texts,
// two halves at once). floorMs: moving every pixel of the picture once,
// measured in the same run; the aim is 16 ms a frame.
void BM_PanPreviewFrame(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  BenchIndex().indexFor(p.model);
  const ViewState view = ZoomedView(p.view);
  const double scale = ViewScale(view.FitWidth, view.FitHeight, kWidth, kHeight, view.ZoomFactor);
  const DrawRequest rest{.culling = Culling::CullToWindow, .figureIndex = &BenchIndex()};
  QImage frame(kWidth, kHeight, QImage::Format_RGB32);
  PaintDrawing(frame, p.model, ViewDrawRequest(view, rest));
  // The floor: the picture's pixels moved once.
  StepTime floor;
  {
    QImage copy = frame;
    for (int i = 0; i < 20; ++i) {
      StepClock clock;
      std::memmove(copy.bits() + copy.bytesPerLine(), copy.constBits(),
                   static_cast<std::size_t>(copy.sizeInBytes() - copy.bytesPerLine()));
      floor.keepBest(clock.elapsed());
    }
  }
  const QPoint step(16, 9);
  QPoint moved(0, 0);
  int drawn = 0;
  int frames = 0;
  for (auto _ : state) {
    const QPoint shift = frames++ % 2 == 0 ? step : -step;
    moved += shift;
    DrawRequest request = ViewDrawRequest(view, rest);
    request.centre = {view.ViewCenter.x - moved.x() * scale, view.ViewCenter.y + moved.y() * scale, view.ViewCenter.z};
    if (state.range(0) == 1) {
      drawn = PaintMovedFrame(frame, shift, p.model, request);
      continue;
    }
    request.thinning = Thinning::EverySecond;
    QImage preview(kWidth, kHeight, QImage::Format_RGB32);
    drawn = PaintDrawing(preview, p.model, request);
    benchmark::DoNotOptimize(preview.constBits());
  }
  state.counters["entities"] = drawn;
  state.counters["floorMs"] = floor.wallMs;
}
BENCHMARK(BM_PanPreviewFrame)->ArgName("moved")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A canvas that keeps its state and paints nothing: what the pass itself
// costs, without the painter.
class NoPaintCanvas final : public Canvas {
public:
  int penWidth() const override { return width_; }
  void setPenWidth(int width) override { width_ = width; }
  TColor penColor() const override { return colour_; }
  void setPenColor(TColor colour) override { colour_ = colour; }
  TPenStyle penStyle() const override { return style_; }
  void setPenStyle(TPenStyle style) override { style_ = style; }
  PenMode penMode() const override { return mode_; }
  void setPenMode(PenMode mode) override { mode_ = mode; }
  TColor brushColor() const override { return brush_; }
  void setBrushColor(TColor colour) override { brush_ = colour; }
  BrushStyle brushStyle() const override { return brushStyle_; }
  void setBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void moveTo(QPoint point) override { benchmark::DoNotOptimize(point); }
  void lineTo(QPoint point) override { benchmark::DoNotOptimize(point); }
  void arc(QRect box, QPoint start, QPoint end) override {
    benchmark::DoNotOptimize(box);
    benchmark::DoNotOptimize(start);
    benchmark::DoNotOptimize(end);
  }
  void rectangle(QRect box) override { benchmark::DoNotOptimize(box); }
  void polyline(const QList<QPoint>& points) override { benchmark::DoNotOptimize(points.size()); }
  void polyPolygon(const QList<QList<QPoint>>& rings, FillRule) override { benchmark::DoNotOptimize(rings.size()); }
  void setPixel(QPoint point, TColor) override { benchmark::DoNotOptimize(point); }
  QString fontFace() const override { return DefaultCanvasFace(); }
  CanvasFont selectFont(const CanvasFont& font) override { return std::exchange(font_, font); }
  TColor fontColor() const override { return fontColour_; }
  void setFontColor(TColor colour) override { fontColour_ = colour; }
  void textOut(QPoint topLeft, const QString& text) override {
    benchmark::DoNotOptimize(topLeft);
    benchmark::DoNotOptimize(text.size());
  }
  int textWidth(const QString& text) override { return static_cast<int>(text.size()) * font_.cellHeight / 2; }

private:
  int width_ = 1;
  TColor colour_ = 0;
  TPenStyle style_ = TPenStyle::Solid;
  PenMode mode_ = PenMode::Copy;
  TColor brush_ = 0;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  CanvasFont font_;
  TColor fontColour_ = 0;
};

// The zoomed redraw without the painter: the part of BM_CulledRedrawAfterWheelZoom
// that is the pass's own.
void BM_CulledRedrawWithoutPainter(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  const ViewState view = ZoomedView(p.view);
  int drawn = 0;
  for (auto _ : state) {
    NoPaintCanvas canvas;
    drawn = DrawDxf(p.model, canvas,
                    ViewDrawRequest(view, kWidth, kHeight,
                                    {.culling = Culling::CullToWindow,
                                     .method = state.range(0) == 0 ? DrawMethod::Plain : DrawMethod::Quick,
                                     .figureIndex = &BenchIndex()}));
  }
  state.counters["entities"] = drawn;
}
BENCHMARK(BM_CulledRedrawWithoutPainter)->ArgName("quick")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the zoomed redraw: the figures that meet the window, found
// beforehand, painted with one bare QPainter call each.
void BM_BarePainterZoomedFloor(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  const ViewState view = ZoomedView(p.view);
  const double scale = ViewScale(view.FitWidth, view.FitHeight, kWidth, kHeight, view.ZoomFactor);
  const real80 halfWidth = kWidth * static_cast<real80>(scale) / 2;
  const real80 halfHeight = kHeight * static_cast<real80>(scale) / 2;
  const WorldBox window{{view.ViewCenter.x - halfWidth, view.ViewCenter.y - halfHeight, 0},
                        {view.ViewCenter.x + halfWidth, view.ViewCenter.y + halfHeight, 0}};
  const QPoint origin(kWidth / 2, kHeight / 2);
  const auto pixel = [&](const TAcadPoint& world) { return WorldToPixel(RelativePoint(world, view.ViewCenter), origin, scale); };
  QList<QPair<QLine, QRgb>> lines;
  for (const TAcadLineBlk& line : p.model.EntLineAry) {
    if (line.code67 == 0 && LineInWindow(line, window)) {
      lines.append({QLine(pixel(line.st), pixel(line.ed)), ToQColor(line.PenColor).rgb()});
    }
  }
  QList<QPair<QRect, QRgb>> circles;
  for (const TCircleBlk& c : p.model.EntCircleAry) {
    if (c.code67 != 0 || !CircleInWindow(c, window)) continue;
    const QPoint a = pixel({c.center.x - c.hankei, c.center.y + c.hankei, 0});
    const QPoint b = pixel({c.center.x + c.hankei, c.center.y - c.hankei, 0});
    circles.append({QRect(a, b), ToQColor(c.PenColor).rgb()});
  }
  QList<QPair<QPoint, QString>> texts;
  for (const TTextBlk& text : p.model.EntTextAry) {
    if (TextInWindow(text, window)) texts.append({pixel(text.pt10), text.str});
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
    for (const auto& [point, text] : texts) painter.drawText(point, text);
  }
  state.counters["figures"] = static_cast<double>(lines.size() + circles.size() + texts.size());
}
BENCHMARK(BM_BarePainterZoomedFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quick pass, on one thread and in two halves at once, against the plain
// one on the big drawing, whole and at several zooms about a few points,
// culled or not, thinned or not: differingPixels must be 0 (the run stops with an error
// otherwise).
void BM_QuickPassMatchesPlain(benchmark::State& state) {
  Prepared& p = BenchDrawing();
  if (!p.ok) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  qint64 differing = 0;
  int pictures = 0;
  for (auto _ : state) {
    differing = 0;
    pictures = 0;
    for (const double zoomIn : {1.0, 4.0, 16.0, 64.0}) {
      for (const double across : {-0.3, 0.1, 0.45}) {
        for (const Thinning thinning : {Thinning::Full, Thinning::EverySecond}) {
          // Unculled too, as "whole drawing" paints, near the whole.
          for (const Culling culling : {Culling::CullToWindow, Culling::DrawAll}) {
            if (culling == Culling::DrawAll && zoomIn > 4) continue;
            ViewState view = p.view;
            view.FitWidth /= zoomIn;
            view.FitHeight /= zoomIn;
            view.ViewCenter.x += p.view.FitWidth * across;
            view.ViewCenter.y -= p.view.FitHeight * across / 2;
            // Plain with everything handed to the painter, as first written;
            // quick on one thread; quick in two halves at once.
            QImage pictureOf[3];
            int counts[3] = {0, 0, 0};
            // A pass stores the end angle of the arcs it draws back: all start
            // from the same arcs, and must leave the same behind.
            const DynArray<TArcBlk> arcsBefore = p.model.EntArcAry;
            DynArray<TArcBlk> arcsAfter[3];
            for (int k = 0; k < 3; ++k) {
              p.model.EntArcAry = arcsBefore;
              pictureOf[k] = QImage(kWidth, kHeight, QImage::Format_RGB32);
              if (k == 2) {
                counts[k] = PaintDrawing(
                    pictureOf[k], p.model,
                    ViewDrawRequest(view, {.culling = culling, .thinning = thinning, .figureIndex = &BenchIndex()}),
                    PaintThreads::Two);
              } else {
                QtPainterCanvas canvas(pictureOf[k], k == 0 ? PixelWrites::ByPainter : PixelWrites::Direct);
                ClearCanvas(canvas, kWidth, kHeight, 0);
                counts[k] = DrawDxf(p.model, canvas,
                                    ViewDrawRequest(view, kWidth, kHeight,
                                                    {.culling = culling,
                                                     .thinning = thinning,
                                                     .method = k == 0 ? DrawMethod::Plain : DrawMethod::Quick,
                                                     .figureIndex = &BenchIndex()}));
                canvas.flush();
              }
              arcsAfter[k] = p.model.EntArcAry;
            }
            ++pictures;
            for (int k = 1; k < 3; ++k) {
              if (counts[0] != counts[k]) ++differing;
              for (qsizetype i = 0; i < arcsAfter[0].size(); ++i) differing += arcsAfter[0][i].ed != arcsAfter[k][i].ed;
              qint64 pixels = 0;
              for (int y = 0; y < kHeight; ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(pictureOf[0].constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(pictureOf[k].constScanLine(y));
                for (int x = 0; x < kWidth; ++x) pixels += a[x] != b[x];
              }
              differing += pixels;
              if (pixels != 0 || counts[0] != counts[k]) {
                std::fprintf(stderr, "%s, %s, zoom %g, centre moved by %g: %lld pixels differ, counts %d and %d\n",
                             k == 1 ? "quick" : "two halves", culling == Culling::DrawAll ? "all" : "culled", zoomIn,
                             across, static_cast<long long>(pixels), counts[0], counts[k]);
              }
            }
          }
        }
      }
    }
  }
  state.counters["pictures"] = pictures;
  state.counters["differingPixels"] = static_cast<double>(differing);
  if (differing != 0) state.SkipWithError("the quick pass differs from the plain one");
}
BENCHMARK(BM_QuickPassMatchesPlain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
// of 1920 x 1000 (a maximised window's detail view): what status panel 3
// reports, beside the mmap reading floor of the same file, both measured in
// every iteration, the best run of each kept. floorRatio is the opening time
// over the floor's (aim <= 5).
void BM_ShowDrawingToPixels(benchmark::State& state) {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  if (!path) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  constexpr int kViewWidth = 1920;
  constexpr int kViewHeight = 1000;
  RecordingMessageBoxes messages;
  StepTime open;
  StepTime floor;
  double panelSeconds = 1e9;
  for (auto _ : state) {
    // A drawing opened for the first time: no arc shapes kept from the last.
    QtPainterCanvas::forgetKeptArcs();
    StepClock clock;
    benchmark::DoNotOptimize(MmapFloor(path).checksum);
    floor.keepBest(clock.elapsed());
    DrawingModel model;
    ViewState view;
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    clock.restart();
    ShownDrawing shown;
    {
      QtPainterCanvas canvas(image);
      shown = ShowDrawing(QString::fromLocal8Bit(path), model, view, canvas, kViewWidth, kViewHeight,
                          OpeningContext{}, messages);
    }
    open.keepBest(clock.elapsed());
    panelSeconds = std::min(panelSeconds, shown.elapsedSeconds.toDouble());
    benchmark::DoNotOptimize(image.bits());
    state.PauseTiming();
    model = DrawingModel{};
    state.ResumeTiming();
  }
  state.counters["openMs"] = open.wallMs;
  state.counters["panel3s"] = panelSeconds;
  state.counters["floorMs"] = floor.wallMs;
  state.counters["floorRatio"] = open.wallMs / floor.wallMs;
  state.counters["openCpuMs"] = open.cpuMs;
  state.counters["floorCpuMs"] = floor.cpuMs;
  state.counters["floorRatioCpu"] = open.cpuMs / floor.cpuMs;
}
BENCHMARK(BM_ShowDrawingToPixels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
