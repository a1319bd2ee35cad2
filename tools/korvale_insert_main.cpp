// korvale-insert: inserts a drawing into the drawing open in the running
// target CAD program, as "ターゲット CAD へブロックとして挿入" (or, with
// --explode, "ターゲット CAD へ分解挿入") does, for file-manager actions and scripts.
#include "settings/settings_file.h"
#include "cad/insert_to_cad.h"
#include "cad/target_cad_list.h"
#include "tools/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

enum ExitStatus { kInserted = 0, kNoCad = 1, kRefused = 2, kFailed = 3, kUsage = 64 };

constexpr const char* kUsageLine = "usage: korvale-insert [--explode] [--progid PROGID] [--settings INI] FILE";

int Usage() {
  std::fprintf(stderr, "%s\n", kUsageLine);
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
  // A FILE called "-a.dxf" is inserted, as it always was.
  ToolCommandLine commandLine(
      {.program = "korvale-insert", .usageLine = kUsageLine, .usageStatus = kUsage, .dashArguments = DashArguments::AreNames});
  commandLine.addOption(QCommandLineOption(QStringLiteral("explode"), QStringLiteral("Inserts the drawing exploded.")));
  commandLine.addOption(QCommandLineOption(
      QStringLiteral("progid"), QStringLiteral("The target CAD (default: the one of Korvale's settings)."),
      QStringLiteral("PROGID")));
  commandLine.addOption(
      QCommandLineOption(QStringLiteral("settings"), QStringLiteral("Korvale's settings file."), QStringLiteral("INI")));
  commandLine.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The drawing to insert."));
  if (const std::optional<int> status = commandLine.parse(argc, argv)) return *status;
  const QStringList files = commandLine.positionalArguments();
  if (files.size() != 1 || files[0].isEmpty()) return Usage();
  const bool explode = commandLine.isSet(QStringLiteral("explode"));
  QString progId = commandLine.value(QStringLiteral("progid"));
  QString settingsPath = commandLine.value(QStringLiteral("settings"));
  const QString file = files[0];
  // The CAD is sent the path as text in its command; these bytes have none.
  if (!IsTextName(file)) {
    std::fprintf(stderr, "korvale-insert: %s: the name is not UTF-8, so the target CAD cannot be given it\n",
                 ShownArgument(file).toUtf8().constData());
    return kRefused;
  }
  // Korvale finds its target CAD list beside the settings by their name as text.
  if (!IsTextName(settingsPath)) {
    return commandLine.usageError(ShownArgument(settingsPath) + QStringLiteral(": the settings' name is not UTF-8"));
  }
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
    case InsertOutcome::NotInsertable:
      std::fprintf(stderr, "korvale-insert: %s: a Jw_cad drawing cannot be inserted into the target CAD\n",
                   ShownArgument(file).toUtf8().constData());
      return kRefused;
    case InsertOutcome::Failed:
      std::fprintf(stderr, "korvale-insert: %s did not complete the insertion\n", qPrintable(shownTarget));
      return kFailed;
  }
  return kFailed;
}
