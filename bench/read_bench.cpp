// Reading speed of big drawings. Point KORVALE_BENCH_DXF at a file made with
// ../shared/bench/make_bench_dxf.py (730000 entities give the ~150 MB drawing).
#include "model/dxf_numbers.h"
#include "model/dxf_pair_reader.h"
#include "model/dxf_reader.h"

#include "bench_clock.h"
#include "mmap_floor.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString BenchFile() {
  const char* path = std::getenv("KORVALE_BENCH_DXF");
  return path ? QString::fromLocal8Bit(path) : QString();
}

void SetBytesProcessed(benchmark::State& state, const QString& file) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFileInfo(file).size());
}

// Splitting into trimmed pairs and converting every code: the part of the
// reader that does not depend on what the pairs mean.
void BM_TokenizePairs(benchmark::State& state) {
  const QString file = BenchFile();
  if (file.isEmpty()) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  for (auto _ : state) {
    DxfLineSource source(::open(QFile::encodeName(file).constData(), O_RDONLY), false);
    std::string_view code;
    std::string_view value;
    std::optional<std::int32_t> number;
    long sum = 0;
    while (source.nextPair(code, value, number)) sum += number.value_or(-999);
    benchmark::DoNotOptimize(sum);
  }
  SetBytesProcessed(state, file);
}
BENCHMARK(BM_TokenizePairs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Bytes the records take (capacity, with the heap data of strings left out).
double ModelMegabytes(const DrawingModel& m) {
  const auto bytes = [](const auto& array) {
    return static_cast<double>(array.capacity()) * sizeof(typename std::decay_t<decltype(array)>::value_type);
  };
  const double total = bytes(m.LayerAry) + bytes(m.ViewAry) + bytes(m.BlockAry) + bytes(m.BlkLineAry) +
                       bytes(m.BlkCircleAry) + bytes(m.BlkArcAry) + bytes(m.BlkTextAry) + bytes(m.BlkSolidAry) +
                       bytes(m.BlkLwpAry) + bytes(m.BlkLwpVerAry) + bytes(m.BlkEllipseAry) + bytes(m.EntLineAry) +
                       bytes(m.EntCircleAry) + bytes(m.EntArcAry) + bytes(m.EntTextAry) + bytes(m.EntSolidAry) +
                       bytes(m.EntEllipseAry) + bytes(m.EntLwpAry) + bytes(m.EntLwpVerAry) + bytes(m.EntInsertAry) +
                       bytes(m.EntSplineAry) + bytes(m.FaceAry) + bytes(m.LeaderAry) + bytes(m.DimensionAry);
  return total / (1 << 20);
}

long PeakResidentKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ReadDxf(benchmark::State& state) {
  const QString file = BenchFile();
  if (file.isEmpty()) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  StderrMessageBoxes messages;
  for (auto _ : state) {
    DrawingModel model;
    QString error;
    QString version;
    ReadDxf(model, file, nullptr, messages, WindowParent::None, error, TextEncoding::AnsiCodePage, version);
    state.PauseTiming();
    state.counters["modelMB"] = ModelMegabytes(model);
    state.counters["peakRssMB"] = static_cast<double>(PeakResidentKilobytes()) / 1024;
    state.counters["fileMB"] = static_cast<double>(QFileInfo(file).size()) / (1 << 20);
    ClearDrawingModel(model);
    state.ResumeTiming();
  }
  SetBytesProcessed(state, file);
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MmapReadingFloor(benchmark::State& state) {
  const QString file = BenchFile();
  if (file.isEmpty()) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  const QByteArray path = QFile::encodeName(file);
  for (auto _ : state) benchmark::DoNotOptimize(MmapFloor(path.constData()).checksum);
  SetBytesProcessed(state, file);
}
BENCHMARK(BM_MmapReadingFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader and the floor one after the other in every iteration, so that
// both meet the same load of a shared machine; the best of the runs counts.
// floorShare is the reader's speed as a share of the floor's (the aim is at
// least 0.5), from wall times and from processor times.
void BM_ReadDxfBesideFloor(benchmark::State& state) {
  const QString file = BenchFile();
  if (file.isEmpty()) return state.SkipWithError("KORVALE_BENCH_DXF is not set");
  const QByteArray path = QFile::encodeName(file);
  StderrMessageBoxes messages;
  StepTime read;
  StepTime floor;
  for (auto _ : state) {
    StepClock clock;
    benchmark::DoNotOptimize(MmapFloor(path.constData()).checksum);
    floor.keepBest(clock.elapsed());
    DrawingModel model;
    QString error;
    QString version;
    clock.restart();
    ReadDxf(model, file, nullptr, messages, WindowParent::None, error, TextEncoding::AnsiCodePage, version);
    read.keepBest(clock.elapsed());
    state.PauseTiming();
    ClearDrawingModel(model);
    state.ResumeTiming();
  }
  state.counters["readMs"] = read.wallMs;
  state.counters["floorMs"] = floor.wallMs;
  state.counters["floorShare"] = floor.wallMs / read.wallMs;
  state.counters["readCpuMs"] = read.cpuMs;
  state.counters["floorCpuMs"] = floor.cpuMs;
  state.counters["floorShareCpu"] = floor.cpuMs / read.cpuMs;
}
BENCHMARK(BM_ReadDxfBesideFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A small drawing should cost what its bytes cost: no fixed price per read
// for buffers or arrays it does not need. Beside it, the floor: opening the
// file and reading its bytes.
void BM_ReadSmallDxf(benchmark::State& state) {
  const QString file = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf");
  StderrMessageBoxes messages;
  for (auto _ : state) {
    DrawingModel model;
    QString error;
    QString version;
    ReadDxf(model, file, nullptr, messages, WindowParent::None, error, TextEncoding::AnsiCodePage, version);
    benchmark::DoNotOptimize(model.EntLineAry.size());
  }
  SetBytesProcessed(state, file);
}
BENCHMARK(BM_ReadSmallDxf)->Unit(benchmark::kMicrosecond);

void BM_ReadSmallFileBytesFloor(benchmark::State& state) {
  const QString file = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf");
  char bytes[16384];
  for (auto _ : state) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, bytes, sizeof bytes));
    ::close(fd);
  }
  SetBytesProcessed(state, file);
}
BENCHMARK(BM_ReadSmallFileBytesFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
