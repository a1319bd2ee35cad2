/*
 * Checks the ordering of file names under an explicitly passed locale, so the results do not
 * depend on the machine's settings. NameSortOrder yields positions rather than names, and Sorted
 * turns those back into a list that can be compared.
 */
#include "browser/name_order.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QStringList Sorted(const QStringList& names, const QLocale& locale) {
  const std::vector<QString> list(names.begin(), names.end());
  QStringList sorted;
  // Each value is an index into the unsorted list, which itself stays as it was.
  for (const int index : NameSortOrder(list, locale)) sorted << list[static_cast<size_t>(index)];
  return sorted;
}

TEST(NameOrder, IgnoresCaseInEveryLocaleWithAFixedOrderForTies) {
  // "a.dxf" is given before "A.dxf" but expected after it, so a sort that merely kept tied names
  // in input order would fail.
  const QStringList names{QStringLiteral("b.dxf"), QStringLiteral("a.dxf"), QStringLiteral("C.dwg"),
                          QStringLiteral("A.dxf")};
  const QStringList expected{QStringLiteral("A.dxf"), QStringLiteral("a.dxf"), QStringLiteral("b.dxf"),
                             QStringLiteral("C.dwg")};
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Japanese, QLocale::Japan),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    EXPECT_EQ(Sorted(names, locale), expected) << locale.name().toStdString();
  }
}

TEST(NameOrder, JapaneseNamesInTheJapaneseOrder) {
  // Hiragana and katakana of one sound sort together, before kanji; code
  // units would put all katakana after all hiragana.
  const QStringList names{QStringLiteral("図面.dxf"), QStringLiteral("かべ.dxf"), QStringLiteral("カタ.dxf"),
                          QStringLiteral("あ.dxf")};
  // カタ comes before かべ because the first sounds are equal and the second decides: タ precedes べ in
  // the kana order, whichever script each is written in.
  EXPECT_EQ(Sorted(names, QLocale(QLocale::Japanese, QLocale::Japan)),
            (QStringList{QStringLiteral("あ.dxf"), QStringLiteral("カタ.dxf"), QStringLiteral("かべ.dxf"),
                         QStringLiteral("図面.dxf")}));
}

}  // namespace
