/*
 * Answers D-Bus method calls with a small in-memory drawing of entities, blocks, selection sets
 * and variables. handleMessage logs each call it accepts, applies the configured busy and failing
 * replies, and passes the rest to dispatch, which picks a handler by object path. Handlers return
 * an Answer that handleMessage turns into a reply. Blocks come from sendCommand, entities from
 * sendCommand and from exploding a block reference. Deleting only sets a flag, so the vector
 * positions and ids used in object paths keep their meaning.
 */
#include "tools/standin_cad.h"

#include "cad/insert_to_cad.h"

#include "cad/automation.h"
#include "cad/bus_name.h"
#include "model/open_drawing.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kError = QStringLiteral("org.korvale.Automation.Error.");

// Variants are unwrapped recursively, so the missing-argument test is applied again to the inner
// value. Line breaks and tabs are escaped to keep a call on one log line.
QString ShownArgument(const QVariant& value) {
  if (IsMissingArgument(value)) return QStringLiteral("<missing>");
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return ShownArgument(value.value<QDBusVariant>().variant());
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
  QString text = value.toString();
  text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
  return text;
}

// Wrapping the text in QDBusObjectPath makes the reply carry the D-Bus object path type instead of
// a plain string.
QVariant Path(const QString& path) { return QVariant::fromValue(QDBusObjectPath(path)); }

// The entities of the drawing part of a model, by their ActiveX class names.
QStringList ClassNamesOf(const DrawingModel& model) {
  // Names are grouped by type, not by their order in the file. Two lines and a circle give
  // AcDbLine, AcDbLine, AcDbCircle; Explode adds entities in this order, so the circle would then
  // be the last entity.
  QStringList names;
  const auto add = [&names](qsizetype count, const char* className) {
    for (qsizetype i = 0; i < count; ++i) names.append(QString::fromLatin1(className));
  };
  add(model.EntLineAry.size(), "AcDbLine");
  add(model.EntCircleAry.size(), "AcDbCircle");
  add(model.EntArcAry.size(), "AcDbArc");
  add(model.EntTextAry.size(), "AcDbText");
  add(model.EntSolidAry.size(), "AcDbTrace");
  add(model.EntEllipseAry.size(), "AcDbEllipse");
  add(model.EntLwpAry.size(), "AcDbPolyline");
  add(model.EntSplineAry.size(), "AcDbSpline");
  add(model.EntHatchAry.size(), "AcDbHatch");
  add(model.EntPointAry.size(), "AcDbPoint");
  add(model.EntInsertAry.size(), "AcDbBlockReference");
  return names;
}

}  // namespace

// Variable names are stored in upper case because document() upper-cases the name before looking
// it up. The first identifier is 2^43 = 8796093022208.
StandinCad::StandinCad(const Options& options)
    : options_(options), variables_{{QStringLiteral("ATTDIA"), 0}, {QStringLiteral("ATTREQ"), 1}},
      nextId_(qint64(1) << 43) {  // identifiers beyond 32 bits, as 64-bit programs hand out
  // The clock must run before the first idle question or command, as both read its elapsed time.
  // With idleFrom_ at 0 the program starts out idle.
  clock_.start();
  if (!options_.logPath.isEmpty()) {
    log_.setFileName(options_.logPath);
    // Lines are added to an existing log. If the file cannot be opened, log() finds it closed and
    // drops the lines, and calls are still answered.
    log_.open(QIODevice::WriteOnly | QIODevice::Append);
  }
}

QString StandinCad::introspect(const QString&) const { return QString(); }

// Setting ATTDIA to 1 gives "SetVariable ATTDIA 1".
QString StandinCad::LogLine(const QString& member, const QVariantList& arguments) {
  QString line = member;
  for (const QVariant& argument : arguments) line += QLatin1Char(' ') + ShownArgument(argument);
  return line;
}

void StandinCad::log(const QString& line) {
  if (!log_.isOpen()) return;
  log_.write(line.toUtf8() + '\n');
  // Flushing each line hands it to the system at once, so the log can be followed during a run and
  // survives a killed process.
  log_.flush();
}

