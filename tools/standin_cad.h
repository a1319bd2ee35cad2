#pragma once

#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The stand-in CAD program's drawing: what the automation calls need of a CAD
// and no more. Every object answers under one bus name; member names are those
// of the ActiveX object model that AutoCAD-compatible programs publish.
class StandinCad final : public QDBusVirtualObject {
public:
  enum class BlockNameCase { Keep, Upper, Lower };
  struct Options {
    QString logPath;
    int busyCalls = 0;  // the first N calls are answered "busy, retry later"
    int busyMs = 0;     // not idle for this long after each command
    int busyPolls = 0;  // answers "not idle" to the first N questions after each command
    bool cancelInserts = false;  // the user cancels at the insertion point
    QStringList failingMembers;
    qint64 window = 0;  // what HWND answers: the stand-in has no window of its own  // calls of these members fail, to try error paths
    BlockNameCase blockNameCase = BlockNameCase::Keep;
  };
  explicit StandinCad(const Options& options);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  // One line of the log: the member, then the arguments (CR shown as \r).
  static QString LogLine(const QString& member, const QVariantList& arguments);

private:
  struct Entity {
    qint64 id = 0;
    QString className;  // EntityName
    QString blockName;  // of a block reference
    bool erased = false;
  };
  struct Block {
    QString name;
    QStringList classNames;  // the entities of the definition
    bool deleted = false;
  };
  struct SelectionSet {
    QString name;
    std::vector<qint64> ids;
    bool deleted = false;
  };
  // The answer: a value, no value, or an error name with its text.
  struct Answer {
    QVariant value;
    QString errorName;
    QString errorText;
  };

  Answer dispatch(const QString& path, const QString& member, const QVariantList& arguments);
  Answer application(const QString& member);
  Answer document(const QString& member, const QVariantList& arguments);
  Answer selectionSets(const QString& member, const QVariantList& arguments);
  Answer selectionSet(SelectionSet& set, const QString& member, const QVariantList& arguments);
  Answer entity(Entity& entity, const QString& member);
  Answer blocks(const QString& member, const QVariantList& arguments);
  Answer block(Block& block, const QString& member);
  Answer sendCommand(const QString& text);
  Entity* lastEntity();
  Entity* entityById(qint64 id);
  qint64 addEntity(const QString& className, const QString& blockName = QString());
  void log(const QString& line);

  Options options_;
  QFile log_;
  int callsSeen_ = 0;
  QElapsedTimer clock_;
  qint64 idleFrom_ = 0;
  int busyPollsLeft_ = 0;
  std::map<QString, int> variables_;
  std::vector<Entity> entities_;
  std::vector<Block> blocks_;
  std::vector<SelectionSet> selectionSets_;
  qint64 nextId_;
};
