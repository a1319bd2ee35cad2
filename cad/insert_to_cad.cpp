/*
 * Inserts a drawing file into the active document of a running CAD program by sending it command
 * text through Dispatch calls on the session bus. InsertToCad runs the exchange: it checks the
 * file and the program, saves two drawing variables, zeroes them, sends the command, polls until
 * the program is idle and puts the variables back. For a name with a leading "*" it then compares
 * the last entity's id from before and after the command to find the new block reference, explodes
 * it and purges its block definition. State lives in the CAD's document, so the order of these
 * calls matters.
 */
#include "cad/insert_to_cad.h"

#include <QRegularExpression>

#include "cad/bus_name.h"
#include "model/drawing_kind.h"
#include "model/header_probes.h"

#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace {

const QString kCaption = QStringLiteral("Korvale2025a");
const QChar kCr(u'\r');

// Upper case because NewTempSelectionSet upper-cases the existing names before it reads their
// numbers.
QString TempSetPrefix() { return QStringLiteral("ssTemp_").toUpper(); }

// A saved value of 2 goes back as 1, and a negative one as 0.
int SavedSwitch(qint64 value) { return value >= 1 ? 1 : 0; }

// Asks the state object until the CAD is idle; an error ends the wait.
void WaitForIdle(const Dispatch& app, const CadTarget& target) {
  const QString member = StateObjectMember(target.progId);
  const std::chrono::milliseconds pause(200);
  std::chrono::milliseconds waited{0};
  try {
    while (!app.object(member).call(QStringLiteral("IsQuiescent")).toBool()) {
      // Only the pauses are counted, not the time the calls take: the default ten minutes are 3000
      // pauses of 200 ms. Giving up looks the same to the caller as idle, so the variables are
      // still put back.
      if (waited >= target.idleLimit) return;
      target.wait(pause);
      waited += pause;
    }
  } catch (const AutomationError&) {
  }
}

void BringToFront(const Dispatch& app, const CadTarget& target) {
  // Read before the null check, so a CAD that fails this call ends the insert as Failed even when
  // nothing would be raised.
  const quint64 window = quint64(app.integer(QStringLiteral("HWND")));
  if (!target.windows || window == 0) return;
  if (target.windows->isMinimised(window)) {
    target.windows->restore(window);
    target.wait(std::chrono::milliseconds(250));
    target.windows->bringToFront(window);
  }
  target.windows->bringToFront(window);
}

}  // namespace

