// The thumbnail list: building the pictures of the drawing corpus
// (../shared/corpus, 98 drawings, 32 MB) at 200 x 160 (target 2 s), filling a
// folder of 2 500 drawings that all have cache files (target 1 s), and the
// preview of a 100 MB DWG-shaped file, which must cost one seek whatever the
// size (compare with the 100 KB case).
#include "browser/dwg_thumbnail.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnail_cells.h"
#include "browser/thumbnail_maker.h"
#include "platform/qt_canvas.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

const QString kCorpus = QStringLiteral(KORVALE_CORPUS_DIR);

ThumbnailOptions Options200x160() {
  ThumbnailOptions options;
  options.picture = ThumbnailPictureSize(QSize(200, 160));
  return options;
}

std::vector<ThumbnailSource> CorpusDrawings() {
  std::vector<ThumbnailSource> sources;
  QDirIterator it(kCorpus, {QStringLiteral("*.dxf"), QStringLiteral("*.dwg")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    sources.push_back({path, path, QByteArray()});
  }
  return sources;
}

void BM_CorpusThumbnails(benchmark::State& state) {
  const std::vector<ThumbnailSource> sources = CorpusDrawings();
  if (sources.empty()) {
    state.SkipWithError("corpus not here");
    return;
  }
  RecordingMessageBoxes messages;
  ThumbnailHooks hooks;
  hooks.messages = &messages;
  for (auto _ : state) {
    std::vector<TDxfbmp> items;
    MakeThumbnailItems(sources, Options200x160(), hooks, items);
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["drawings"] = static_cast<double>(sources.size());
  state.counters["failed"] = static_cast<double>(messages.shown().size());
}
BENCHMARK(BM_CorpusThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CachedFolder2500(benchmark::State& state) {
  QTemporaryDir dir;
  QImage picture(ThumbnailPictureSize(QSize(200, 160)), QImage::Format_RGB32);
  picture.fill(Qt::black);
  for (int i = 0; i < 200; ++i) picture.setPixel(i, i % 136, qRgb(255, i, 0));
  std::vector<ThumbnailSource> sources;
  for (int i = 0; i < kMaxThumbnails; ++i) {
    const QString path = dir.filePath(QStringLiteral("drawing%1.dxf").arg(i, 4, 10, QLatin1Char('0')));
    QFile(path).open(QIODevice::WriteOnly);
    SaveThumbnailCache(picture, QFile::encodeName(ThumbnailCacheName(path)), CacheDepth::Indexed8);
    sources.push_back({path, path, QByteArray()});
  }
  for (auto _ : state) {
    std::vector<TDxfbmp> items;
    MakeThumbnailItems(sources, Options200x160(), {}, items);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_CachedFolder2500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A folder of 2 500 small drawings (a 2 KB sample each) without cache files:
// every picture is read, prepared and drawn. Beside it, the floor: opening and
// reading the bytes of the same files. perDrawingUs is what one picture costs.
struct SmallFolder {
  QTemporaryDir dir;
  std::vector<ThumbnailSource> sources;
};

const SmallFolder& SmallDrawingFolder() {
  static const SmallFolder folder = [] {
    SmallFolder f;
    const QString sample = QStringLiteral(KORVALE_SAMPLES_DIR "/r2000_flange_cp932.dxf");
    for (int i = 0; i < kMaxThumbnails; ++i) {
      const QString path = f.dir.filePath(QStringLiteral("small%1.dxf").arg(i, 4, 10, QLatin1Char('0')));
      QFile::copy(sample, path);
      f.sources.push_back({path, path, QByteArray()});
    }
    return f;
  }();
  return folder;
}

void BM_SmallDrawingFolder2500(benchmark::State& state) {
  const SmallFolder& folder = SmallDrawingFolder();
  for (auto _ : state) {
    std::vector<TDxfbmp> items;
    MakeThumbnailItems(folder.sources, Options200x160(), {}, items);
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["perDrawingUs"] = benchmark::Counter(static_cast<double>(folder.sources.size()) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_SmallDrawingFolder2500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SmallDrawingFolderBytesFloor(benchmark::State& state) {
  const SmallFolder& folder = SmallDrawingFolder();
  for (auto _ : state) {
    for (const ThumbnailSource& source : folder.sources) {
      QFile file(source.readPath);
      if (file.open(QIODevice::ReadOnly)) benchmark::DoNotOptimize(file.readAll().size());
    }
  }
}
BENCHMARK(BM_SmallDrawingFolderBytesFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A DWG-shaped file of `size` bytes whose 200 x 150 bitmap preview lies at
// its start; the rest is a hole, so the file takes no disk space.
QString PreviewAtStart(const QTemporaryDir& dir, qint64 size) {
  QByteArray dib(40, '\0');
  qToLittleEndian<quint32>(40, dib.data());
  qToLittleEndian<qint32>(200, dib.data() + 4);
  qToLittleEndian<qint32>(150, dib.data() + 8);
  dib[12] = 1;
  dib[14] = 8;
  for (int i = 0; i < 256; ++i) dib.append(char(i)).append(char(i)).append(char(i)).append('\0');
  dib += QByteArray(200 * 150, '\x80');
  QByteArray head("AC1015");
  head.resize(0x100, '\0');
  qToLittleEndian<quint32>(0x40, head.data() + 13);
  head[0x40 + 30] = 2;
  qToLittleEndian<quint32>(0x100, head.data() + 0x40 + 31);
  qToLittleEndian<quint32>(quint32(dib.size()), head.data() + 0x40 + 35);
  const QString path = dir.filePath(QStringLiteral("big%1.dwg").arg(size));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(head + dib);
  file.resize(size);
  return path;
}

void BM_DwgPreviewOfFileSize(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = PreviewAtStart(dir, state.range(0));
  for (auto _ : state) {
    QImage picture;
    GetDwgThumbnail(path, picture);
    benchmark::DoNotOptimize(picture.bits());
  }
}
BENCHMARK(BM_DwgPreviewOfFileSize)->Arg(100 << 10)->Arg(100 << 20)->Unit(benchmark::kMicrosecond);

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
