// korvale-standin-cad: a stand-in for a running CAD program, for tests and for
// trying "ターゲット CAD へ挿入" without one. It owns the session-bus name of
// the ProgID it is given and answers the automation calls Korvale makes.
#include "cad/bus_name.h"
#include "tools/standin_cad.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <cstdio>

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: korvale-standin-cad [--log FILE] [--busy-calls N] [--busy-ms N] [--busy-polls N] [--cancel-inserts]\n"
               "                           [--block-names keep|upper|lower] [--fail MEMBER]... [--hwnd ID] PROGID\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  StandinCad::Options options;
  QString progId;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    bool ok = true;
    if (argument == QLatin1String("--log") && hasValue) {
      options.logPath = arguments[++i];
    } else if (argument == QLatin1String("--busy-calls") && hasValue) {
      options.busyCalls = arguments[++i].toInt(&ok);
    } else if (argument == QLatin1String("--busy-ms") && hasValue) {
      options.busyMs = arguments[++i].toInt(&ok);
    } else if (argument == QLatin1String("--busy-polls") && hasValue) {
      options.busyPolls = arguments[++i].toInt(&ok);
    } else if (argument == QLatin1String("--hwnd") && hasValue) {
      options.window = arguments[++i].toLongLong(&ok, 0);
    } else if (argument == QLatin1String("--fail") && hasValue) {
      options.failingMembers.append(arguments[++i]);
    } else if (argument == QLatin1String("--cancel-inserts")) {
      options.cancelInserts = true;
    } else if (argument == QLatin1String("--block-names") && hasValue) {
      const QString mode = arguments[++i];
      ok = mode == QLatin1String("keep") || mode == QLatin1String("upper") || mode == QLatin1String("lower");
      if (mode == QLatin1String("upper")) options.blockNameCase = StandinCad::BlockNameCase::Upper;
      if (mode == QLatin1String("lower")) options.blockNameCase = StandinCad::BlockNameCase::Lower;
    } else if (!argument.startsWith(QLatin1String("--")) && progId.isEmpty()) {
      progId = argument;
    } else {
      ok = false;
    }
    if (!ok) {
      Usage();
      return 2;
    }
  }
  const QString busName = ProgIdToBusName(progId);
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
  if (!bus.registerVirtualObject(QStringLiteral("/"), &cad, QDBusConnection::SubPath)) {
    std::fprintf(stderr, "korvale-standin-cad: cannot serve the objects\n");
    return 1;
  }
  if (!bus.registerService(busName)) {
    std::fprintf(stderr, "korvale-standin-cad: %s is taken (%s)\n", qPrintable(busName),
                 qPrintable(bus.lastError().message()));
    return 1;
  }
  std::printf("%s\n", qPrintable(busName));
  std::fflush(stdout);
  return app.exec();
}