bool IsCadRunning(const QDBusConnection& bus, const QString& progId) {
  const QString name = ProgIdToBusName(progId);
  // An empty name means the ProgID has no valid bus name. This, a lost connection and a failed
  // query all count as not running.
  if (name.isEmpty() || !bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
  return owned.isValid() && owned.value();
}

// Builds the reference without calling the program; an absent one shows up only at the first call
// made on it.
Dispatch ActiveCadObject(const QDBusConnection& bus, const QString& progId) {
  return Dispatch(bus, ProgIdToBusName(progId), kApplicationPath);
}

bool IsSafeInsertFileName(const QString& path) {
  for (const QChar c : path) {
    if (c == u'"' || c.category() == QChar::Other_Control) return false;
    // These two separators are not in the control category, so the test above lets them through.
    if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return false;
  }
  return true;
}

// For /d/a b.dwg the text is -INSERT, CR, "/d/a b.dwg", CR, S 1 R 0, CR. The quotes keep the space
// inside the path; the path is not escaped, so IsSafeInsertFileName must have passed it first.
QString InsertCommandText(const QString& path) {
  return QStringLiteral("-INSERT") + kCr + QLatin1Char('"') + path + QLatin1Char('"') + kCr +
         QStringLiteral("S 1 R 0") + kCr;
}

std::optional<QString> ParseInsertCommandText(const QString& text) {
  // \z, not $: the command ends at its last carriage return, with nothing
  // (not even a line feed) after it.
  static const QRegularExpression insert(QStringLiteral("^-INSERT\r\"([^\"\r\n]*)\"\rS 1 R 0\r\\z"));
  // A command with an empty pair of quotes matches and gives an empty string, which differs from
  // the nullopt of a text that is no such command.
  const QRegularExpressionMatch match = insert.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

QString StateObjectMember(const QString& progId) {
  if (progId.contains(QStringLiteral("Gcad"))) {
    bool number = false;
    const int version = progId.right(2).toInt(&number);
    // "Gcad.Application.23" gives 23 and takes this branch; "Gcad.Application.24" falls through to
    // GetAcadState. Without a number at the end, as in "Gcad.Application", the version counts as
    // 0.
    if ((number ? version : 0) < 24) return QStringLiteral("GetGcadState");
  }
  if (progId.contains(QStringLiteral("ZWCAD"))) return QStringLiteral("GetZcadState");
  return QStringLiteral("GetAcadState");
}

// Only the last extension is dropped: "/d/plan.v2.dwg" gives "plan.v2".
QString InsertedBlockName(const QString& path) { return QFileInfo(path).completeBaseName(); }

QString PurgeFailedMessage(const QString& blockName) {
  return QStringLiteral("ブロック名: ") + blockName + QStringLiteral(" をパージできませんでした.");
}

QString RefusedFileNameMessage(const QString& path) {
  QString shown = path;
  for (QChar& c : shown) {
    if (c.category() == QChar::Other_Control) c = QChar(u'?');
  }
  return QStringLiteral("ファイル名「") + shown +
         QStringLiteral("」には引用符または制御文字が含まれているため、ターゲット CAD へ挿入できません。");
}

bool IsInsertableDrawing(const QString& fileName) {
  const QString path = fileName.startsWith(QLatin1Char('*')) ? fileName.mid(1) : fileName;
  const DrawingKind kind = DrawingKindOfName(QFileInfo(path).fileName());
  // A kind known from the name decides without opening the file.
  if (kind != DrawingKind::None) return kind != DrawingKind::Jww;
  // A pipe or device is never read: it could block.
  if (!QFileInfo(path).isFile()) return true;
  QByteArray firstBytes;
  // A file whose first bytes cannot be read counts as insertable, leaving the verdict to the CAD.
  return !ReadFirstBytes(path, kJwwStartLength, firstBytes) || !IsJwwStart(firstBytes);
}

QString NotInsertableMessage() { return QStringLiteral("Jw_cad 図面は挿入できません"); }

InsertOutcome InsertToCad(const QString& fileName, const CadTarget& target, MessageBoxes& messages) {
  if (!IsInsertableDrawing(fileName)) return InsertOutcome::NotInsertable;
  if (!IsCadRunning(target.bus, target.progId)) return InsertOutcome::NoCad;
  const bool exploded = fileName.startsWith(QLatin1Char('*'));
  const QString path = exploded ? fileName.mid(1) : fileName;
  if (!IsSafeInsertFileName(path)) {
    messages.show(RefusedFileNameMessage(path), QStringLiteral("エラー"), MessageIcon::Error, MessageButtons::Ok);
    return InsertOutcome::Refused;
  }
  try {
    const Dispatch app = ActiveCadObject(target.bus, target.progId);
    BringToFront(app, target);
    const Dispatch doc = app.object(QStringLiteral("ActiveDocument"));
    const QString attdiaName = QStringLiteral("ATTDIA");
    const QString attreqName = QStringLiteral("ATTREQ");
    // Both values are read before either is changed, so a failure here leaves the drawing's
    // settings untouched.
    const qint64 attdia = doc.integer(QStringLiteral("GetVariable"), {attdiaName});
    const qint64 attreq = doc.integer(QStringLiteral("GetVariable"), {attreqName});
    // Once either switch may have been zeroed, both are put back whatever fails.
    qint64 lastBefore = 0;
    bool commandFailed = false;
    try {
      doc.call(QStringLiteral("SetVariable"), {attdiaName, 0});
      doc.call(QStringLiteral("SetVariable"), {attreqName, 0});
      lastBefore = GetLastEntityId(doc);
      doc.call(QStringLiteral("SendCommand"), {InsertCommandText(path)});
      // Gives the command time to start, so that the first poll does not take the idle state
      // before it for its end.
      target.wait(std::chrono::milliseconds(200));
      WaitForIdle(app, target);
    } catch (const AutomationError&) {
      commandFailed = true;
    }
    for (const auto& [name, saved] : {std::pair{attdiaName, attdia}, std::pair{attreqName, attreq}}) {
      // Each variable has its own try, so a failure on the first does not keep the second from
      // being restored.
      try {
        doc.call(QStringLiteral("SetVariable"), {name, SavedSwitch(saved)});
      } catch (const AutomationError&) {
        commandFailed = true;
      }
    }
    if (commandFailed) return InsertOutcome::Failed;
    if (!exploded) return InsertOutcome::Done;

    const qint64 lastAfter = GetLastEntityId(doc);
    // The same id means the command added nothing, for instance because it was cancelled; going on
    // would explode an entity that was there before.
    if (lastAfter == lastBefore) return InsertOutcome::Done;
    const Dispatch entity = doc.object(QStringLiteral("ObjectIdToObject"), {lastAfter});
    if (entity.call(QStringLiteral("EntityName")).toString() != QStringLiteral("AcDbBlockReference")) {
      return InsertOutcome::Done;
    }
    entity.call(QStringLiteral("Explode"));
    // Exploding leaves the reference in place, and a block definition cannot be deleted while a
    // reference uses it, so this comes before the purge.
    entity.call(QStringLiteral("Delete"));
    const QString name = InsertedBlockName(path);
    if (!PurgeBlock(doc, name)) {
      messages.show(PurgeFailedMessage(name), kCaption, MessageIcon::None, MessageButtons::Ok);
    }
    return InsertOutcome::Done;
  } catch (const AutomationError&) {
    return InsertOutcome::Failed;
  }
}

// Numbers the new set one above the largest found: with SSTEMP_2 and SSTEMP_7 present it adds
// SSTEMP_8. Names without a number after the prefix's length are passed over.
Dispatch NewTempSelectionSet(const Dispatch& doc) {
  const QString prefix = TempSetPrefix();
  const Dispatch sets = doc.object(QStringLiteral("SelectionSets"));
  const qint64 count = sets.integer(QStringLiteral("Count"));
  qint64 largest = 0;
  for (int index = 0; index < count; ++index) {
    const QString name = sets.object(QStringLiteral("Item"), {index}).call(QStringLiteral("Name")).toString().toUpper();
    bool ok = false;
    const qint64 number = name.mid(prefix.size()).toLongLong(&ok);
    if (ok && number > largest) largest = number;
  }
  return sets.object(QStringLiteral("Add"), {prefix + QString::number(largest + 1)});
}

// Selects into a temporary set and returns the first item's id, or 0 when the selection is empty
// or fails. The set is deleted either way; should that fail, the next call simply picks a higher
// number.
qint64 GetLastEntityId(const Dispatch& doc) {
  const Dispatch set = NewTempSelectionSet(doc);
  set.call(QStringLiteral("Clear"));
  qint64 id = 0;
  try {
    const QVariant missing = MissingArgument();
    set.call(QStringLiteral("Select"), {4, missing, missing, missing, missing});
    if (set.integer(QStringLiteral("Count")) > 0) {
      id = set.object(QStringLiteral("Item"), {0}).integer(QStringLiteral("ObjectID"));
    }
  } catch (const AutomationError&) {
  }
  try {
    set.call(QStringLiteral("Delete"));
  } catch (const AutomationError&) {
  }
  return id;
}

// Compares names without regard to case and stops at the first match, since deleting shifts the
// indexes. A refused delete gives false, while a failure in listing the blocks is thrown to the
// caller.
bool PurgeBlock(const Dispatch& doc, const QString& name) {
  const Dispatch blocks = doc.object(QStringLiteral("Blocks"));
  const qint64 count = blocks.integer(QStringLiteral("Count"));
  if (count <= 0) return false;
  for (int index = 0; index < count; ++index) {
    const Dispatch block = blocks.object(QStringLiteral("Item"), {index});
    if (block.call(QStringLiteral("Name")).toString().toUpper() != name.toUpper()) continue;
    try {
      block.call(QStringLiteral("Delete"));
      return true;
    } catch (const AutomationError&) {
      return false;
    }
  }
  return false;
}
