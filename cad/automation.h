#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <stdexcept>

// Late-bound calls on a CAD program's automation objects over the session bus:
// a member is called by its name with variant arguments, and answers with a
// value or with another object (an object path under the same bus name).
// Property reads are calls of the property's name without arguments.

// A call that failed: the bus's error name and message.
class AutomationError : public std::runtime_error {
public:
  AutomationError(const QString& name, const QString& message)
      : std::runtime_error((name + QStringLiteral(": ") + message).toStdString()), name_(name) {}
  const QString& errorName() const { return name_; }

private:
  QString name_;
};

// How the exchange waits: the 200 ms pauses, the idle polling and the retries
// of a busy program all go through one of these, so tests can count the waits
// instead of sleeping through them.
using WaitFunction = std::function<void(std::chrono::milliseconds)>;

// Waits while the program's windows keep repainting; no user input is handled
// meanwhile, so no command can start inside the exchange.
void WaitKeepingWindowsPainted(std::chrono::milliseconds duration);

// An optional argument left out.
QVariant MissingArgument();
bool IsMissingArgument(const QVariant& value);

// A reference to one automation object. Empty references fail every call.
class Dispatch {
public:
  Dispatch() = default;
  Dispatch(const QDBusConnection& bus, const QString& service, const QString& path)
      : bus_(bus), service_(service), path_(path) {}

  bool isEmpty() const { return path_.isEmpty(); }
  const QString& path() const { return path_; }

  // Throws AutomationError when the call fails or the object is missing.
  QVariant call(const QString& member, const QVariantList& arguments = {}) const;
  // A call that answers with an object; throws when it answers otherwise.
  Dispatch object(const QString& member, const QVariantList& arguments = {}) const;
  // A call that answers with an integer, as the program takes it.
  qint64 integer(const QString& member, const QVariantList& arguments = {}) const;

private:
  QDBusConnection bus_ = QDBusConnection(QString());
  QString service_;
  QString path_;
};

// The thread's message filter: calls that a busy program rejects are retried
// as it says. Without a registered filter a rejected call fails at once.
class TMessageFilter {
public:
  // The answer of RetryRejectedCall for a busy callee: retry after a second.
  static constexpr int kRetryDelayMs = 1000;
  // The reject type of a callee that is busy and asks to be called later.
  static constexpr int kRejectedRetryLater = 2;

  TMessageFilter() = default;
  ~TMessageFilter();
  TMessageFilter(const TMessageFilter&) = delete;
  TMessageFilter& operator=(const TMessageFilter&) = delete;

  void RegisterFilter();
  void RevokeFilter();

  int HandleInComingCall() const { return 0; }
  // Milliseconds until the retry, or -1 to cancel the call.
  int RetryRejectedCall(std::chrono::milliseconds waited, int rejectType) const;
  int MessagePending() const { return 1; }

  // How the delay is waited out, and the total after which one call gives up
  // (a program that stays busy must not hold Korvale for ever).
  WaitFunction wait = WaitKeepingWindowsPainted;
  std::chrono::milliseconds retryLimit = std::chrono::minutes(10);

private:
  TMessageFilter* FOldFilter = nullptr;
  bool registered_ = false;
};

// The filter registered last on this thread, or null.
TMessageFilter* CurrentMessageFilter();
