/*
 * Takes a path through checks that run from cheap to costly: existence, name, plain file,
 * signature, and for a nameless kind the first bytes. A Jw_cad drawing then goes straight to its
 * own reader. A DWG or binary DXF goes through the converter when the policy and the converter
 * allow it, and the resulting text DXF is read in place of the original. Each step that fails sets
 * its outcome and returns at once, so the cells filled before that point stay in the result.
 */
#include "model/open_drawing.h"

#include "model/header_probes.h"
#include "model/jww_reader.h"
#include "model/version_labels.h"

#include <QFileInfo>

namespace {

// Tells the caller a conversion runs for as long as it lives.
class ConversionRunning {
public:
  // Keeps a reference, so the options must outlive this object. Either callback may be unset.
  ConversionRunning(const OpenDrawingOptions& options, const QString& busyText) : options_(options) {
    if (options_.status) options_.status(busyText);
    if (options_.converting) options_.converting(true);
  }
  // Runs on every way out of the scope, so the caller is never left marked as converting.
  ~ConversionRunning() {
    if (options_.converting) options_.converting(false);
    if (options_.status) options_.status(QString());
  }
  // A copy would send the closing signals a second time.
  ConversionRunning(const ConversionRunning&) = delete;
  ConversionRunning& operator=(const ConversionRunning&) = delete;

private:
  const OpenDrawingOptions& options_;
};

// The text DXF the converter made of `path`, or empty when it made none.
// An earlier conversion of the file in its present state is used again.
QString Converted(const QString& path, const QString& busyText, const OpenDrawingOptions& options,
                  MessageBoxes& messages, QString& failure) {
  const DrawingConverter& converter = options.converter;
  QString target;
  {
    // The inner scope ends the busy state before the output is checked.
    const ConversionRunning running(options, busyText);
    target = ConvertIntoFolder(converter.exePath, path, converter.conversionFolder, converter.window, messages,
                               converter.wait, &failure);
  }
  // The converter's own reason is kept; the checks below give theirs only when it reported none.
  if (!failure.isEmpty()) return QString();
  QString signature;
  if (!QFileInfo(target).isFile() || !ReadSignature(target, signature)) {
    failure = QStringLiteral("変換プログラムが DXF を出力しませんでした");
    return QString();
  }
  // A converter can leave a file that is still binary, which the text reader could not use.
  if (IsBinaryDrawingSignature(signature)) {
    failure = QStringLiteral("変換プログラムの出力がテキスト DXF ではありません");
    return QString();
  }
  return target;
}

// A Jw_cad drawing, read as it is for every use.
void ReadJwwDrawing(DrawingModel& model, const QString& path, const OpenDrawingOptions& options,
                    OpenedDrawing& opened) {
  if (options.reading) options.reading();
  const JwwRead read = ReadJww(model, path);
  if (!read.read) {
    opened.outcome = OpenOutcome::Unreadable;
    return;
  }
  opened.versionLabel = read.versionCell();
  opened.versionCell = opened.versionLabel;
  // A drawing that stopped early still counts as read; its "BYTE:PART" report lands in the status
  // cell.
  opened.statusCell = read.errorReport;
  opened.read.read = true;
  opened.read.errorReport = read.errorReport;
  opened.read.encoding = EncodingChoice{TextEncoding::AnsiCodePage, QString()};
  opened.outcome = OpenOutcome::Read;
}

}  // namespace

OpeningPolicy PolicyFor(DrawingUse use) {
  switch (use) {
    case DrawingUse::Opening:
      return {.converts = true, .readsAnyName = false, .readsBinaryDxfAsText = true, .parent = WindowParent::MainWindow};
    case DrawingUse::Printing: return {.converts = true, .readsAnyName = false, .parent = WindowParent::MainWindow};
    case DrawingUse::Thumbnail:
      return {.converts = false, .readsAnyName = false, .parent = WindowParent::MainWindow};
    case DrawingUse::Search: return {.converts = true, .readsAnyName = false, .parent = WindowParent::None};
    case DrawingUse::Tool: return {.converts = true, .readsAnyName = true, .parent = WindowParent::None};
  }
  // Reached only by a value outside the enum; the defaults convert nothing and demand a drawing's
  // name.
  return {};
}

DrawingConverter ChosenConverter(const QString& registered, const QString& defaultConverter) {
  DrawingConverter converter;
  converter.exePath = registered.isEmpty() ? defaultConverter : registered;
  // Set even when the default path is empty too; isUsable() then refuses the converter.
  converter.dwgOnly = registered.isEmpty();
  return converter;
}

