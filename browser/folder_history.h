#pragma once

#include <QString>
#include <QStringList>

// The folder history of the "ファイル" menu: sixteen slots, most recent first,
// each holding a folder exactly as the path label showed it; an empty slot is
// unused. Every function keeps the list at sixteen slots.

inline constexpr int kFolderHistorySlots = 16;

// Puts `folder` first. An equal entry (exact, case-sensitive) moves up from
// where it was; otherwise the oldest (slot 15) is dropped. Empty: no change.
void AddToHistory(QStringList& history, const QString& folder);

// Takes out the first entry equal to `folder`; the later ones move up and
// the last slot becomes empty. Not there: no change.
void RemoveFromHistory(QStringList& history, const QString& folder);

// Takes out the slot (a chosen entry whose folder is gone).
void DropHistorySlot(QStringList& history, int slot);

// After start, add and remove: a slot shows exactly when it holds a folder.
bool ShowsSlot(const QString& entry);
// After a chosen entry was dropped: only entries longer than three
// characters show, so a short root stays stored but leaves the menu.
bool ShowsSlotAfterDrop(const QString& entry);
// The separator under the slots shows when any slot does.
bool ShowsHistorySeparator(const QStringList& history);
