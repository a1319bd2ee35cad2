/*
 * Calls members of automation objects over D-Bus and turns failures into AutomationError. object()
 * and integer() both go through call(), which blocks for the reply, strips its variant wrapping
 * and, when the callee answers busy, asks the thread's current filter how long to pause before
 * sending the same message again. Filters are chained per thread: registering one saves its
 * predecessor and revoking puts that back, so they must be revoked in reverse order of
 * registration.
 */
#include "cad/automation.h"

#include "cad/bus_name.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace {

thread_local TMessageFilter* currentFilter = nullptr;

// Loops because a variant can hold another variant; the type test in object() needs the bare
// value.
QVariant Unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

}  // namespace

void WaitKeepingWindowsPainted(std::chrono::milliseconds duration) {
  QDeadlineTimer deadline(duration);
  while (!deadline.hasExpired()) {
    if (QCoreApplication::instance()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    // Sleeps at most 10 ms, or less near the end: with 4 ms left it sleeps 4. The lower bound
    // matters because a negative number would become a huge unsigned sleep.
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, std::max<qint64>(0, deadline.remainingTime()))));
  }
}

QVariant MissingArgument() {
  // D-Bus has no empty value: an empty array of variants inside a variant
  // stands for an argument left out.
  return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QVariantList{})));
}

bool IsMissingArgument(const QVariant& value) {
  // Only a wrapped list counts: a bare empty list is an ordinary argument.
  if (value.metaType() != QMetaType::fromType<QDBusVariant>()) return false;
  const QVariant inner = value.value<QDBusVariant>().variant();
  if (inner.metaType() == QMetaType::fromType<QVariantList>()) return inner.toList().isEmpty();
  // As received from the bus: still marshalled.
  if (inner.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
  const QDBusArgument argument = inner.value<QDBusArgument>();
  // The signature is checked before extracting, since reading the argument as a list is valid only
  // for an array of variants.
  if (argument.currentSignature() != QLatin1String("av")) return false;
  QVariantList list;
  argument >> list;
  return list.isEmpty();
}

QVariant Dispatch::call(const QString& member, const QVariantList& arguments) const {
  if (isEmpty()) throw AutomationError(QStringLiteral("org.korvale.Automation.Error.NoObject"), member);
  QDBusMessage message = QDBusMessage::createMethodCall(service_, path_, kAutomationInterface, member);
  message.setArguments(arguments);
  // Counts the pauses only, not the time blocked in calls. With 1000 ms pauses and the default
  // ten-minute limit, the 601st rejection throws.
  std::chrono::milliseconds waited{0};
  for (;;) {
    const QDBusMessage reply = bus_.call(message, QDBus::Block);
    if (reply.type() == QDBusMessage::ReplyMessage) {
      // A reply without values gives an invalid QVariant; values after the first are dropped.
      return reply.arguments().isEmpty() ? QVariant() : Unwrapped(reply.arguments().constFirst());
    }
    TMessageFilter* filter = CurrentMessageFilter();
    if (reply.errorName() == kBusyErrorName && filter) {
      const int delay = filter->RetryRejectedCall(waited, TMessageFilter::kRejectedRetryLater);
      if (delay >= 0 && waited < filter->retryLimit) {
        const std::chrono::milliseconds pause(delay);
        if (filter->wait) filter->wait(pause);
        waited += pause;
        continue;
      }
    }
    throw AutomationError(reply.errorName(), reply.errorMessage());
  }
}

Dispatch Dispatch::object(const QString& member, const QVariantList& arguments) const {
  const QVariant value = call(member, arguments);
  if (value.metaType() != QMetaType::fromType<QDBusObjectPath>()) {
    throw AutomationError(QStringLiteral("org.korvale.Automation.Error.NotAnObject"), member);
  }
  return Dispatch(bus_, service_, value.value<QDBusObjectPath>().path());
}

qint64 Dispatch::integer(const QString& member, const QVariantList& arguments) const {
  const QVariant value = call(member, arguments);
  bool ok = false;
  const qint64 number = value.toLongLong(&ok);
  if (!ok) throw AutomationError(QStringLiteral("org.korvale.Automation.Error.NotAnInteger"), member);
  return number;
}

TMessageFilter::~TMessageFilter() {
  if (registered_ && currentFilter == this) RevokeFilter();
}

void TMessageFilter::RegisterFilter() {
  FOldFilter = currentFilter;
  currentFilter = this;
  registered_ = true;
}

void TMessageFilter::RevokeFilter() {
  if (!registered_) return;
  currentFilter = FOldFilter;
  registered_ = false;
}

// Ignores the time waited; call() enforces retryLimit itself.
int TMessageFilter::RetryRejectedCall(std::chrono::milliseconds, int rejectType) const {
  return rejectType == kRejectedRetryLater ? kRetryDelayMs : -1;
}

TMessageFilter* CurrentMessageFilter() { return currentFilter; }
