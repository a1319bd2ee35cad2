#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

// A framed group of radio buttons, as the dialogs' radio groups are: the box
// carries `name`, its buttons "name_0", "name_1", ... with their index as id,
// and button `checked` is chosen. The buttons stand one under the other,
// or side by side when `across`.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                      int checked, QButtonGroup*& buttons, bool across = false);
