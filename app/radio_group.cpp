/*
 * Builds a titled box of radio buttons and hands back the group that ties them together.
 */
#include "app/radio_group.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                      int checked, QButtonGroup*& buttons, bool across) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  QBoxLayout* layout = across ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
  // Child of the box, so the caller's pointer is valid only while the box lives.
  buttons = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], box);
    button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
    buttons->addButton(button, i);
    layout->addWidget(button);
  }
  // `checked` must lie in 0 to items.size() - 1, as button() returns null for an unknown id; three
  // items allow 0 to 2.
  buttons->button(checked)->setChecked(true);
  return box;
}
