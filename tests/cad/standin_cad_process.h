#pragma once

#include "cad/insert_to_cad.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// korvale-standin-cad run by a test, with its call log.
class StandinCadProcess {
public:
  explicit StandinCadProcess(QString logPath) : logPath_(std::move(logPath)) {}
  ~StandinCadProcess() { stop(); }

  // Starts it and waits until it owns the ProgID's bus name; false when it did not.
  bool start(const QString& program, const QString& progId, const QStringList& options = {}) {
    process_.setProgram(program);
    process_.setArguments(QStringList{QStringLiteral("--log"), logPath_} + options + QStringList{progId});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(10000);
    while (!IsCadRunning(QDBusConnection::sessionBus(), progId)) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(10);
    }
    return true;
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }

  QStringList log() const {
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  void clearLog() const { QFile(logPath_).resize(0); }

private:
  QString logPath_;
  QProcess process_;
};

// Gives the test program a private session bus of its own, so that tests never
// reach the user's programs: re-runs it under dbus-run-session. Returns whether
// there is such a bus; without dbus-run-session the bus is made unreachable.
inline bool RunOnPrivateSessionBus(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("KORVALE_PRIVATE_BUS")) return true;
  qputenv("KORVALE_PRIVATE_BUS", "1");
  std::vector<char*> arguments{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
  for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  execvp("dbus-run-session", arguments.data());
  qunsetenv("KORVALE_PRIVATE_BUS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvale-test-bus");
  return false;
}

inline bool HasPrivateSessionBus() { return qEnvironmentVariableIsSet("KORVALE_PRIVATE_BUS"); }