// False tells Qt that the message was not handled here; true means a reply has been sent. D-Bus
// allows a call without an interface, so an empty one is accepted.
bool StandinCad::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (!message.interface().isEmpty() && message.interface() != kAutomationInterface) return false;
  const QString line = LogLine(message.member(), message.arguments());
  // Every accepted call counts, retries included. With busyCalls = 2 the calls counted 0 and 1 are
  // turned away and the third goes through. A busy call does not reach dispatch, so it changes
  // nothing in the drawing.
  if (callsSeen_++ < options_.busyCalls) {
    log(line + QStringLiteral("  (busy)"));
    connection.send(message.createErrorReply(kBusyErrorName, QStringLiteral("busy, retry later")));
    return true;
  }
  log(line);
  // Tested before dispatch, so a failing member has no side effect; it fails on whichever object
  // it is called.
  if (options_.failingMembers.contains(message.member())) {
    connection.send(message.createErrorReply(kError + QStringLiteral("Failed"), message.member() + QStringLiteral(" fails")));
    return true;
  }
  const Answer answer = dispatch(message.path(), message.member(), message.arguments());
  if (!answer.errorName.isEmpty()) {
    connection.send(message.createErrorReply(answer.errorName, answer.errorText));
  } else if (answer.value.isValid()) {
    connection.send(message.createReply(answer.value));
  } else {
    connection.send(message.createReply());
  }
  return true;
}

StandinCad::Answer StandinCad::dispatch(const QString& path, const QString& member, const QVariantList& arguments) {
  // "/SelectionSets/3" splits into "SelectionSets" and "3". A known path with an unknown member
  // either gets its error from the handler or, for State, falls through to the last return.
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.size() == 1 && parts[0] == QLatin1String("Application")) return application(member);
  if (parts.size() == 1 && parts[0] == QLatin1String("State")) {
    if (member == QLatin1String("IsQuiescent")) {
      // Both conditions must pass: the counted polls are used up first, then the time is compared.
      // With busyPolls = 2 and busyMs = 0 the answers are false, false, true.
      if (busyPollsLeft_ > 0) {
        --busyPollsLeft_;
        return {false, {}, {}};
      }
      return {clock_.elapsed() >= idleFrom_, {}, {}};
    }
  } else if (parts.size() == 1 && parts[0] == QLatin1String("Document")) {
    return document(member, arguments);
  } else if (parts.size() == 1 && parts[0] == QLatin1String("SelectionSets")) {
    return selectionSets(member, arguments);
  } else if (parts.size() == 2 && parts[0] == QLatin1String("SelectionSets")) {
    // The number is a position in the whole vector, deleted sets included, so deleting one set
    // does not shift the paths of the others.
    const std::size_t index = parts[1].toULongLong();
    if (index < selectionSets_.size() && !selectionSets_[index].deleted) {
      return selectionSet(selectionSets_[index], member, arguments);
    }
    return {{}, kError + QStringLiteral("NoObject"), QStringLiteral("the selection set was deleted")};
  } else if (parts.size() == 2 && parts[0] == QLatin1String("Entities")) {
    // Entities are addressed by id, not by position; entityById skips erased ones, so an old path
    // ends in NoObject.
    if (Entity* found = entityById(parts[1].toLongLong())) return entity(*found, member);
    return {{}, kError + QStringLiteral("NoObject"), QStringLiteral("the entity was erased")};
  } else if (parts.size() == 1 && parts[0] == QLatin1String("Blocks")) {
    return blocks(member, arguments);
  } else if (parts.size() == 2 && parts[0] == QLatin1String("Blocks")) {
    const std::size_t index = parts[1].toULongLong();
    if (index < blocks_.size() && !blocks_[index].deleted) return block(blocks_[index], member);
    return {{}, kError + QStringLiteral("NoObject"), QStringLiteral("the block was deleted")};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member + QStringLiteral(" is not a member of ") + path};
}

