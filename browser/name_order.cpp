#include "browser/name_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace {

std::vector<int> Positions(size_t count) {
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// Equal keys fall back to the names' code units, then to where they stood.
template <class Compare>
void SortWithTies(std::vector<int>& order, const std::vector<QString>& names, Compare compare) {
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int byLocale = compare(a, b);
    if (byLocale != 0) return byLocale < 0;
    const int byCodeUnits = names[a].compare(names[b]);
    if (byCodeUnits != 0) return byCodeUnits < 0;
    return a < b;
  });
}

}  // namespace

std::vector<int> NameSortOrder(const std::vector<QString>& names, const QLocale& locale) {
  std::vector<int> order = Positions(names.size());
  if (locale.language() == QLocale::C) {
    // Qt's collator leaves case alone in the C locale; fold it here.
    std::vector<QString> folded;
    folded.reserve(names.size());
    for (const QString& name : names) folded.push_back(name.toCaseFolded());
    SortWithTies(order, names, [&](int a, int b) { return folded[a].compare(folded[b]); });
    return order;
  }
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // One key per name: comparing keys is far cheaper than collating pairs.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(names.size());
  for (const QString& name : names) keys.push_back(collator.sortKey(name));
  SortWithTies(order, names, [&](int a, int b) { return keys[a].compare(keys[b]); });
  return order;
}
