// korvale_fresh_open_window DRAWING: what `korvale DRAWING` does in a fresh
// process, with the detail view 1920x1000 pixels: the window starts as the
// program's own does, opens the drawing from the event loop, and once the
// first picture is on the page prints one line and ends:
//   panel3=SECONDS startToShownMs=MS rssMB=MB peakRssMB=MB
// panel3 is what status panel 3 shows; startToShownMs runs from the start
// of the process. fresh_open_bench.cpp starts it and reads that line.
// Run it with QT_QPA_PLATFORM=offscreen; the settings go to a folder of its
// own, so a user's are neither read nor changed.
#include "app/main_window.h"
#include "model/converter.h"
#include "platform/qt_canvas.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the process started (its start time in /proc, in clock
// ticks since boot, against CLOCK_BOOTTIME).
double MsSinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  if (close < 0) return -1;
  // Field 22 (starttime), counted from field 3 just after the name.
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  if (fields.size() < 20) return -1;
  const double startMs = fields[19].toDouble() * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6 - startMs;
}

// VmRSS and VmHWM from /proc/self/status, in MiB.
double StatusMegabytes(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvale_fresh_open_window DRAWING\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvale2025a"));
  InstallFontSubstitutes();
  QFont font(DefaultCanvasFace());
  font.setPixelSize(12);
  QApplication::setFont(font);
  QTemporaryDir settings;
  if (!settings.isValid()) return 2;
  TForm1::Options options;
  options.settingsPath = settings.filePath(QStringLiteral("Korvale2025.ini"));
  options.conversionFolder = settings.filePath(QStringLiteral("converted"));
  options.defaultConverter = DefaultConverterPath();
  TForm1 window(options);
  window.show();
  // The detail view 1920x1000: the window grows by what its view lacks.
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1000;
  QWidget* detail = window.detailImageWidget();
  // The page the drawing opens on, so that its view is laid out.
  window.pages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  for (int round = 0; round < 5 && detail->size() != QSize(kWidth, kHeight); ++round) {
    window.resize(window.size() + QSize(kWidth, kHeight) - detail->size());
    QCoreApplication::processEvents();
  }
  const QByteArray path(argv[1]);
  int status = 0;
  QTimer::singleShot(0, &window, [&] {
    window.OpenPathArgument(path);
    const QImage& picture = window.detailImage();
    if (picture.size() != QSize(kWidth, kHeight)) {
      std::fprintf(stderr, "the detail view is %dx%d, not %dx%d\n", picture.width(), picture.height(), kWidth, kHeight);
      status = 1;
    }
    std::printf("panel3=%s startToShownMs=%.1f rssMB=%.1f peakRssMB=%.1f\n",
                window.statusPanel(3)->text().toUtf8().constData(), MsSinceProcessStart(), StatusMegabytes("VmRSS:"),
                StatusMegabytes("VmHWM:"));
    std::fflush(stdout);
    QCoreApplication::exit(status);
  });
  return app.exec();
}
