// korvale-find [--recursive] [--case-sensitive] TEXT FOLDER
// Prints file<TAB>layer<TAB>text for every drawing text that holds TEXT, the
// file under FOLDER as given, a name that is not UTF-8 decoded as code page
// 932. Exit 0 when something was found, 1 when nothing, 2 on error.
#include "browser/file_names.h"
#include "browser/text_search.h"
#include "tools/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A TEXT such as "-5" (a dimension) is searched for, not taken for an option.
  ToolCommandLine commandLine({.program = "korvale-find",
                               .usageLine = "usage: korvale-find [--recursive] [--case-sensitive] TEXT FOLDER",
                               .usageStatus = 2,
                               .dashArguments = DashArguments::AreNames});
  commandLine.addOption(QCommandLineOption(QStringLiteral("recursive"), QStringLiteral("Searches the subfolders too.")));
  commandLine.addOption(
      QCommandLineOption(QStringLiteral("case-sensitive"), QStringLiteral("Tells upper from lower case.")));
  commandLine.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to find."));
  commandLine.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder whose drawings are searched."));
  if (const std::optional<int> status = commandLine.parse(argc, argv)) return *status;
  TextSearchOptions options;
  options.recursive = commandLine.isSet(QStringLiteral("recursive"));
  options.caseSensitive = commandLine.isSet(QStringLiteral("case-sensitive"));
  const QStringList positional = commandLine.positionalArguments();
  if (positional.size() != 2 || positional[0].isEmpty()) {
    std::fprintf(stderr, "usage: korvale-find [--recursive] [--case-sensitive] TEXT FOLDER\n");
    return 2;
  }
  // The folder by its bytes: a code page 932 name from a Japanese archive works too.
  const QByteArray folder = ArgumentBytes(positional[1]);
  if (folder.isEmpty() || !IsFolder(folder)) {
    std::fprintf(stderr, "korvale-find: %s: not a folder\n", ShownArgument(positional[1]).toLocal8Bit().constData());
    return 2;
  }
  // Drawings whose names are not UTF-8 are read through links in a temporary folder.
  options.aliasFolder = QDir::tempPath();
  const TextSearchSummary summary = SearchTexts(folder, positional[0], options, [&](const TextHit& hit) {
    // One line a hit: tabs and line breaks inside a text would break the columns.
    QString text = hit.text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\t%s\t%s\n", hit.shownFile.toUtf8().constData(), hit.layer.toUtf8().constData(),
                text.toUtf8().constData());
  });
  if (summary.unopenable > 0) {
    std::fprintf(stderr, "korvale-find: %d files skipped: no link could carry their names\n", summary.unopenable);
  }
  if (summary.skipped > 0) std::fprintf(stderr, "korvale-find: %d DWG or binary DXF files skipped\n", summary.skipped);
  return summary.hits > 0 ? 0 : 1;
}
