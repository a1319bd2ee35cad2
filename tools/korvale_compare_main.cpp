// korvale-compare: what changed between two drawings, one line per change,
// and on request the picture of both, what only the first has in red, what
// only the second has in green, what both have dimmed.
#include "compare/compare_picture.h"
#include "output/picture_files.h"
#include "platform/regular_file.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "tools/command_line.h"
#include "tools/read_status.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr const char* kUsage = "usage: korvale-compare [--png OUT.png | --pdf OUT.pdf] [--size WxH] A B";

// The drawings are the same, they differ, or they could not be compared.
constexpr int kExitSame = 0;
// As with diff and cmp, 1 is a result and not a failure: a script that only tests for non-zero
// takes two differing drawings for an error.
constexpr int kExitDiffer = 1;
// Also the status for a wrong command line, a picture that could not be written and a side that
// was read only in part.
constexpr int kExitError = 2;

// Returns the status as well as printing, so that main can end with one return statement; `why`
// goes on the line before the usage text.
int Usage(const char* why) {
  std::fprintf(stderr, "korvale-compare: %s\n%s\n", why, kUsage);
  return kExitError;
}

// An empty result means written; any other text is the reason, which main prints after the
// output's name. ReplaceFileContent only tells success from failure, hence the fixed wording for a
// name that goes by its bytes.
QString WriteOutput(const QString& output, const QByteArray& bytes) {
  if (IsTextName(output)) return WritePictureFile(output, bytes);
  if (ReplaceFileContent(ArgumentBytes(output), bytes)) return QString();
  return QStringLiteral("cannot create the file");
}

