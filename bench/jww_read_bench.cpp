// Reading speed of a large Jw_cad drawing beside the floor of the same file
// (mapping it and reading every byte). The drawing is made at run time in a
// temporary folder: a storey's worth of rooms, each with the figures a Jw_cad
// plan holds (walls, a door's swing, a column, a room name in Japanese, a
// dimension, a filled area, a point), repeated over a grid until the file
// holds KORVALE_BENCH_JWW_ROOMS rooms (60000 by default, 660000 figures in about
// 60 MB), once with code page 932 strings (Arg 0) and once with UTF-16 (Arg 1).
#include "model/jww_reader.h"

#include "jww_fixture.h"
#include "bench_clock.h"
#include "mmap_floor.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kFiguresPerRoom = 11;

int Rooms() {
  const char* rooms = std::getenv("KORVALE_BENCH_JWW_ROOMS");
  const int n = rooms ? std::atoi(rooms) : 0;
  return n > 0 ? n : 60000;
}

QByteArray LargeDrawing(int rooms, bool utf16) {
  JwwWriter::Header header;
  header.version = utf16 ? 700 : 600;
  header.utf16 = utf16;
  header.layerName[0][0] = QStringLiteral("壁");
  header.layerName[0][1] = QStringLiteral("建具");
  header.layerName[0][2] = QStringLiteral("室名");
  header.layerName[0][3] = QStringLiteral("寸法");
  JwwWriter w(header);
  w.count(static_cast<std::uint32_t>(rooms * kFiguresPerRoom));
  const QString names[] = {QStringLiteral("洋室 6帖"), QStringLiteral("和室"), QStringLiteral("キッチン"),
                           QStringLiteral("浴室"), QStringLiteral("ｸﾛｰｾﾞｯﾄ")};
  const double pi = std::acos(-1.0);
  const int perRow = static_cast<int>(std::ceil(std::sqrt(double(rooms))));
  for (int room = 0; room < rooms; ++room) {
    const double x = 3640.0 * (room % perRow);
    const double y = 2730.0 * (room / perRow);
    const JwwWriter::Base wall{.lineType = 1, .pen = 2, .layer = 0};
    w.line(wall, x, y, x + 3640, y);
    w.line(wall, x + 3640, y, x + 3640, y + 2730);
    w.line(wall, x + 3640, y + 2730, x, y + 2730);
    w.line(wall, x, y + 2730, x, y);
    w.round({.pen = 1, .layer = 1}, x + 300, y, 800, 0, pi / 2, 0, 1, false);
    w.round({.pen = 3, .layer = 0}, x, y, 150, 0, 2 * pi, 0, 1, true);
    w.round({.lineType = 2, .pen = 1, .layer = 1}, x + 1820, y + 1365, 600, 0, 2 * pi, 0, 0.5, true);
    w.text({.pen = 1, .layer = 2}, x + 1200, y + 1200, 300, 300, 0, names[room % 5]);
    w.dimension({.pen = 1, .layer = 3}, x, y - 500, x + 3640, y - 500, QStringLiteral("3,640"));
    w.solid({.pen = 1, .layer = 0}, {x, y, x + 150, y, x + 150, y + 150, x, y + 150});
    w.point({.layer = 1}, x + 1820, y + 1365);
  }
  w.count(0);
  return w.bytes();
}

// One drawing file for all the runs of an encoding.
struct BenchDrawing {
  QTemporaryDir dir;
  QString path;
  std::size_t figures = 0;
};

const BenchDrawing& Drawing(bool utf16) {
  static std::unique_ptr<BenchDrawing> made[2];
  std::unique_ptr<BenchDrawing>& drawing = made[utf16 ? 1 : 0];
  if (!drawing) {
    drawing = std::make_unique<BenchDrawing>();
    const int rooms = Rooms();
    drawing->path = drawing->dir.filePath(utf16 ? QStringLiteral("大きい平面図_utf16.jww") : QStringLiteral("大きい平面図.jww"));
    QFile file(drawing->path);
    if (file.open(QIODevice::WriteOnly)) file.write(LargeDrawing(rooms, utf16));
    drawing->figures = std::size_t(rooms) * kFiguresPerRoom;
  }
  return *drawing;
}

void Counters(benchmark::State& state, const BenchDrawing& drawing) {
  const qint64 size = QFileInfo(drawing.path).size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["fileMB"] = static_cast<double>(size) / (1 << 20);
  state.counters["figures"] = static_cast<double>(drawing.figures);
}

void BM_JwwFloor(benchmark::State& state) {
  const BenchDrawing& drawing = Drawing(state.range(0) != 0);
  const QByteArray path = QFile::encodeName(drawing.path);
  for (auto _ : state) {
    const MmapBytesFloorResult floor = MmapBytesFloor(path.constData());
    if (floor.bytes == 0) return state.SkipWithError("the drawing could not be mapped");
    benchmark::DoNotOptimize(floor.checksum);
  }
  Counters(state, drawing);
}
BENCHMARK(BM_JwwFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReadJww(benchmark::State& state) {
  const BenchDrawing& drawing = Drawing(state.range(0) != 0);
  std::size_t read = 0;
  for (auto _ : state) {
    DrawingModel model;
    const JwwRead outcome = ReadJww(model, drawing.path);
    if (!outcome.read || !outcome.errorReport.isEmpty()) {
      static std::string why;
      why = ("not read whole: " + outcome.errorReport).toStdString();
      return state.SkipWithError(why.c_str());
    }
    read = std::size_t(model.EntLineAry.size() + model.EntArcAry.size() + model.EntCircleAry.size() +
                       model.EntEllipseAry.size() + model.EntTextAry.size() + model.EntSolidAry.size() +
                       model.EntPointAry.size() + model.DimensionAry.size());
    benchmark::DoNotOptimize(model);
  }
  Counters(state, drawing);
  state.counters["recordsRead"] = static_cast<double>(read);
}
BENCHMARK(BM_ReadJww)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The reader and the floor one after the other in every iteration, so that
// both meet the same load of a shared machine; the best of the runs counts.
// floorShare is the reader's speed as a share of the floor's, from wall times
// and from processor times.
void BM_ReadJwwBesideFloor(benchmark::State& state) {
  const BenchDrawing& drawing = Drawing(state.range(0) != 0);
  const QByteArray path = QFile::encodeName(drawing.path);
  StepTime read;
  StepTime floor;
  for (auto _ : state) {
    StepClock clock;
    benchmark::DoNotOptimize(MmapBytesFloor(path.constData()).checksum);
    floor.keepBest(clock.elapsed());
    DrawingModel model;
    clock.restart();
    benchmark::DoNotOptimize(ReadJww(model, drawing.path).read);
    read.keepBest(clock.elapsed());
  }
  Counters(state, drawing);
  state.counters["readMs"] = read.wallMs;
  state.counters["floorMs"] = floor.wallMs;
  state.counters["floorShare"] = floor.wallMs / read.wallMs;
  state.counters["readCpuMs"] = read.cpuMs;
  state.counters["floorCpuMs"] = floor.cpuMs;
  state.counters["floorShareCpu"] = floor.cpuMs / read.cpuMs;
}
BENCHMARK(BM_ReadJwwBesideFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
