#include "fuzz/fuzz_targets.h"

#include "settings/settings_file.h"
#include "cad/insert_to_cad.h"
#include "cad/target_cad_list.h"
#include "converter/dxf_repair.h"
#include "browser/dwg_image.h"
#include "browser/dwg_thumbnail.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnail_cells.h"
#include "model/dxf_reader.h"
#include "model/header_probes.h"
#include "model/jww_reader.h"
#include "model/unicode_escapes.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"
#include "platform/recording_canvas.h"
#include "platform/silent_abort.h"
#include "render/box_index.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "render/text_layout.h"
#include "render/view.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QString>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVALE_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVALE_FUZZ_ASAN 1
#endif
#ifdef KORVALE_FUZZ_ASAN
#include <sanitizer/lsan_interface.h>
#endif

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

// Qt's warnings about damaged pictures would be printed for every input.
void QuietQt() {
  static const bool quiet = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
  }();
  (void)quiet;
}

// Painting needs a GUI application (fonts); the fuzz programs and the tests
// have none of their own, so the first painting target makes one, off screen.
// Fontconfig keeps a little memory it never frees; it is made here, once,
// outside the leak checker's sight.
void EnsureGuiApplication() {
  QuietQt();
  if (QCoreApplication::instance()) return;
#ifdef KORVALE_FUZZ_ASAN
  __lsan_disable();
#endif
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "korvale-fuzz";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // QCoreApplication::instance() from now on
  QImage warm(8, 8, QImage::Format_RGB32);
  QPainter painter(&warm);
  painter.drawText(0, 8, QStringLiteral("a"));
  painter.end();
#ifdef KORVALE_FUZZ_ASAN
  __lsan_enable();
#endif
}

// Qt's picture readers are not instrumented, so the fuzzer cannot tell inputs
// apart by what they make of them. Each kind of outcome (pixel format, size
// and colour count by powers of two) is given a function of its own here.
volatile std::size_t lastOutcome = 0;
template <std::size_t N>
[[gnu::noinline]] void Outcome() {
  lastOutcome = N;
}
constexpr std::size_t kOutcomes = 96;
constexpr auto kOutcomeMarks = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<void (*)(), sizeof...(I)>{&Outcome<I>...};
}(std::make_index_sequence<kOutcomes>{});

void NoteOutcome(const QImage& picture) {
  const auto powerOfTwo = [](int value) {
    return static_cast<std::size_t>(std::bit_width(static_cast<unsigned>(std::max(value, 0))));
  };
  kOutcomeMarks[std::min<std::size_t>(static_cast<std::size_t>(picture.format()), 39)]();
  kOutcomeMarks[40 + std::min<std::size_t>(powerOfTwo(picture.width()), 15)]();
  kOutcomeMarks[56 + std::min<std::size_t>(powerOfTwo(picture.height()), 15)]();
  kOutcomeMarks[72 + std::min<std::size_t>(powerOfTwo(picture.colorCount()), 9)]();
  kOutcomeMarks[82 + std::min<std::size_t>(powerOfTwo(picture.depth()), 6)]();
  if (picture.hasAlphaChannel()) kOutcomeMarks[89]();
}

// A broken promise of the code under test: the fuzzer reports it as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Prepares and draws what a reader made of an input, as opening a drawing does.
void PrepareAndDraw(DrawingModel& model) {
  // A small budget: the point is that expansion stops, not how far it gets.
  // (Each record expanded is also drawn and recorded, in fresh memory.)
  PrepareHooks hooks;
  hooks.expansionBudget = 5'000;
  ViewState view;
  const WorldBox extents = PrepareModel(model, hooks);
  view.ExtMin = extents.min;
  view.ExtMax = extents.max;
  ZoomToExtents(view);
  // One canvas for every input, set back to a new one's state after each:
  // the calls of a big drawing would otherwise take fresh memory for every
  // input. (Set back within the input, so that what the calls held is freed
  // there too and the fuzzer sees no memory kept from one input to the next.)
  static RecordingCanvas canvas;
  FigureIndexCache index;
  // Seen whole, then 64 times closer on the middle, where linetypes that are
  // too fine to show whole are dashed.
  for (const double zoom : {1.0, 64.0}) {
    DrawDxf(model, canvas,
            DrawRequest{.centre = view.ViewCenter,
                        .fitWidth = view.FitWidth,
                        .fitHeight = view.FitHeight,
                        .origin = {320, 240},
                        .pixWidth = 640,
                        .pixHeight = 480,
                        .zoom = view.ZoomFactor * zoom,
                        .colourMode = 0,
                        .culling = Culling::CullToWindow,
                        .figureIndex = &index});
    canvas.reset();
  }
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
  PrepareAndDraw(model);
}

