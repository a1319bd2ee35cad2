// korvale-find [--recursive] [--case-sensitive] TEXT FOLDER
// Prints file<TAB>layer<TAB>text for every drawing text that holds TEXT.
// Exit 0 when something was found, 1 when nothing, 2 on error.
#include "browser/text_search.h"
#include "tools/command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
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
  ArgumentFiles files;
  const QString folder = files.openingPath(positional[1]);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    std::fprintf(stderr, "korvale-find: %s: not a folder\n", ShownArgument(positional[1]).toLocal8Bit().constData());
    return 2;
  }
  // Hits under a folder reached through a link are printed under the folder's own name.
  const QString given = positional[1];
  const TextSearchSummary summary = SearchTexts(folder, positional[0], options, [&](const TextHit& hit) {
    // One line a hit: tabs and line breaks inside a text would break the columns.
    QString text = hit.text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString file = folder != given && hit.file.startsWith(folder) ? given + hit.file.mid(folder.size()) : hit.file;
    PrintText(stdout, file);
    std::printf("\t%s\t%s\n", hit.layer.toUtf8().constData(), text.toUtf8().constData());
  });
  if (summary.skipped > 0) std::fprintf(stderr, "korvale-find: %d DWG or binary DXF files skipped\n", summary.skipped);
  return summary.hits > 0 ? 0 : 1;
}
