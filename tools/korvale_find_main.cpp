// korvale-find [--recursive] [--case-sensitive] TEXT FOLDER
// Prints file<TAB>layer<TAB>text for every drawing text that holds TEXT.
// Exit 0 when something was found, 1 when nothing, 2 on error.
#include "browser/text_search.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TextSearchOptions options;
  QStringList positional;
  const QStringList arguments = app.arguments().mid(1);
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--recursive")) {
      options.recursive = true;
    } else if (argument == QLatin1String("--case-sensitive")) {
      options.caseSensitive = true;
    } else if (argument.startsWith(QLatin1String("--")) && positional.isEmpty()) {
      std::fprintf(stderr, "korvale-find: unknown option %s\n", argument.toLocal8Bit().constData());
      return 2;
    } else {
      positional << argument;
    }
  }
  if (positional.size() != 2 || positional[0].isEmpty()) {
    std::fprintf(stderr, "usage: korvale-find [--recursive] [--case-sensitive] TEXT FOLDER\n");
    return 2;
  }
  if (!QFileInfo(positional[1]).isDir()) {
    std::fprintf(stderr, "korvale-find: %s: not a folder\n", positional[1].toLocal8Bit().constData());
    return 2;
  }
  const TextSearchSummary summary = SearchTexts(positional[1], positional[0], options, [](const TextHit& hit) {
    // One line a hit: tabs and line breaks inside a text would break the columns.
    QString text = hit.text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\t%s\t%s\n", hit.file.toUtf8().constData(), hit.layer.toUtf8().constData(), text.toUtf8().constData());
  });
  if (summary.skipped > 0) std::fprintf(stderr, "korvale-find: %d DWG or binary DXF files skipped\n", summary.skipped);
  return summary.hits > 0 ? 0 : 1;
}