void FuzzJwwReader(const std::uint8_t* data, std::size_t size) {
  DrawingModel model;
  const JwwRead read = ReadJwwBytes(model, Bytes(data, size));
  Require(read.stoppedAt <= static_cast<qint64>(size));  // it stopped within the input
  if (!read.read) return;
  PrepareAndDraw(model);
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
  // Lines the program does not own come through a write untouched. (Looked up
  // whole: searching the written text for a line of megabytes takes hours.)
  QSet<QByteArray> written;
  for (const QByteArray& line : after.split('\n')) written.insert(line.trimmed());
  for (const QByteArray& line : before.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';') && !trimmed.contains('\r') && !trimmed.contains('\0')) Require(written.contains(trimmed));
  }
}

void FuzzDwgPreview(const std::uint8_t* data, std::size_t size) {
  QuietQt();
  const QByteArray bytes = Bytes(data, size);
  QImage preview;
  try {
    GetDwgThumbnailFromBytes(bytes, preview);
  } catch (const SilentAbort&) {
    return;
  }
  NoteOutcome(preview);
  QImage target(200, 136, QImage::Format_RGB32);
  FitPreview(preview, target, qRgb(0, 0, 0), StretchMode::WhiteWins, true);
}

void FuzzDxfRepair(const std::uint8_t* data, std::size_t size) {
  const std::string_view dxf(reinterpret_cast<const char*>(data), size);
  const DxfRepair repair{.offLayers = {"10", "1A"}};
  const RepairedDxf once = RepairDxf(dxf, repair);
  if (!once.complete) return;
  const RepairedDxf twice = RepairDxf(once.text, repair);
  if (!twice.complete || twice.text != once.text || twice.layersMended != 0 || twice.breaksMended != 0) std::abort();
}

void FuzzThumbnailCache(const std::uint8_t* data, std::size_t size) {
  EnsureGuiApplication();
  TDxfbmp item;
  item.bmp = LoadThumbnailCacheFromBytes(Bytes(data, size));
  // A file that cannot be loaded ends the list's build; there is nothing to paint.
  if (item.bmp.isNull()) return;
  NoteOutcome(item.bmp);
  item.name = QStringLiteral("/drawings/plan.dxf");
  item.imgFlag = true;
  const QSize cell(200, 160);
  QImage grid(cell, QImage::Format_RGB32);
  QPainter painter(&grid);
  PaintThumbnailCell(painter, QRect(QPoint(0, 0), cell), &item, true, cell);
}

void FuzzTargetCadList(const std::uint8_t* data, std::size_t size) {
  // Read as the program reads the list and written back in the encoding read:
  // what is written reads back as the same lines, and what cannot be (bytes
  // that could not be read, characters the encoding lacks) is not written.
  const TargetCadList first = ParseTargetCadList(Bytes(data, size));
  const std::optional<QByteArray> written = EncodeTargetCadList(first.lines, first.encoding);
  if (written) {
    const TargetCadList second = ParseTargetCadList(*written);
    Require(second.lines == first.lines);
    const std::optional<QByteArray> again = EncodeTargetCadList(second.lines, second.encoding);
    Require(again && ParseTargetCadList(*again).lines == second.lines);
  } else {
    // Well-formed UTF-8 without a mark always goes back, unless it names U+FFFD itself.
    Require(first.encoding != ListFileEncoding::Utf8 ||
            std::any_of(first.lines.begin(), first.lines.end(),
                        [](const QString& line) { return line.contains(QChar::ReplacementCharacter); }));
  }
  for (const QString& line : first.lines) {
    const TargetCadEntry entry = SplitTargetCadRow(line);
    (void)TargetCadNameFor(first.lines, entry.progId);
  }
}

void FuzzCadCommands(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(Bytes(data, size));
  // Whatever a command names, rebuilding the command from it gives the same text.
  if (const std::optional<QString> path = ParseInsertCommandText(text)) Require(InsertCommandText(*path) == text);
  // A name Korvale lets through reaches the CAD exactly as it is, never as
  // another file or a second command.
  if (IsSafeInsertFileName(text)) {
    const std::optional<QString> named = ParseInsertCommandText(InsertCommandText(text));
    Require(named && *named == text);
  }
}

namespace {

const FuzzTarget kFuzzTargets[] = {
    {"dxf_reader", FuzzDxfReader},
    {"jww_reader", FuzzJwwReader},
    {"header_probes", FuzzHeaderProbes},
    {"text_decoders", FuzzTextDecoders},
    {"settings_file", FuzzSettingsFile},
    {"dwg_preview", FuzzDwgPreview},
    {"thumbnail_cache", FuzzThumbnailCache},
    {"target_cad_list", FuzzTargetCadList},
    {"cad_commands", FuzzCadCommands},
    {"dxf_repair", FuzzDxfRepair},
};

}  // namespace

std::span<const FuzzTarget> FuzzTargets() { return kFuzzTargets; }

FuzzFunction FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : kFuzzTargets) {
    if (name == target.name) return target.run;
  }
  return nullptr;
}
