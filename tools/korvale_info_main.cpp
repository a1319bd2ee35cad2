// korvale-info: tells what Korvale reads from drawing files, one line or one
// JSON object per file. Never stops at a bad file; the exit status tells
// the worst read: 1 when a file could not be read at all, 3 when one was read
// in part, 0 when every file was read whole.
#include "tools/info_report.h"
#include "tools/read_status.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <cstdio>

namespace {

void PrintUsage() {
  std::fprintf(stderr, "usage: korvale-info [--json] [--prepared] FILE...\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool json = false;
  Preparation preparation = Preparation::ReadOnly;
  QStringList files;
  for (const QString& argument : app.arguments().mid(1)) {
    if (argument == QLatin1String("--json")) {
      json = true;
    } else if (argument == QLatin1String("--prepared")) {
      preparation = Preparation::Prepared;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      PrintUsage();
      return 0;
    } else {
      files << argument;
    }
  }
  if (files.isEmpty()) {
    PrintUsage();
    return kExitUsage;
  }
  StderrMessageBoxes messages;
  QJsonArray all;
  bool nothingRead = false;
  bool readInPart = false;
  for (const QString& file : files) {
    const QJsonObject info = InspectDrawing(file, messages, preparation);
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