// Says what was wrong with one side; false when it cannot be compared at all.
// `partial` is set when only part of it was read.
bool CheckSide(const CompareSide& side, const QString& path, const QString& shown, bool& partial) {
  // Messages carry `shown`, made from the argument as typed, because `path` is what openingPath
  // returned and need not be the same name.
  const auto say = [&](const QString& text) {
    std::fprintf(stderr, "korvale-compare: %s: %s\n", shown.toUtf8().constData(), text.toUtf8().constData());
  };
  if (!side.opened.isRead()) {
    say(NotReadText(side.opened));
    return false;
  }
  const QString report = side.opened.read.errorReport;
  // The prepared model still holds what was read: a text file that is no
  // drawing left it empty.
  const bool drawingFile = side.opened.kind == DrawingKind::Jww || HoldsDxfSection(path);
  // The Jww test comes first, so HoldsDxfSection looks at the file only for the other kinds. That
  // check goes back to `path`, which must therefore still be reachable after the side was opened.
  const ReadStatus status = ReadStatusOf(side.model, report, drawingFile, side.expansionStopped);
  if (status == ReadStatus::Nothing) {
    say(report.isEmpty() ? QStringLiteral("not a DXF: nothing read") : report);
    return false;
  }
  // From here on the side is compared. A report or a stopped expansion is told but does not end
  // the run, and both lines may appear for one drawing.
  if (!report.isEmpty()) say(report);
  if (side.expansionStopped) say(ExpansionStoppedMessage());
  // Set but never cleared: main passes the same flag for both sides, so a first drawing read in
  // part still counts after a second one read whole.
  if (status == ReadStatus::Partial) partial = true;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QGuiApplication, which chooses its platform plugin while it is
  // constructed. Without it the tool would need a display even to print a list of changes. A value
  // the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ToolCommandLine commandLine({.program = "korvale-compare",
                               .usageLine = kUsage,
                               .usageStatus = kExitError,
                               .dashArguments = DashArguments::AreNames});
  commandLine.addOption(QCommandLineOption(QStringLiteral("png"), QStringLiteral("Also draws both drawings into this PNG file."),
                                           QStringLiteral("OUT.png")));
  commandLine.addOption(QCommandLineOption(QStringLiteral("pdf"), QStringLiteral("Also draws both drawings into this PDF file."),
                                           QStringLiteral("OUT.pdf")));
  commandLine.addOption(QCommandLineOption(QStringLiteral("size"), QStringLiteral("The picture's size (default 1600x1200)."),
                                           QStringLiteral("WxH")));
  commandLine.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The first drawing (the earlier revision)."));
  commandLine.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The second drawing, compared with the first."));
  // A value means the run ends here with that status; without one the arguments were accepted and
  // the checks below go on.
  if (const std::optional<int> status = commandLine.parse(argc, argv)) return *status;

  const bool png = commandLine.isSet(QStringLiteral("png"));
  const bool pdf = commandLine.isSet(QStringLiteral("pdf"));
  if (png && pdf) return Usage("--png and --pdf: one picture at a time");
  const QString output = png ? commandLine.value(QStringLiteral("png")) : pdf ? commandLine.value(QStringLiteral("pdf")) : QString();
  // An extension that names no format gives an empty optional, which is unequal to either format,
  // so it is refused too. With --png and a name ending in .pdf, Pdf is compared with Png and the
  // usage error follows.
  if ((png || pdf) && PictureFormatOf(ShownArgument(output)) != (png ? PictureFormat::Png : PictureFormat::Pdf)) {
    return Usage(png ? "--png needs a name ending in .png" : "--pdf needs a name ending in .pdf");
  }
  QSize size(1600, 1200);
  if (commandLine.isSet(QStringLiteral("size"))) {
    // At most five digits a side keeps toInt far from overflow. "0x600" and "99999x10" still match
    // and are turned down by the range check below; "1600x" does not match at all.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(commandLine.value(QStringLiteral("size")));
    if (!match.hasMatch()) return Usage("--size takes WxH");
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() < 1 || size.height() < 1 || size.width() > 20000 || size.height() > 20000) {
      return Usage("--size: 1 to 20000 pixels a side");
    }
  }
  const QStringList files = commandLine.positionalArguments();
  if (files.size() != 2) return Usage("two drawings to compare");

  ArgumentFiles paths;
  const QString first = paths.openingPath(files[0]);
  const QString second = paths.openingPath(files[1]);
  // Both names are checked before either drawing is opened, so a second name that cannot be
  // reached costs no reading of the first.
  for (const auto& [path, argument] : {std::pair{first, files[0]}, {second, files[1]}}) {
    if (path.isEmpty()) {
      std::fprintf(stderr, "korvale-compare: %s: cannot reach the file by its name\n",
                   ShownArgument(argument).toUtf8().constData());
      return kExitError;
    }
  }
  StderrMessageBoxes messages;
  OpenDrawingOptions options;
  options.converter = ToolConverter();
  // Both are read before either is compared: the first's complaint is told
  // even when the second cannot be read.
  CompareSide a = OpenCompareSide(first, DrawingUse::Tool, messages, options);
  bool partial = false;
  // A first drawing that cannot be compared ends the run before the second is opened; one read in
  // part goes on, remembered in `partial`.
  if (!CheckSide(a, first, ShownArgument(files[0]), partial)) return kExitError;
  CompareSide b = OpenCompareSide(second, DrawingUse::Tool, messages, options);
  if (!CheckSide(b, second, ShownArgument(files[1]), partial)) return kExitError;

  // The changes are described and painted with the help of both models, so `a` and `b` have to
  // stay alive and unaltered until the picture is encoded.
  const DrawingComparison comparison = CompareDrawings(a.model, a.extents, b.model, b.extents);
  for (const DrawingChange& change : comparison.changes) PrintText(stdout, DescribeChange(a.model, b.model, change) + QLatin1Char('\n'));
  // Stdout to a pipe or file is held in a buffer; flushing puts the list out before the drawing
  // work starts and before any complaint about the picture on stderr.
  std::fflush(stdout);

  if (png || pdf) {
    ComparePicture picture = MakeComparePicture(a.model, b.model, comparison);
    const ViewState view = CompareView(comparison);
    // The same painting serves PNG and PDF. The background is cleared first because everything
    // else goes on top of it, and the view is given the same width and height as the picture.
    const QByteArray bytes = EncodePicture(png ? PictureFormat::Png : PictureFormat::Pdf, size, [&](Canvas& canvas) {
      ClearCanvas(canvas, size.width(), size.height(), 0);
      PaintComparePicture(picture, canvas, ViewDrawRequest(view, size.width(), size.height()));
    });
    // Without any bytes WriteOutput is not called, so a picture already under that name is not
    // replaced by an empty file.
    const QString failure = bytes.isEmpty() ? QStringLiteral("nothing to write") : WriteOutput(output, bytes);
    if (!failure.isEmpty()) {
      std::fprintf(stderr, "korvale-compare: cannot write %s: %s\n", ShownArgument(output).toUtf8().constData(),
                   failure.toUtf8().constData());
      return kExitError;
    }
  }
  // A drawing read only in part cannot be said to be the same.
  if (partial) return kExitError;
  // Reached only when both sides were read whole and the picture, if one was asked for, was
  // written.
  return comparison.same() ? kExitSame : kExitDiffer;
}
