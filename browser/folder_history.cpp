/*
 * Keeps the recent folders as a list of fixed length and decides which slots the menu shows. The
 * functions that change the list normalise its length first, so the loops can index every slot
 * even when a stored list came in shorter or longer.
 */
#include "browser/folder_history.h"

#include <algorithm>

namespace {

void Normalise(QStringList& history) {
  while (history.size() < kFolderHistorySlots) history << QString();
  while (history.size() > kFolderHistorySlots) history.removeLast();
}

}  // namespace

void AddToHistory(QStringList& history, const QString& folder) {
  Normalise(history);
  if (folder.isEmpty()) return;
  const qsizetype existing = history.indexOf(folder);
  if (existing >= 0) {
    // Slots below move up; the last one keeps its entry for the moment and
    // falls off in the shift below.
    for (qsizetype i = existing; i + 1 < kFolderHistorySlots; ++i) history[i] = history[i + 1];
  }
  // Runs from the end so that no entry is overwritten before it is copied. Adding C to A, B, C, D
  // closes the gap to A, B, D, then gives C, A, B, D.
  for (qsizetype i = kFolderHistorySlots - 1; i > 0; --i) history[i] = history[i - 1];
  history[0] = folder;
}

void RemoveFromHistory(QStringList& history, const QString& folder) {
  Normalise(history);
  if (folder.isEmpty()) return;
  const qsizetype existing = history.indexOf(folder);
  if (existing >= 0) DropHistorySlot(history, static_cast<int>(existing));
}

void DropHistorySlot(QStringList& history, int slot) {
  Normalise(history);
  if (slot < 0 || slot >= kFolderHistorySlots) return;
  for (int i = slot; i + 1 < kFolderHistorySlots; ++i) history[i] = history[i + 1];
  // Without this the last entry would stand in two slots.
  history[kFolderHistorySlots - 1].clear();
}

bool ShowsSlot(const QString& entry) { return !entry.isEmpty(); }

bool ShowsSlotAfterDrop(const QString& entry) { return entry.size() > 3; }

bool ShowsHistorySeparator(const QStringList& history) { return std::any_of(history.begin(), history.end(), ShowsSlot); }
