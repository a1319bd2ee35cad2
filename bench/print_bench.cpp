// The list print of the drawing corpus (../shared/corpus, 98 drawings) to an
// A4 PDF at 2 × 4 cells a page, 600 dpi: time and the PDF's size.
#include "output/printing.h"
#include "platform/qt_canvas.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>

namespace {

const QString kCorpus = QStringLiteral(KORVALE_CORPUS_DIR);

std::vector<ListedDrawing> CorpusDrawings() {
  std::vector<ListedDrawing> files;
  QDirIterator it(kCorpus, {QStringLiteral("*.dxf"), QStringLiteral("*.dwg")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.push_back({QFileInfo(path).fileName(), path});
  }
  // By name, as a file list would hold them, DWG and DXF mixed.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
  });
  return files;
}

void BM_CorpusListPrint(benchmark::State& state) {
  const std::vector<ListedDrawing> files = CorpusDrawings();
  if (files.empty()) {
    state.SkipWithError("corpus not here");
    return;
  }
  QTemporaryDir dir;
  // KORVALE_PRINT_PDF keeps the last PDF where it says, to look at.
  const QString keep = qEnvironmentVariable("KORVALE_PRINT_PDF");
  const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("corpus.pdf")) : keep;
  RecordingMessageBoxes messages;
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(600);
    PrintHooks hooks;
    hooks.messages = &messages;
    PrintAll(printer, files, 2, 4, 1, {}, hooks);
  }
  state.counters["drawings"] = static_cast<double>(files.size());
  state.counters["pdf_MB"] = static_cast<double>(QFileInfo(pdf).size()) / 1e6;
  state.counters["messages"] = static_cast<double>(messages.shown().size());
  for (const ShownMessage& shown : messages.shown()) qWarning("%s: %s", qPrintable(shown.caption), qPrintable(shown.text));
}
BENCHMARK(BM_CorpusListPrint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
