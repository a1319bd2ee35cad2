#pragma once

#include <optional>

#include "cad/automation.h"
#include "cad/window_raise.h"
#include "platform/message_boxes.h"

#include <QDBusConnection>
#include <QString>
#include <chrono>

// The running target CAD and how the exchange with it waits.
struct CadTarget {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QString progId;                   // TargetProgId
  WindowRaiser* windows = nullptr;  // nothing is raised when null
  WaitFunction wait = WaitKeepingWindowsPainted;  // the 200 ms and 250 ms pauses
  // The idle wait gives up after this much polling: a CAD that never becomes
  // idle again must not hold Korvale for ever.
  std::chrono::milliseconds idleLimit = std::chrono::minutes(10);
};

// How InsertToCad ended, for callers that report it (the command-line tool);
// the window ignores it, as the exchange itself shows nothing.
enum class InsertOutcome {
  NoCad,    // no CAD runs under the ProgID: nothing done
  NotInsertable,  // a Jw_cad drawing, which no target CAD inserts: nothing sent
  Refused,  // the file name could change the command text: nothing sent
  Failed,   // a call failed; the exchange ended there (variables restored)
  Done,
};

// True when a program owns the bus name of progId.
bool IsCadRunning(const QDBusConnection& bus, const QString& progId);

// The application object of the running CAD.
Dispatch ActiveCadObject(const QDBusConnection& bus, const QString& progId);

// A name with a double quote or a control character would end the quoted
// path of the command text and run commands of its own.
bool IsSafeInsertFileName(const QString& path);
// "-INSERT", CR, the path in double quotes, CR, "S 1 R 0", CR.
QString InsertCommandText(const QString& path);
// The path an insert command text names, as a CAD executing it reads it:
// empty when the text is no such command.
std::optional<QString> ParseInsertCommandText(const QString& text);
// The application's member that gives the state object for a ProgID.
QString StateObjectMember(const QString& progId);
// The block name an insert of the file makes: its name without folder and extension.
QString InsertedBlockName(const QString& path);
// "ブロック名: " + name + " をパージできませんでした."
QString PurgeFailedMessage(const QString& blockName);
// The message of a refused file name.
QString RefusedFileNameMessage(const QString& path);

// Whether a target CAD's INSERT takes the drawing: a Jw_cad drawing (by its
// name, or for a regular file named otherwise by its first bytes) is not
// inserted. A leading "*" (an exploded insert) is left out of the path.
bool IsInsertableDrawing(const QString& fileName);
// Why a Jw_cad drawing is not inserted, as the status bar says it.
QString NotInsertableMessage();

// Inserts the file (a leading "*" asks for an exploded insert) into the
// active drawing of the running target CAD. Shows only the purge message,
// and the refusal of an unsafe file name; a drawing that is not insertable
// is turned down before anything else, and its caller says why.
InsertOutcome InsertToCad(const QString& fileName, const CadTarget& target, MessageBoxes& messages);

Dispatch NewTempSelectionSet(const Dispatch& doc);
qint64 GetLastEntityId(const Dispatch& doc);
bool PurgeBlock(const Dispatch& doc, const QString& name);
