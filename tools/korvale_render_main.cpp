// korvale-render: one drawing to a picture, as Korvale's thumbnails show it,
// on the device the output's extension names.
#include "output/picture_files.h"
#include "platform/qt_canvas.h"
#include "render/decomposition.h"
#include "tools/render_file.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: korvale-render [--size WxH] [--mode 0|1|2] [--background black|white] "
               "INPUT OUTPUT.png|.bmp|.svg|.pdf|.emf|.wmf\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen while QGuiApplication is being constructed, so the default has
  // to be in place before that. Offscreen lets the tool run without a display, and a value the
  // caller has set stays in force.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  RenderRequest request;
  QStringList files;
  const QStringList arguments = app.arguments().mid(1);
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // An option given last, without its value, matches none of the value branches and ends in the
    // "--" branch as a usage error.
    const bool hasValue = i + 1 < arguments.size();
    if (argument == QLatin1String("--size") && hasValue) {
      // At most five digits a side keeps toInt from overflowing; the range check then narrows it.
      // 800x600 passes, 99999x1 fits the pattern but exceeds 20000, and 0x600 fails the lower
      // bound.
      const QRegularExpressionMatch size =
          QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(arguments[++i]);
      if (!size.hasMatch()) return Usage();
      request.width = size.captured(1).toInt();
      request.height = size.captured(2).toInt();
      if (request.width < 1 || request.height < 1 || request.width > 20000 || request.height > 20000) return Usage();
    } else if (argument == QLatin1String("--mode") && hasValue) {
      const QString mode = arguments[++i];
      if (mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("2")) return Usage();
      request.colourMode = mode.toInt();
    } else if (argument == QLatin1String("--background") && hasValue) {
      const QString background = arguments[++i];
      if (background == QLatin1String("black")) {
        request.background = 0;
      } else if (background == QLatin1String("white")) {
        request.background = 0xFFFFFF;
      } else {
        return Usage();
      }
    } else if (argument.startsWith(QLatin1String("--"))) {
      return Usage();
    } else {
      files << argument;
    }
  }
  if (files.size() != 2) return Usage();
  request.input = files[0];
  const QString output = files[1];
  // The format is settled before the drawing is read, so an output name without a usable extension
  // fails early.
  const std::optional<PictureFormat> format = PictureFormatOf(output);
  if (!format) return Usage();

  StderrMessageBoxes messages;
  PreparedDrawing drawing = PrepareDrawingFile(request.input, messages);
  // Neither report ends the run by itself: what was read is still painted, and the exit status
  // tells that it is incomplete.
  if (drawing.expansionStopped) {
    std::fprintf(stderr, "%s: %s\n", request.input.toUtf8().constData(), ExpansionStoppedMessage().toUtf8().constData());
  }
  if (!drawing.errorReport.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", request.input.toUtf8().constData(), drawing.errorReport.toUtf8().constData());
  }
  // Nothing read is no picture: a blank one would pass for an empty drawing.
  if (drawing.status == ReadStatus::Nothing) return kExitNothingRead;
  // The callback holds drawing and request by reference, so both must outlive this call.
  const QByteArray bytes = EncodePicture(*format, QSize(request.width, request.height),
                                         [&](Canvas& canvas) { PaintPreparedDrawing(drawing, request, canvas); });
  // An empty failure text means success. Empty bytes never reach WritePictureFile, so they cannot
  // replace an existing output.
  const QString failure = bytes.isEmpty() ? QStringLiteral("nothing to write") : WritePictureFile(output, bytes);
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "cannot write %s: %s\n", output.toUtf8().constData(), failure.toUtf8().constData());
    return kExitCannotWrite;
  }
  // A partial read gets here with its picture written and returns 3; had the write failed, 4 would
  // have hidden that.
  return ExitStatusOf(drawing.status);
}
