// korvale-standin-cad: a stand-in for a running CAD program, for tests and for
// trying "ターゲット CAD へ挿入" without one. It owns the session-bus name of
// the ProgID it is given and answers the automation calls Korvale makes.
#include "cad/bus_name.h"
#include "tools/command_line.h"
#include "tools/standin_cad.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <cstdio>

namespace {

constexpr const char* kUsageLine =
    "usage: korvale-standin-cad [--log FILE] [--busy-calls N] [--busy-ms N] [--busy-polls N]\n"
    "                           [--cancel-inserts] [--block-names keep|upper|lower] [--fail MEMBER]... [--hwnd ID] PROGID";

void Usage() { std::fprintf(stderr, "%s\n", kUsageLine); }

}  // namespace

// Exit status 2 means the command line was unusable and 1 means the session bus refused a step, so
// a calling script can tell the two apart. Otherwise the status is that of the event loop.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ToolCommandLine commandLine({.program = "korvale-standin-cad", .usageLine = kUsageLine, .usageStatus = 2});
  const QString log = QStringLiteral("log");
  const QString busyCalls = QStringLiteral("busy-calls");
  const QString busyMs = QStringLiteral("busy-ms");
  const QString busyPolls = QStringLiteral("busy-polls");
  const QString hwnd = QStringLiteral("hwnd");
  const QString fail = QStringLiteral("fail");
  const QString cancelInserts = QStringLiteral("cancel-inserts");
  const QString blockNames = QStringLiteral("block-names");
  commandLine.addOption(QCommandLineOption(log, QStringLiteral("Writes one line per call."), QStringLiteral("FILE")));
  commandLine.addOption(QCommandLineOption(busyCalls, QStringLiteral("Answers \"busy\" to the first N calls."),
                                           QStringLiteral("N")));
  commandLine.addOption(
      QCommandLineOption(busyMs, QStringLiteral("Stays not idle for N ms after each command."), QStringLiteral("N")));
  commandLine.addOption(QCommandLineOption(
      busyPolls, QStringLiteral("Answers \"not idle\" to the first N idle questions after each command."),
      QStringLiteral("N")));
  commandLine.addOption(QCommandLineOption(hwnd, QStringLiteral("Reports this X11 window as its own."), QStringLiteral("ID")));
  commandLine.addOption(QCommandLineOption(fail, QStringLiteral("Fails every call of MEMBER."), QStringLiteral("MEMBER")));
  commandLine.addOption(QCommandLineOption(cancelInserts, QStringLiteral("The user cancels every insertion.")));
  commandLine.addOption(QCommandLineOption(blockNames, QStringLiteral("The case of block definitions' names."),
                                           QStringLiteral("keep|upper|lower")));
  commandLine.addPositionalArgument(QStringLiteral("PROGID"), QStringLiteral("The ProgID whose bus name it takes."));
  // An empty optional means carry on; a value ends the program here with that status, before the
  // bus is touched.
  if (const std::optional<int> status = commandLine.parse(argc, argv)) return *status;
  StandinCad::Options options;
  bool ok = true;
  // Converts one option's text and folds the outcome into ok, which stays false once any
  // conversion has failed. For "--busy-ms 12x" toInt yields 0 and clears the flag; that 0 still
  // lands in options but is never used, because the check of ok below leaves before the StandinCad
  // is built.
  const auto number = [&](const QString& name, auto convert) {
    bool converted = true;
    const auto value = convert(commandLine.value(name), &converted);
    ok = ok && converted;
    return value;
  };
  if (commandLine.isSet(log)) options.logPath = commandLine.value(log);
  if (commandLine.isSet(busyCalls)) options.busyCalls = number(busyCalls, [](const QString& t, bool* c) { return t.toInt(c); });
  if (commandLine.isSet(busyMs)) options.busyMs = number(busyMs, [](const QString& t, bool* c) { return t.toInt(c); });
  if (commandLine.isSet(busyPolls)) options.busyPolls = number(busyPolls, [](const QString& t, bool* c) { return t.toInt(c); });
  // Base 0 lets the prefix choose the radix, so a window ID can be given in hexadecimal or
  // decimal: "0x1f" and "31" both give 31. A leading zero means octal, so "010" gives 8.
  if (commandLine.isSet(hwnd)) options.window = number(hwnd, [](const QString& t, bool* c) { return t.toLongLong(c, 0); });
  // The option may be repeated, and values() returns every occurrence, or an empty list when there
  // is none.
  options.failingMembers.append(commandLine.values(fail));
  options.cancelInserts = commandLine.isSet(cancelInserts);
  if (commandLine.isSet(blockNames)) {
    const QString mode = commandLine.value(blockNames);
    // The comparison is case-sensitive, so "Upper" is rejected. "keep" is accepted but sets
    // nothing, which leaves the default of Options in force.
    ok = ok && (mode == QLatin1String("keep") || mode == QLatin1String("upper") || mode == QLatin1String("lower"));
    if (mode == QLatin1String("upper")) options.blockNameCase = StandinCad::BlockNameCase::Upper;
    if (mode == QLatin1String("lower")) options.blockNameCase = StandinCad::BlockNameCase::Lower;
  }
  const QStringList positional = commandLine.positionalArguments();
  if (!ok || positional.size() != 1) {
    Usage();
    return 2;
  }
  const QString progId = positional[0];
  const QString busName = ProgIdToBusName(progId);
  // An empty bus name is treated as a ProgID that cannot be used, and is reported like any other
  // bad argument.
  if (progId.isEmpty() || busName.isEmpty()) {
    Usage();
    return 2;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "korvale-standin-cad: no session bus (%s)\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  StandinCad cad(options);
  // SubPath makes the one object answer for "/" and every path below it. It is registered before
  // the name is claimed, so a client that finds the name also finds the objects.
  if (!bus.registerVirtualObject(QStringLiteral("/"), &cad, QDBusConnection::SubPath)) {
    std::fprintf(stderr, "korvale-standin-cad: cannot serve the objects\n");
    return 1;
  }
  if (!bus.registerService(busName)) {
    std::fprintf(stderr, "korvale-standin-cad: %s is taken (%s)\n", qPrintable(busName),
                 qPrintable(bus.lastError().message()));
    return 1;
  }
  // Printed only once objects and name are both registered, so a parent process can wait for this
  // line before it starts calling.
  std::printf("%s\n", qPrintable(busName));
  // Stdout is usually block-buffered when it is a pipe, and exec() does not return while serving;
  // without the flush a waiting reader might not see the line.
  std::fflush(stdout);
  return app.exec();
}
