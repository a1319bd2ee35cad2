#include "fuzz/fuzz_targets.h"

#include "app/settings_file.h"
#include "browser/dwg_image.h"
#include "browser/dwg_thumbnail.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnail_cells.h"
#include "model/dxf_reader.h"
#include "model/header_probes.h"
#include "model/unicode_escapes.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"
#include "platform/recording_canvas.h"
#include "platform/silent_abort.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "render/text_layout.h"
#include "render/view.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <QTemporaryFile>
#include <cstdlib>

namespace {

// The input as a file, as the readers take their input.
class InputFile {
public:
  InputFile(const std::uint8_t* data, std::size_t size) {
    if (!file_.open()) return;
    file_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file_.flush();
    ok_ = true;
  }
  bool ok() const { return ok_; }
  QString path() const { return file_.fileName(); }

private:
  QTemporaryFile file_;
  bool ok_ = false;
};

// The input without a copy; it lives as long as the call.
QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Painting needs a GUI application (fonts); the fuzz programs and the tests
// have none of their own, so the first painting target makes one, off screen.
void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "korvale-fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* const application = new QGuiApplication(argc, argv);
  (void)application;
}

// A broken promise of the code under test: the fuzzer reports it as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

void FuzzDxfReader(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = Bytes(data, size);
  QString version;
  ProbeAcadVerIn(bytes, version);
  DrawingModel model;
  RecordingMessageBoxes messages;
  StoredProgress progress;
  QString errorReport;
  QString readVersion;
  ReadDxfBytes(model, bytes, QStringLiteral("fuzz.dxf"), &progress, messages, WindowParent::MainWindow, errorReport,
               EncodingForVersion(version), readVersion);
  // A small budget: the point is that expansion stops, not how far it gets.
  PrepareHooks hooks;
  hooks.expansionBudget = 200'000;
  ViewState view;
  const WorldBox extents = PrepareModel(model, hooks);
  view.ExtMin = extents.min;
  view.ExtMax = extents.max;
  ZoomToExtents(view);
  RecordingCanvas canvas;
  DrawDxf(model, QString(), view.ViewCenter, 0, view.FitWidth, view.FitHeight, 1, canvas, {320, 240}, 640, 480,
          view.ZoomFactor, 0, Culling::CullToWindow, Thinning::Full);
}

void FuzzHeaderProbes(const std::uint8_t* data, std::size_t size) {
  const InputFile input(data, size);
  if (!input.ok()) return;
  QString result;
  ReadSignature(input.path(), result);
  IsBinaryDrawingSignature(result);
  ProbeDwgCodePage(input.path(), result);
  ProbeAcadVer(input.path(), result);
}

void FuzzTextDecoders(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString decoded = text;
  DecodeUnicodeEscapesIn(decoded);
  DecodeMultibyteEscapesIn(decoded);
  const QString special = ReplaceSpecialCodes(decoded);
  QStringList lines;
  const int count = SplitMtextLines(special, lines);
  Require(count == lines.size());
  for (const QString& line : lines) DecodeMtextFormat(line);
}

void FuzzSettingsFile(const std::uint8_t* data, std::size_t size) {
  const QByteArray before = Bytes(data, size);
  const KorvaleSettings first = ReadSettingsFromBytes(before, 10, 20, QStringLiteral("/home"));
  const QByteArray after = WriteSettingsToBytes(before, first);
  const KorvaleSettings second = ReadSettingsFromBytes(after, 10, 20, QStringLiteral("/home"));
  Require(first == second);
  // Lines the program does not own come through a write untouched.
  for (const QByteArray& line : before.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';') && !trimmed.contains('\r') && !trimmed.contains('\0')) Require(after.contains(trimmed));
  }
}

void FuzzDwgPreview(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = Bytes(data, size);
  QImage preview;
  try {
    GetDwgThumbnailFromBytes(bytes, preview);
  } catch (const SilentAbort&) {
    return;
  }
  QImage target(200, 136, QImage::Format_RGB32);
  FitPreview(preview, target, qRgb(0, 0, 0), StretchMode::WhiteWins, true);
}

void FuzzThumbnailCache(const std::uint8_t* data, std::size_t size) {
  EnsureGuiApplication();
  TDxfbmp item;
  item.bmp = LoadThumbnailCacheFromBytes(Bytes(data, size));
  // A file that cannot be loaded ends the list's build; there is nothing to paint.
  if (item.bmp.isNull()) return;
  item.name = QStringLiteral("/drawings/plan.dxf");
  item.imgFlag = true;
  const QSize cell(200, 160);
  QImage grid(cell, QImage::Format_RGB32);
  QPainter painter(&grid);
  PaintThumbnailCell(painter, QRect(QPoint(0, 0), cell), &item, true, cell);
}

namespace {

const FuzzTarget kFuzzTargets[] = {
    {"dxf_reader", FuzzDxfReader},
    {"header_probes", FuzzHeaderProbes},
    {"text_decoders", FuzzTextDecoders},
    {"settings_file", FuzzSettingsFile},
    {"dwg_preview", FuzzDwgPreview},
    {"thumbnail_cache", FuzzThumbnailCache},
};

}  // namespace

std::span<const FuzzTarget> FuzzTargets() { return kFuzzTargets; }

FuzzFunction FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : kFuzzTargets) {
    if (name == target.name) return target.run;
  }
  return nullptr;
}
