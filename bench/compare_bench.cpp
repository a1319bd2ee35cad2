// Comparing two revisions of the big drawing, as korvale-compare and the
// window's 図面比較 do: both read, prepared and compared, the changes told and
// the picture made. KORVALE_BENCH_DXF names the drawing (see read_bench.cpp);
// the second revision is written from it once, by make_revision.py, with a
// few hundred changes. Beside it, the floor of reading both files.
#include "bench/bench_clock.h"
#include "bench/mmap_floor.h"
#include "compare/compare_picture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

// The second revision, written beside the first's copy in a folder that goes with the run.
struct Revisions {
  QTemporaryDir dir;
  QString first;
  QString second;
  QString failure;
};

Revisions& BenchRevisions() {
  static Revisions revisions = [] {
    Revisions made;
    const char* path = std::getenv("KORVALE_BENCH_DXF");
    if (!path) {
      made.failure = QStringLiteral("KORVALE_BENCH_DXF is not set");
      return made;
    }
    made.first = QString::fromLocal8Bit(path);
    made.second = made.dir.filePath(QStringLiteral("revision.dxf"));
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KORVALE_MAKE_REVISION), made.first, made.second, QStringLiteral("300")});
    if (!script.waitForFinished(300000) || script.exitCode() != 0 || !QFile::exists(made.second)) {
      made.failure = QStringLiteral("make_revision.py failed: ") + QString::fromLocal8Bit(script.readAllStandardError());
    }
    return made;
  }();
  return revisions;
}

void BM_CompareBesideFloor(benchmark::State& state) {
  Revisions& revisions = BenchRevisions();
  if (!revisions.failure.isEmpty()) {
    const std::string why = revisions.failure.toStdString();
    return state.SkipWithError(why.c_str());
  }
  const QByteArray first = QFile::encodeName(revisions.first);
  const QByteArray second = QFile::encodeName(revisions.second);
  StderrMessageBoxes messages;
  StepTime floor;
  StepTime whole;
  StepTime matching;
  std::size_t changes = 0;
  for (auto _ : state) {
    StepClock clock;
    benchmark::DoNotOptimize(MmapFloor(first.constData()).checksum + MmapFloor(second.constData()).checksum);
    floor.keepBest(clock.elapsed());
    clock.restart();
    FileComparison result = CompareFiles(revisions.first, revisions.second, DrawingUse::Tool, messages);
    whole.keepBest(clock.elapsed());
    if (!result.compared) return state.SkipWithError("the drawings could not be read");
    changes = result.comparison.changes.size();
    // The comparison alone, on the two prepared drawings read again.
    state.PauseTiming();
    CompareSide a = OpenCompareSide(revisions.first, DrawingUse::Tool, messages);
    CompareSide b = OpenCompareSide(revisions.second, DrawingUse::Tool, messages);
    state.ResumeTiming();
    clock.restart();
    benchmark::DoNotOptimize(CompareDrawings(a.model, a.extents, b.model, b.extents).changes.size());
    matching.keepBest(clock.elapsed());
  }
  state.counters["compareMs"] = whole.wallMs;
  state.counters["floorMs"] = floor.wallMs;
  state.counters["floorShare"] = floor.wallMs / whole.wallMs;
  state.counters["matchMs"] = matching.wallMs;
  state.counters["compareCpuMs"] = whole.cpuMs;
  state.counters["floorCpuMs"] = floor.cpuMs;
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_CompareBesideFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