bool DrawingConverter::isUsable() const {
  return !exePath.isEmpty() && QFileInfo(exePath).isFile() && !conversionFolder.isEmpty();
}

OpenedDrawing OpenDrawing(DrawingModel& model, const QString& path, DrawingUse use, MessageBoxes& messages,
                          const OpenDrawingOptions& options, const QString& name) {
  const OpeningPolicy policy = PolicyFor(use);
  OpenedDrawing opened;
  const QString listedName = name.isEmpty() ? QFileInfo(path).fileName() : name;
  opened.kind = DrawingKindOfName(listedName);
  const QFileInfo file(path);
  if (!file.exists()) {
    opened.outcome = OpenOutcome::NotFound;
    return opened;
  }
  // Comes before the plain-file check, so a folder without a drawing's name ends as NotADrawing,
  // not NotAFile.
  if (opened.kind == DrawingKind::None && !policy.readsAnyName) {
    opened.outcome = OpenOutcome::NotADrawing;
    return opened;
  }
  // A pipe or device would block the probes, or never end.
  if (!file.isFile()) {
    opened.outcome = OpenOutcome::NotAFile;
    return opened;
  }
  if (!ReadSignature(path, opened.signature)) {
    opened.outcome = OpenOutcome::Unreadable;
    return opened;
  }
  opened.binary = IsBinaryDrawingSignature(opened.signature);
  QByteArray firstBytes;
  // Read only when the name gives no kind; otherwise firstBytes stays empty.
  if (opened.kind == DrawingKind::None && !ReadFirstBytes(path, kJwwStartLength, firstBytes)) {
    opened.outcome = OpenOutcome::Unreadable;
    return opened;
  }
  // The kind taken from the name was provisional: from here on the signature and first bytes count
  // too.
  opened.kind = DrawingKindOfFile(listedName, opened.signature, firstBytes);
  if (opened.kind == DrawingKind::Jww) {
    ReadJwwDrawing(model, path, options, opened);
    return opened;
  }

  QString source = path;
  QString busyText;
  if (opened.kind == DrawingKind::Dwg) {
    DwgVersionLabel(opened.signature, opened.versionLabel);
    opened.versionCell = opened.versionLabel + QStringLiteral(" DWG");
    opened.statusCell = QStringLiteral("DWG");
    busyText = QStringLiteral("DWG->DXF変換中 ... ");
  } else if (opened.binary) {
    DxfVersionLabel(opened.signature, opened.versionLabel);
    opened.versionCell = opened.versionLabel + QStringLiteral(" DXF");
    opened.statusCell = QStringLiteral("BinaryDXF");
    busyText = QStringLiteral("DXF->DXF 変換中 ... ");
  }
  // A busy text is set only for a DWG or binary content, so an empty one means the file is read
  // directly.
  if (!busyText.isEmpty()) {
    // Korvale's own converter takes a DWG by its name or its stamp, never a binary DXF.
    const bool converterReads = !options.converter.dwgOnly || opened.kind == DrawingKind::Dwg ||
                                IsDwgStamp(opened.signature);
    // If any of the three fails, a DXF may still be read as text below, but a DWG ends as
    // NeedsConverter.
    if (policy.converts && converterReads && options.converter.isUsable()) {
      source = Converted(path, busyText, options, messages, opened.conversionFailure);
      if (source.isEmpty()) {
        opened.outcome = OpenOutcome::ConversionFailed;
        return opened;
      }
      opened.converted = true;
    } else if (opened.kind == DrawingKind::Dxf && policy.readsBinaryDxfAsText) {
      opened.unconverted = true;
    } else {
      opened.outcome = OpenOutcome::NeedsConverter;
      return opened;
    }
  }

  if (options.reading) options.reading();
  TextDxfReadOptions reading;
  reading.progress = options.progress;
  reading.parent = policy.parent;
  reading.encoding = options.encoding;
  opened.read = ReadTextDxf(model, source, messages, reading);
  if (!opened.read.read) {
    opened.outcome = OpenOutcome::Unreadable;
    return opened;
  }
  // Still empty only for a text DXF. A converted drawing keeps the label of its original, so a DWG
  // stamped AC1015 stays "R2000 DWG" whatever version the converter wrote.
  if (opened.versionCell.isEmpty()) {
    DxfVersionLabel(opened.read.version, opened.versionLabel);
    opened.versionCell = opened.versionLabel + QStringLiteral(" DXF");
  }
  // Replaces "DWG" or "BinaryDXF" only when the reader has something to say.
  if (!opened.read.statusText().isEmpty()) opened.statusCell = opened.read.statusText();
  opened.outcome = OpenOutcome::Read;
  return opened;
}
