#pragma once

#include <QLocale>
#include <QString>
#include <vector>

// The order in which Korvale lists names: the locale's collation, ignoring
// case, as a user of that locale expects. Names that compare equal that way
// ("a.dxf" and "A.dxf" may both exist on Linux) keep a fixed order by their
// code units, so a listing never shuffles between scans.
//
// The positions of `names` in that order.
std::vector<int> NameSortOrder(const std::vector<QString>& names, const QLocale& locale = QLocale());
