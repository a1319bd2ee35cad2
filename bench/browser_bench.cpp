// The drawing browser on large folders, made in a temporary folder when the
// benchmark starts: the folder scan of 20 000 entries of which 2 000 are
// drawings (target 0.2 s, events let through as the window does), and the
// expansion of a folder with 5 000 subfolders in the tree (target 0.5 s).
#include "app/main_window.h"
#include "browser/folder_listing.h"
#include "browser/folder_scan.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 20'000;
constexpr int kDrawings = 2'000;
constexpr int kSubfolders = 5'000;

struct Folders {
  QTemporaryDir dir;
  QByteArray scanned;   // 20 000 entries
  QByteArray parent;    // holds "many"
  QByteArray many;      // 5 000 subfolders
};

void Touch(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

Folders& BenchFolders() {
  static Folders folders = [] {
    Folders f;
    const QByteArray root = QFile::encodeName(f.dir.path());
    f.scanned = root + "/scanned";
    ::mkdir(f.scanned.constData(), 0755);
    // Half the drawings DXF, half DWG, in mixed case; of the rest, some match
    // "*.d??" (and are looked at) and some do not.
    const char* const others[] = {".dwl", ".doc", ".txt", ".png", ".bak"};
    for (int i = 0; i < kEntries; ++i) {
      QByteArray name = "drawing_" + QByteArray::number(i * 7919 % kEntries);
      if (i < kDrawings) {
        name += i % 2 ? ".DXF" : ".dwg";
      } else {
        name += others[i % 5];
      }
      Touch(f.scanned + '/' + name);
    }
    f.parent = root + "/tree";
    f.many = f.parent + "/many";
    ::mkdir(f.parent.constData(), 0755);
    ::mkdir(f.many.constData(), 0755);
    for (int i = 0; i < kSubfolders; ++i) {
      const QByteArray sub = f.many + "/folder_" + QByteArray::number(i * 2503 % kSubfolders);
      ::mkdir(sub.constData(), 0755);
      if (i % 10 == 0) ::mkdir((sub + "/inner").constData(), 0755);
    }
    return f;
  }();
  return folders;
}

struct Window {
  QTemporaryDir home;
  std::unique_ptr<TForm1> form;
  Window() {
    TForm1::Options options;
    options.settingsPath = home.filePath(QStringLiteral("Korvale2025.ini"));
    options.conversionFolder = home.filePath(QStringLiteral("cache/converted"));
    form = std::make_unique<TForm1>(options);
    form->resize(1200, 800);
    form->show();
    QCoreApplication::processEvents();
  }
};

void BM_ScanFolder(benchmark::State& state) {
  const Folders& f = BenchFolders();
  size_t kept = 0;
  for (auto _ : state) {
    const FolderScan scan = ScanFolder(f.scanned, {[] {
                                                     QCoreApplication::processEvents();
                                                     return true;
                                                   },
                                                   nullptr});
    kept = scan.files.size();
    benchmark::DoNotOptimize(scan.files.data());
  }
  state.counters["drawings"] = static_cast<double>(kept);
}
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole scan as the window runs it on the list page: the status texts,
// the grid of 2 000 rows, events let through for every matching entry.
void BM_Label1Click(benchmark::State& state) {
  const Folders& f = BenchFolders();
  Window window;
  window.form->OpenPathArgument(f.scanned);
  for (auto _ : state) window.form->Label1Click();
  state.counters["rows"] = window.form->findChild<QTableWidget*>(QStringLiteral("StringGrid1"))->rowCount();
}
BENCHMARK(BM_Label1Click)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListSubfolders(benchmark::State& state) {
  const Folders& f = BenchFolders();
  std::vector<FolderEntry> entries;
  for (auto _ : state) {
    ListSubfolders(f.many, {}, entries);
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["folders"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ListSubfolders)->Unit(benchmark::kMillisecond)->Iterations(10);

// Expanding the node of the folder with 5 000 subfolders in the tree: listing,
// expand buttons of every subfolder, icons, nodes and painting.
void BM_ExpandFolderNode(benchmark::State& state) {
  const Folders& f = BenchFolders();
  Window window;
  window.form->OpenPathArgument(f.parent);
  window.form->action(QStringLiteral("N44"))->trigger();  // the tree's top becomes "tree"
  auto* tree = window.form->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
  QTreeWidgetItem* many = tree->topLevelItem(0)->child(0);
  for (auto _ : state) {
    many->setExpanded(true);
    QCoreApplication::processEvents();  // painted
    state.PauseTiming();
    many->setExpanded(false);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  many->setExpanded(true);
  state.counters["children"] = many->childCount();
}
BENCHMARK(BM_ExpandFolderNode)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  BenchFolders();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
