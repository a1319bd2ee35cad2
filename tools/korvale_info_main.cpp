// korvale-info: tells what Korvale reads from drawing files, one line or one
// JSON object per file. Never stops at a bad file; the exit status tells
// the worst read: 1 when a file could not be read at all, 3 when one was read
// in part, 0 when every file was read whole.
#include "tools/command_line.h"
#include "tools/info_report.h"
#include "tools/read_status.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A file called "-a.dxf" is read; the help goes to stderr, as it always has.
  ToolCommandLine commandLine({.program = "korvale-info",
                               .usageLine = "usage: korvale-info [--json] [--prepared] FILE...",
                               .usageStatus = kExitUsage,
                               .dashArguments = DashArguments::AreNames,
                               .help = HelpStream::Stderr});
  commandLine.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON array with the layers and texts.")));
  commandLine.addOption(
      QCommandLineOption(QStringLiteral("prepared"), QStringLiteral("Also prepares each drawing for display.")));
  commandLine.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The drawings to report."),
                                    QStringLiteral("FILE..."));
  if (const std::optional<int> status = commandLine.parse(argc, argv)) return *status;
  const bool json = commandLine.isSet(QStringLiteral("json"));
  const Preparation preparation =
      commandLine.isSet(QStringLiteral("prepared")) ? Preparation::Prepared : Preparation::ReadOnly;
  const QStringList files = commandLine.positionalArguments();
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: korvale-info [--json] [--prepared] FILE...\n");
    return kExitUsage;
  }
  StderrMessageBoxes messages;
  ArgumentFiles paths;
  QJsonArray all;
  bool nothingRead = false;
  bool readInPart = false;
  for (const QString& file : files) {
    const QString path = paths.openingPath(file);
    QJsonObject info = InspectDrawing(path.isEmpty() ? file : path, messages, preparation, ToolConverter());
    info[QStringLiteral("file")] = ShownArgument(file);
    const int status = InfoExitStatus(info);
    nothingRead = nothingRead || status == kExitNothingRead;
    readInPart = readInPart || status == kExitReadInPart;
    if (json) {
      all.append(info);
    } else {
      std::printf("%s\n", FormatInfoLine(info).toUtf8().constData());
      std::fflush(stdout);
    }
  }
  if (json) std::printf("%s", QJsonDocument(all).toJson(QJsonDocument::Indented).constData());
  if (nothingRead) return kExitNothingRead;
  return readInPart ? kExitReadInPart : kExitRead;
}
