// korvale-insert: inserts a drawing into the drawing open in the running
// target CAD program, as "ターゲット CAD へブロックとして挿入" (or, with
// --explode, "ターゲット CAD へ分解挿入") does, for file-manager actions and scripts.
#include "settings/settings_file.h"
#include "cad/insert_to_cad.h"
#include "cad/target_cad_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

enum ExitStatus { kInserted = 0, kNoCad = 1, kRefused = 2, kFailed = 3, kUsage = 64 };

int Usage() {
  std::fprintf(stderr, "usage: korvale-insert [--explode] [--progid PROGID] [--settings INI] FILE\n");
  return kUsage;
}

// Korvale's settings: beside the program `korvale` when it is here (an
// installed tree) or in the build tree's app/ folder, as Korvale itself finds them.
QString DefaultSettingsPath() {
  QString folder = QCoreApplication::applicationDirPath();
  const QString built = QDir(folder).absoluteFilePath(QStringLiteral("../app/korvale"));
  if (!QFileInfo::exists(folder + QStringLiteral("/korvale")) && QFileInfo::exists(built)) {
    folder = QFileInfo(built).absolutePath();
  }
  return SettingsFolder(folder) + QStringLiteral("/Korvale2025.ini");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  bool explode = false;
  QString progId;
  QString settingsPath;
  QString file;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--explode")) {
      explode = true;
    } else if (argument == QLatin1String("--progid") && i + 1 < arguments.size()) {
      progId = arguments[++i];
    } else if (argument == QLatin1String("--settings") && i + 1 < arguments.size()) {
      settingsPath = arguments[++i];
    } else if (file.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
      file = argument;
    } else {
      return Usage();
    }
  }
  if (file.isEmpty()) return Usage();
  if (progId.isEmpty()) {
    if (settingsPath.isEmpty()) settingsPath = DefaultSettingsPath();
    progId = ReadSettings(settingsPath, 0, 0, QString()).ProgId;
  }
  const QString cadName = TargetCadNameFor(ReadTargetCadList(TargetCadListPath(settingsPath)).lines, progId);
  const QString shownTarget = cadName.isEmpty() ? progId : cadName + QStringLiteral(" (") + progId + QLatin1Char(')');

  TMessageFilter filter;
  filter.RegisterFilter();
  const std::unique_ptr<WindowRaiser> windows = MakeX11WindowRaiser();
  CadTarget target;
  target.progId = progId;
  target.windows = windows.get();
  StderrMessageBoxes messages;
  const QString path = QFileInfo(file).absoluteFilePath();
  switch (InsertToCad(explode ? QLatin1Char('*') + path : path, target, messages)) {
    case InsertOutcome::Done: return kInserted;
    case InsertOutcome::NoCad:
      std::fprintf(stderr, "korvale-insert: the target CAD %s is not running\n", qPrintable(shownTarget));
      return kNoCad;
    case InsertOutcome::Refused: return kRefused;  // the message says why
    case InsertOutcome::Failed:
      std::fprintf(stderr, "korvale-insert: %s did not complete the insertion\n", qPrintable(shownTarget));
      return kFailed;
  }
  return kFailed;
}
