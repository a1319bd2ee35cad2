// korvale-render: one drawing to a picture, as Korvale's thumbnails show it,
// on the device the output's extension names.
#include "output/picture_files.h"
#include "platform/qt_canvas.h"
#include "platform/regular_file.h"
#include "render/decomposition.h"
#include "tools/command_line.h"
#include "tools/render_file.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr const char* kUsage =
    "usage: korvale-render [--size WxH] [--mode 0|1|2] [--background black|white] "
    "INPUT OUTPUT.png|.bmp|.svg|.pdf|.emf|.wmf";

// Every wrong option value or argument count found in main ends here with the same text and
// status; the message does not say which one it was.
int Usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return kExitUsage;
}

// Qt's own writer for a name it can write; the platform's, by the name's
// bytes, for one that is not UTF-8. Empty when written, else why not.
QString WriteOutput(const QString& output, const QByteArray& bytes) {
  if (IsTextName(output)) return WritePictureFile(output, bytes);
  if (ReplaceFileContent(ArgumentBytes(output), bytes)) return QString();
  return QStringLiteral("cannot create the file");
}

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before the QGuiApplication is constructed, since that is when Qt loads its
  // platform plugin; "offscreen" lets the tool run without a display. A value already in the
  // environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // An INPUT called "-a.dxf" is a file, as it always was.
  ToolCommandLine commandLine({.program = "korvale-render",
                               .usageLine = kUsage,
                               .usageStatus = kExitUsage,
                               .dashArguments = DashArguments::AreNames});
  commandLine.addOption(QCommandLineOption(QStringLiteral("size"), QStringLiteral("The picture's size (default 1024x768)."),
                                           QStringLiteral("WxH")));
  commandLine.addOption(QCommandLineOption(
      QStringLiteral("mode"), QStringLiteral("0 colour, 1 monochrome, 2 inverted colours."), QStringLiteral("0|1|2")));
  commandLine.addOption(QCommandLineOption(QStringLiteral("background"), QStringLiteral("black (default) or white."),
                                           QStringLiteral("black|white")));
  commandLine.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The drawing."));
  commandLine.addPositionalArgument(QStringLiteral("OUTPUT"),
                                    QStringLiteral("The picture; its extension chooses the device."),
                                    QStringLiteral("OUTPUT.png|.bmp|.svg|.pdf|.emf|.wmf"));
  if (const std::optional<int> status = commandLine.parse(argc, argv)) return *status;
  // Comes after the QGuiApplication, which Qt's fonts need, and before the drawing is prepared and
  // painted.
  InstallFontSubstitutes();
  // Options only overwrite fields. What is not given keeps the value RenderRequest starts with, so
  // the defaults named in the help texts above have to agree with that type.
  RenderRequest request;
  if (commandLine.isSet(QStringLiteral("size"))) {
    // "800x600" gives the captures 800 and 600. Five digits at most keep toInt from overflowing.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(commandLine.value(QStringLiteral("size")));
    if (!size.hasMatch()) return Usage();
    request.width = size.captured(1).toInt();
    request.height = size.captured(2).toInt();
    // "0x600" and "99999x10" pass the pattern and stop here. The upper bound also limits memory:
    // at four bytes a pixel, 20000 by 20000 is already 1.6 GB.
    if (request.width < 1 || request.height < 1 || request.width > 20000 || request.height > 20000) return Usage();
  }
  if (commandLine.isSet(QStringLiteral("mode"))) {
    const QString mode = commandLine.value(QStringLiteral("mode"));
    // Compared as text before the conversion, because toInt gives 0 for what is no number: "abc"
    // would otherwise pass as mode 0. "01" is refused as well.
    if (mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("2")) return Usage();
    request.colourMode = mode.toInt();
  }
  if (commandLine.isSet(QStringLiteral("background"))) {
    const QString background = commandLine.value(QStringLiteral("background"));
    if (background == QLatin1String("black")) {
      request.background = 0;
    } else if (background == QLatin1String("white")) {
      // White is the same whichever end red is stored at; another colour added here would have to
      // follow the byte order the canvas expects.
      request.background = 0xFFFFFF;
    } else {
      return Usage();
    }
  }
  const QStringList files = commandLine.positionalArguments();
  if (files.size() != 2) return Usage();
  const QString output = files[1];
  // Settled before the input is opened, so a wrong extension costs no reading. The shown form is
  // used because the name itself may not be text.
  const std::optional<PictureFormat> format = PictureFormatOf(ShownArgument(output));
  if (!format) return Usage();
  ArgumentFiles paths;
  request.input = paths.openingPath(files[0]);
  const QString shownInput = ShownArgument(files[0]);

  StderrMessageBoxes messages;
  // An empty path is never handed to the reader. The run then goes on with a default
  // PreparedDrawing, and whether it ends at the check for nothing read depends on the status that
  // type starts with.
  PreparedDrawing drawing = request.input.isEmpty() ? PreparedDrawing{} : PrepareDrawingFile(request.input, messages, ToolConverter());
  if (request.input.isEmpty()) drawing.errorReport = QStringLiteral("cannot reach the file by its name");
  if (drawing.expansionStopped) {
    std::fprintf(stderr, "%s: %s\n", shownInput.toUtf8().constData(), ExpansionStoppedMessage().toUtf8().constData());
  }
  // Neither message ends the run; only the status decides whether a picture is made.
  if (!drawing.errorReport.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", shownInput.toUtf8().constData(), drawing.errorReport.toUtf8().constData());
  }
  // Nothing read is no picture: a blank one would pass for an empty drawing.
  if (drawing.status == ReadStatus::Nothing) return kExitNothingRead;
  // The same request sets the picture's size and guides the painting, so the two cannot disagree
  // about width and height.
  const QByteArray bytes = EncodePicture(*format, QSize(request.width, request.height),
                                         [&](Canvas& canvas) { PaintPreparedDrawing(drawing, request, canvas); });
  // When encoding gave no bytes, nothing is written and an earlier picture under that name stays
  // as it was.
  const QString failure = bytes.isEmpty() ? QStringLiteral("nothing to write") : WriteOutput(output, bytes);
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "cannot write %s: %s\n", ShownArgument(output).toUtf8().constData(), failure.toUtf8().constData());
    return kExitCannotWrite;
  }
  // The picture is written by now, but the status still depends on how much was read, so a caller
  // can tell a partial picture from a whole one.
  return ExitStatusOf(drawing.status);
}
