/*
 * Checks the list of recently visited folders, which has a fixed number of slots with the newest
 * first. Adding, removing and dropping change the list in place and must keep its length, with
 * empty strings filling the unused end. The last test covers which slots the menu shows, a
 * question kept apart from what is stored.
 */
#include "browser/folder_history.h"

#include <gtest/gtest.h>

namespace {

// Pads the given folders with empty strings to the full length, so comparing whole lists also
// checks that no operation changed the number of slots.
QStringList Slots(std::initializer_list<const char*> used) {
  QStringList history;
  for (const char* folder : used) history << QString::fromUtf8(folder);
  while (history.size() < kFolderHistorySlots) history << QString();
  return history;
}

// A folder already present moves to the front and is not entered twice: "/b" leaves its old place
// and those before it shift down by one. An empty folder changes nothing, since it would look like
// a free slot.
TEST(FolderHistory, AddPutsTheFolderFirstOnce) {
  QStringList history = Slots({"/a", "/b", "/c"});
  AddToHistory(history, QStringLiteral("/d"));
  EXPECT_EQ(history, Slots({"/d", "/a", "/b", "/c"}));
  AddToHistory(history, QStringLiteral("/b"));
  EXPECT_EQ(history, Slots({"/b", "/d", "/a", "/c"}));
  AddToHistory(history, QStringLiteral("/B"));  // case counts
  EXPECT_EQ(history, Slots({"/B", "/b", "/d", "/a", "/c"}));
  AddToHistory(history, QString());
  EXPECT_EQ(history, Slots({"/B", "/b", "/d", "/a", "/c"}));
}

// After 17 additions "/f1" has fallen off and "/f2" is last, which puts the number of slots at 16.
TEST(FolderHistory, TheSeventeenthFolderDropsTheOldest) {
  QStringList history = Slots({});
  for (int i = 1; i <= 17; ++i) AddToHistory(history, QStringLiteral("/f%1").arg(i));
  ASSERT_EQ(history.size(), kFolderHistorySlots);
  EXPECT_EQ(history.first(), QStringLiteral("/f17"));
  EXPECT_EQ(history.last(), QStringLiteral("/f2"));
  // A full history moving an entry up keeps every other one.
  AddToHistory(history, QStringLiteral("/f2"));
  // Moving the last entry up frees its own slot, so nothing is dropped and "/f3" becomes the last.
  EXPECT_EQ(history.first(), QStringLiteral("/f2"));
  EXPECT_EQ(history.last(), QStringLiteral("/f3"));
  EXPECT_EQ(history.size(), kFolderHistorySlots);
}

// Removal closes the gap and fills up at the end. An unknown folder is ignored.
TEST(FolderHistory, RemoveAndDrop) {
  QStringList history = Slots({"/a", "/b", "/c"});
  RemoveFromHistory(history, QStringLiteral("/x"));
  EXPECT_EQ(history, Slots({"/a", "/b", "/c"}));
  RemoveFromHistory(history, QStringLiteral("/b"));
  EXPECT_EQ(history, Slots({"/a", "/c"}));
  DropHistorySlot(history, 0);
  EXPECT_EQ(history, Slots({"/c"}));
  // Slots count from 0 to 15, so 16 is just past the end and has no effect.
  DropHistorySlot(history, 16);
  EXPECT_EQ(history, Slots({"/c"}));
}

// Two rules apply. Normally any slot that is not empty shows, but after a drop a folder needs at
// least four characters: "/mn" is hidden and "/mnt" is shown. The separator appears once a slot is
// used.
TEST(FolderHistory, WhichSlotsShow) {
  EXPECT_FALSE(ShowsSlot(QString()));
  EXPECT_TRUE(ShowsSlot(QStringLiteral("/")));
  // After a chosen entry was dropped, short roots leave the menu though stored.
  EXPECT_FALSE(ShowsSlotAfterDrop(QStringLiteral("/")));
  EXPECT_FALSE(ShowsSlotAfterDrop(QStringLiteral("/mn")));
  EXPECT_TRUE(ShowsSlotAfterDrop(QStringLiteral("/mnt")));
  EXPECT_FALSE(ShowsHistorySeparator(Slots({})));
  EXPECT_TRUE(ShowsHistorySeparator(Slots({"/a"})));
}

}  // namespace