StandinCad::Answer StandinCad::application(const QString& member) {
  if (member == QLatin1String("HWND")) return {options_.window, {}, {}};
  if (member == QLatin1String("ActiveDocument")) return {Path(QStringLiteral("/Document")), {}, {}};
  // All three state members lead to the same State object.
  if (member == QLatin1String("GetAcadState") || member == QLatin1String("GetGcadState") ||
      member == QLatin1String("GetZcadState")) {
    return {Path(QStringLiteral("/State")), {}, {}};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::document(const QString& member, const QVariantList& arguments) {
  if (member == QLatin1String("GetVariable") && arguments.size() == 1) {
    // The lookup ignores case. Only the variables set up in the constructor exist: setting an
    // unknown one is an error and does not create it.
    const auto found = variables_.find(arguments[0].toString().toUpper());
    if (found == variables_.end()) return {{}, kError + QStringLiteral("BadVariable"), arguments[0].toString()};
    return {found->second, {}, {}};
  }
  if (member == QLatin1String("SetVariable") && arguments.size() == 2) {
    const auto found = variables_.find(arguments[0].toString().toUpper());
    if (found == variables_.end()) return {{}, kError + QStringLiteral("BadVariable"), arguments[0].toString()};
    found->second = arguments[1].toInt();
    return {};
  }
  if (member == QLatin1String("SendCommand") && arguments.size() == 1) return sendCommand(arguments[0].toString());
  if (member == QLatin1String("SelectionSets")) return {Path(QStringLiteral("/SelectionSets")), {}, {}};
  if (member == QLatin1String("Blocks")) return {Path(QStringLiteral("/Blocks")), {}, {}};
  if (member == QLatin1String("ObjectIdToObject") && arguments.size() == 1) {
    const qint64 id = arguments[0].toLongLong();
    // The entity is checked now, but the path may outlive it; a later call on it is checked again
    // in dispatch.
    if (!entityById(id)) return {{}, kError + QStringLiteral("NoObject"), QString::number(id)};
    return {Path(QStringLiteral("/Entities/%1").arg(id)), {}, {}};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::selectionSets(const QString& member, const QVariantList& arguments) {
  // Maps the index a caller sees to a vector position. With sets 0, 1, 2 and set 1 deleted, Count
  // is 2 and Item(1) gives /SelectionSets/2.
  std::vector<std::size_t> live;
  for (std::size_t i = 0; i < selectionSets_.size(); ++i) {
    if (!selectionSets_[i].deleted) live.push_back(i);
  }
  if (member == QLatin1String("Count")) return {int(live.size()), {}, {}};
  if (member == QLatin1String("Item") && arguments.size() == 1) {
    const int index = arguments[0].toInt();
    if (index < 0 || index >= int(live.size())) return {{}, kError + QStringLiteral("BadIndex"), QString::number(index)};
    return {Path(QStringLiteral("/SelectionSets/%1").arg(live[std::size_t(index)])), {}, {}};
  }
  if (member == QLatin1String("Add") && arguments.size() == 1) {
    const QString name = arguments[0].toString();
    // Only live sets are compared, so the name of a deleted set can be used again; the new set
    // gets a path number of its own.
    for (const std::size_t i : live) {
      if (selectionSets_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
        return {{}, kError + QStringLiteral("DuplicateName"), name};
      }
    }
    selectionSets_.push_back({name, {}, false});
    return {Path(QStringLiteral("/SelectionSets/%1").arg(selectionSets_.size() - 1)), {}, {}};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::selectionSet(SelectionSet& set, const QString& member, const QVariantList& arguments) {
  if (member == QLatin1String("Name")) return {set.name, {}, {}};
  if (member == QLatin1String("Clear")) {
    set.ids.clear();
    return {};
  }
  if (member == QLatin1String("Select") && !arguments.isEmpty()) {
    if (arguments[0].toInt() != 4) return {{}, kError + QStringLiteral("NotImplemented"), QStringLiteral("only mode 4")};
    // A selection replaces the former contents. With no live entity the set ends up empty, which
    // is not an error. Ids are kept instead of pointers because entities_ may move its elements as
    // it grows.
    set.ids.clear();
    if (const Entity* last = lastEntity()) set.ids.push_back(last->id);
    return {};
  }
  if (member == QLatin1String("Count")) return {int(set.ids.size()), {}, {}};
  if (member == QLatin1String("Item") && arguments.size() == 1) {
    // The index counts the stored ids, including those of entities erased since the selection;
    // their paths then answer NoObject.
    const int index = arguments[0].toInt();
    if (index < 0 || index >= int(set.ids.size())) return {{}, kError + QStringLiteral("BadIndex"), QString::number(index)};
    return {Path(QStringLiteral("/Entities/%1").arg(set.ids[std::size_t(index)])), {}, {}};
  }
  if (member == QLatin1String("Delete")) {
    set.deleted = true;
    return {};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::entity(Entity& entity, const QString& member) {
  if (member == QLatin1String("ObjectID")) return {entity.id, {}, {}};
  if (member == QLatin1String("EntityName")) return {entity.className, {}, {}};
  if (member == QLatin1String("Delete")) {
    // Erasing a block reference also stops it from counting as a use in block(), so its definition
    // can then be deleted.
    entity.erased = true;
    return {};
  }
  if (member == QLatin1String("Explode")) {
    // The reference holds only the block's name, so the definition is looked up at each call,
    // ignoring case and skipping deleted blocks.
    const auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) {
      return !b.deleted && b.name.compare(entity.blockName, Qt::CaseInsensitive) == 0;
    });
    if (entity.className != QLatin1String("AcDbBlockReference") || found == blocks_.end()) {
      return {{}, kError + QStringLiteral("CannotExplode"), entity.className};
    }
    const QStringList parts = found->classNames;
    // addEntity may reallocate entities_ and leave the entity parameter dangling, so it must not
    // be used from here on. The block reference itself stays in the drawing until the caller
    // deletes it.
    for (const QString& className : parts) addEntity(className);
    return {};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::blocks(const QString& member, const QVariantList& arguments) {
  // The same mapping as in selectionSets(): callers count live blocks only, while the path carries
  // the position in the whole vector.
  std::vector<std::size_t> live;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (!blocks_[i].deleted) live.push_back(i);
  }
  if (member == QLatin1String("Count")) return {int(live.size()), {}, {}};
  if (member == QLatin1String("Item") && arguments.size() == 1) {
    const int index = arguments[0].toInt();
    if (index < 0 || index >= int(live.size())) return {{}, kError + QStringLiteral("BadIndex"), QString::number(index)};
    return {Path(QStringLiteral("/Blocks/%1").arg(live[std::size_t(index)])), {}, {}};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::block(Block& block, const QString& member) {
  if (member == QLatin1String("Name")) return {block.name, {}, {}};
  if (member == QLatin1String("Delete")) {
    // A block stays while an unerased entity names it, so a caller has to delete the references
    // first and the block after them.
    const bool referenced = std::any_of(entities_.begin(), entities_.end(), [&](const Entity& e) {
      return !e.erased && e.blockName.compare(block.name, Qt::CaseInsensitive) == 0;
    });
    if (referenced) return {{}, kError + QStringLiteral("BlockInUse"), QStringLiteral("the block is referenced")};
    block.deleted = true;
    return {};
  }
  return {{}, kError + QStringLiteral("UnknownMember"), member};
}

StandinCad::Answer StandinCad::sendCommand(const QString& text) {
  // The busy period is set before the text is parsed, so commands that do nothing or fail also
  // make the program busy. Each command restarts both the time and the poll count.
  idleFrom_ = clock_.elapsed() + options_.busyMs;
  busyPollsLeft_ = options_.busyPolls;
  const std::optional<QString> command = ParseInsertCommandText(text);
  if (!command) return {};  // not a command this stand-in knows: nothing happens, as in a CAD
  const QString path = *command;
  // Only the last suffix is dropped: "/tmp/part.v2.dxf" gives "part.v2", and BlockNameCase::Upper
  // makes that "PART.V2".
  QString name = QFileInfo(path).completeBaseName();
  switch (options_.blockNameCase) {
    case BlockNameCase::Keep: break;
    case BlockNameCase::Upper: name = name.toUpper(); break;
    case BlockNameCase::Lower: name = name.toLower(); break;
  }
  // A live block of that name is reused and the file is not opened, so a changed file takes effect
  // only after the old block has been deleted.
  const auto existing = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) {
    return !b.deleted && b.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (existing == blocks_.end()) {
    DrawingModel model;
    StderrMessageBoxes quiet;
    if (!QFileInfo(path).isFile()) {
      return {{}, kError + QStringLiteral("CommandFailed"), QStringLiteral("cannot find ") + path};
    }
    const OpenedDrawing opened = OpenDrawing(model, path, DrawingUse::Tool, quiet);
    const QString& report = opened.read.errorReport;
    // Besides an unread file, the reports "error" and "busy" refuse the insert. With other reports
    // the block is made from what the model holds.
    if (!opened.isRead() || report == QLatin1String("error") || report == QLatin1String("busy")) {
      return {{}, kError + QStringLiteral("CommandFailed"), QStringLiteral("cannot read ") + path};
    }
    blocks_.push_back({name, ClassNamesOf(model), false});
  }
  // The block is already defined by now, so a cancelled insert leaves a definition without a
  // reference and still answers without an error.
  if (!options_.cancelInserts) addEntity(QStringLiteral("AcDbBlockReference"), name);
  return {};
}

// Entities are appended as they are made, so the first unerased one from the back is the newest.
// The pointer holds only until the next addEntity.
StandinCad::Entity* StandinCad::lastEntity() {
  for (auto it = entities_.rbegin(); it != entities_.rend(); ++it) {
    if (!it->erased) return &*it;
  }
  return nullptr;
}

// An erased entity is treated as absent, so callers need just the null check.
StandinCad::Entity* StandinCad::entityById(qint64 id) {
  for (Entity& e : entities_) {
    if (e.id == id && !e.erased) return &e;
  }
  return nullptr;
}

// Ids count up and are not reused after an erase, so an old id cannot come to mean a new entity.
// Growing the vector invalidates pointers and references to entities.
qint64 StandinCad::addEntity(const QString& className, const QString& blockName) {
  entities_.push_back({nextId_++, className, blockName, false});
  return entities_.back().id;
}
