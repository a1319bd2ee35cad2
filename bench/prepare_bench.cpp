// Preparation of a read drawing for display. KORVALE_BENCH_DXF names the big
// drawing (see read_bench.cpp); the block case is built in memory.
#include "model/dxf_reader.h"
#include "render/decomposition.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <cstdlib>

namespace {

// Times PrepareModel alone: each iteration reads the file into a new model with the clock stopped,
// so no run starts from a model that was already prepared.
void BM_PrepareBenchDrawing(benchmark::State& state) {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  if (!path) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  StderrMessageBoxes messages;
  for (auto _ : state) {
    state.PauseTiming();
    DrawingModel model;
    QString error;
    QString version;
    ReadDxf(model, QString::fromLocal8Bit(path), nullptr, messages, WindowParent::None, error,
            TextEncoding::AnsiCodePage, version);
    state.ResumeTiming();
    benchmark::DoNotOptimize(PrepareModel(model));
    state.PauseTiming();
    state.counters["lines"] = static_cast<double>(model.EntLineAry.size());
    // Done with the clock stopped, because the model's destructor runs at the end of the
    // iteration, after timing has resumed.
    ClearDrawingModel(model);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrepareBenchDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading and preparing in the same iteration, so that the two times compare
// under the same load of this shared machine.
void BM_ReadThenPrepare(benchmark::State& state) {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  if (!path) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  StderrMessageBoxes messages;
  // Sums over all iterations, divided only after the loop: 900 ms of reading in 3 iterations is
  // reported as 300.
  double readMs = 0;
  double prepareMs = 0;
  for (auto _ : state) {
    DrawingModel model;
    QString error;
    QString version;
    QElapsedTimer timer;
    timer.start();
    ReadDxf(model, QString::fromLocal8Bit(path), nullptr, messages, WindowParent::None, error,
            TextEncoding::AnsiCodePage, version);
    readMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Restarting sets the timer back to zero, which keeps the reading time out of prepareMs.
    timer.restart();
    benchmark::DoNotOptimize(PrepareModel(model));
    prepareMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  state.counters["readMs"] = readMs / static_cast<double>(state.iterations());
  state.counters["prepareMs"] = prepareMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadThenPrepare)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 references to 50 blocks of 6 entities each, and two nested levels.
DrawingModel ManyInserts() {
  DrawingModel model;
  for (int b = 0; b < 50; ++b) {
    TBlockBlk block;
    block.name = QStringLiteral("PART%1").arg(b);
    // Blocks 0, 10, 20, 30 and 40 each refer to the block after them, which holds no reference
    // itself, so the nesting ends there and cannot loop. PART0 therefore stands for 12 entities,
    // its own 6 and the 6 of PART1.
    if (b % 10 == 0) {
      TInsertBlk nested;
      nested.name = QStringLiteral("PART%1").arg(b + 1);
      nested.base = {5, 5, 0};
      // A nested reference carries its owning block's name in dimBlkName, where lines and circles
      // carry it in bname.
      nested.dimBlkName = block.name;
      block.InsertAry.push_back(nested);
    }
    model.BlockAry.push_back(block);
    for (int k = 0; k < 3; ++k) {
      TAcadLineBlk line;
      line.bname = block.name;
      line.ed = {10, static_cast<real80>(k), 0};
      model.BlkLineAry.push_back(line);
      TCircleBlk circle;
      circle.bname = block.name;
      circle.hankei = 1 + k;
      model.BlkCircleAry.push_back(circle);
    }
  }
  for (int i = 0; i < 100000; ++i) {
    TInsertBlk insert;
    insert.name = QStringLiteral("PART%1").arg(i % 50);
    // Lays the references out on a grid of 1000 columns and 100 rows, 20 units apart: i = 12345
    // lands at x = 345 * 20 = 6900, y = 12 * 20 = 240.
    insert.base = {static_cast<real80>(i % 1000) * 20, static_cast<real80>(i / 1000) * 20, 0};
    insert.rotate = i % 360;
    model.EntInsertAry.push_back(insert);
  }
  model.LayerAry.push_back(TLayer{kLayerZero, kContinuous, 7, 0, true});
  return model;
}

void BM_PrepareManyInserts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Built anew for each iteration, outside the timed part. ManyInserts adds nothing to
    // EntLineAry or EntCircleAry, so what the counters below find there comes from PrepareModel.
    DrawingModel model = ManyInserts();
    state.ResumeTiming();
    benchmark::DoNotOptimize(PrepareModel(model));
    state.PauseTiming();
    state.counters["lines"] = static_cast<double>(model.EntLineAry.size());
    state.counters["circles"] = static_cast<double>(model.EntCircleAry.size());
    model = DrawingModel{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrepareManyInserts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
