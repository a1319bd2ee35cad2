#include "model/dxf_reader.h"

#include "model/array_growth.h"
#include "model/dxf_numbers.h"
#include "model/dxf_pair_reader.h"
#include "model/dxf_read_state.h"
#include "model/dxf_sections.h"
#include "model/layer_colour.h"
#include "model/unicode_escapes.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

const QString kReaderCaption = QStringLiteral("Pelthorne");

// Could not open or size the file: another program may hold it.
struct FileAccessError {};

int OpenForReading(const QString& fileName) {
  // A folder, a FIFO (whose open would wait for a writer) or a device is no drawing.
  const int fd = OpenRegularFile(fileName);
  if (fd < 0) throw FileAccessError{};
  return fd;
}

void ReportBadPair(MessageBoxes& messages, const QString& fileName, std::int64_t pairCount,
                   const QString& codeText, const QString& valueText, QString& errorReport) {
  const QString codeLine = QString::number(2 * pairCount - 1);
  const QString valueLine = QString::number(2 * pairCount);
  const QString text = QFileInfo(fileName).fileName() + QLatin1Char('\n') + codeLine +
                       QStringLiteral(" 行=") + codeText + QLatin1Char('\n') + valueLine +
                       QStringLiteral(" 行=") + valueText;
  messages.show(text, kReaderCaption, MessageIcon::None, MessageButtons::Ok);
  errorReport = codeLine + QLatin1Char(':') + codeText + QLatin1Char('/') + valueLine +
                QLatin1Char(':') + valueText;
}

// Big record arrays must stay in their own mappings, where growing them remaps
// pages instead of copying them. glibc raises its mapping threshold each time
// such an array is freed, after which the next drawing's arrays would be copied
// on every growth; a fixed threshold keeps every read like the first.
void KeepLargeArraysMapped() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    return true;
  }();
  (void)done;
}

void RunFinalSteps(DrawingModel& model) {
  if (model.LayerAry.empty()) AppendDefaultLayer(model, kLayerZero);
  DecodeUnicodeEscapes(model.BlkTextAry);
  DecodeUnicodeEscapes(model.EntTextAry);
}

}  // namespace

TextEncoding EncodingForVersion(const QString& acadVer) {
  return QString::compare(acadVer, QStringLiteral("AC1021"), Qt::CaseSensitive) < 0
             ? TextEncoding::AnsiCodePage
             : TextEncoding::Utf8;
}

namespace {

void ShowReadFailure(MessageBoxes& messages, WindowParent parent, QString& errorReport) {
  errorReport = QStringLiteral("error");
  if (parent != WindowParent::None) {
    messages.show(QStringLiteral("DXFファイル読み込み失敗．"), kReaderCaption, MessageIcon::None, MessageButtons::Ok);
  }
}

// Reads every pair of the source into the model. `size` is the input's size in
// bytes, for reserving and for the progress steps.
void ReadPairs(DxfReadState& state, DxfLineSource& source, long long size, ProgressIndicator* progress,
               MessageBoxes& messages, WindowParent parent, const QString& fileName, TextEncoding encoding,
               QString& errorReport) {
  ReserveForFileSize(state.model, size);
  std::int64_t step = 0;
  if (progress) {
    progress->setPosition(0);
    progress->setMaximum(50);
    const std::int64_t estimatedPairs = static_cast<std::int64_t>(size) * 65 / 1024;
    step = estimatedPairs / 50 + 1;
  }

  std::int64_t pairCount = 0;
  DxfPair pair;
  try {
    std::optional<std::int32_t> code;
    while (source.nextPair(pair.codeText, pair.value, code)) {
      ++pairCount;
      if (progress && pairCount % step == 0) progress->setPosition(progress->position() + 1);
      pair.code = code ? *code : kNoCode;
      TakePair(state, pair);
    }
  } catch (const DxfLineTooLong&) {
    // Not a pair that fails to convert: the file is no DXF from here on.
    // What was read before stays, as after a bad pair.
    ShowReadFailure(messages, parent, errorReport);
  } catch (const std::exception&) {
    ReportBadPair(messages, fileName, pairCount, DecodeText(pair.codeText, encoding),
                  DecodeText(pair.value, encoding), errorReport);
  }
}

}  // namespace

void ReadDxf(DrawingModel& model, const QString& fileName, ProgressIndicator* progress,
             MessageBoxes& messages, WindowParent parent, QString& errorReport,
             TextEncoding encoding, QString& version) {
  KeepLargeArraysMapped();
  errorReport.clear();
  version.clear();
  ClearDrawingModel(model);
  DxfReadState state(model, encoding);

  if (QFileInfo::exists(fileName)) {
    try {
      const int fd = OpenForReading(fileName);
      struct stat info {};
      ::fstat(fd, &info);
      DxfLineSource source(fd, encoding == TextEncoding::Utf8);
      ReadPairs(state, source, static_cast<long long>(info.st_size), progress, messages, parent, fileName, encoding,
                errorReport);
    } catch (const FileAccessError&) {
      errorReport = QStringLiteral("busy");
      if (parent != WindowParent::None) {
        messages.show(QStringLiteral("DXFファイルは使用中です．"), kReaderCaption,
                      MessageIcon::None, MessageButtons::Ok);
      }
    } catch (const std::exception&) {
      ShowReadFailure(messages, parent, errorReport);
    }
  }
  RunFinalSteps(model);
  version = state.version;
}

void ReadDxfBytes(DrawingModel& model, const QByteArray& bytes, const QString& fileName, ProgressIndicator* progress,
                  MessageBoxes& messages, WindowParent parent, QString& errorReport, TextEncoding encoding,
                  QString& version) {
  KeepLargeArraysMapped();
  errorReport.clear();
  version.clear();
  ClearDrawingModel(model);
  DxfReadState state(model, encoding);
  try {
    DxfLineSource source(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         encoding == TextEncoding::Utf8);
    ReadPairs(state, source, bytes.size(), progress, messages, parent, fileName, encoding, errorReport);
  } catch (const std::exception&) {
    ShowReadFailure(messages, parent, errorReport);
  }
  RunFinalSteps(model);
  version = state.version;
}
