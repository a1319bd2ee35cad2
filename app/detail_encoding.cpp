// The "文字コード" submenu of the detail page: a drawing whose text comes out
// garbled is opened again in the encoding the user picks, and stays so for as
// long as the program runs.
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

struct EncodingItem {
  const char* name;
  const char* caption;
};
constexpr EncodingItem kEncodingItems[] = {
    {"CodePageAuto", "自動"}, {"CodePageSJIS", "Shift-JIS"}, {"CodePageUTF8", "UTF-8"}};

}  // namespace

void TForm1::buildEncodingMenu(QMenu* parent) {
  QMenu* menu = parent->addMenu(QStringLiteral("文字コード"));
  menu->setObjectName(QStringLiteral("CodePage1"));
  menu->menuAction()->setObjectName(QStringLiteral("CodePage1"));
  menu->menuAction()->setEnabled(false);  // a detail-page command
  auto* group = new QActionGroup(this);
  for (int choice = 0; choice < 3; ++choice) {
    QAction* item = menu->addAction(QString::fromUtf8(kEncodingItems[choice].caption));
    item->setObjectName(QString::fromLatin1(kEncodingItems[choice].name));
    item->setCheckable(true);
    item->setChecked(choice == 0);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, choice] { encodingChosen(choice); });
  }
}

std::optional<TextEncoding> TForm1::encodingChoiceFor(const QString& path) const {
  const auto found = encodingChoices_.find(path);
  if (found == encodingChoices_.end()) return std::nullopt;
  return found->second;
}

void TForm1::showEncodingChoice(const QString& path) {
  const std::optional<TextEncoding> chosen = encodingChoiceFor(path);
  const int choice = !chosen ? 0 : *chosen == TextEncoding::AnsiCodePage ? 1 : 2;
  action(QString::fromLatin1(kEncodingItems[choice].name))->setChecked(true);
}

void TForm1::encodingChosen(int choice) {
  if (shownPath_.isEmpty()) return;
  if (choice == 0) {
    encodingChoices_.erase(shownPath_);
  } else {
    encodingChoices_[shownPath_] = choice == 1 ? TextEncoding::AnsiCodePage : TextEncoding::Utf8;
  }
  ShowDrawingFile(shownPath_, shownRawPath_);
}
