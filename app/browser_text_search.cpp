// "文字列検索...": the search dialog of the batch menu and the jump from one
// of its results to the text in the detail view.
#include "app/main_window.h"

#include "app/text_search_dialog.h"
#include "browser/file_names.h"

#include <QLineEdit>
#include <QListWidget>
#include <sys/stat.h>

void TForm1::textSearch1Click() {
  if (!textSearch_) {
    textSearch_ = new TextSearchDialog(this);
    connect(textSearch_, &TextSearchDialog::hitChosen, this, &TForm1::showSearchHit);
  }
  if (!textSearch_->running()) {
    textSearch_->setFolder(currentFolderBytes());
    const DrawingConverter chosen = ChosenConverter(settings_.ExePath, options_.defaultConverter);
    textSearch_->setConverter({chosen.exePath, options_.conversionFolder, chosen.dwgOnly});
  }
  textSearch_->show();
  textSearch_->raise();
  textSearch_->activateWindow();
}

void TForm1::showSearchHit(const QByteArray& drawing, int textIndex) {
  // The drawing by its bytes: a code page 932 name and a UTF-8 name that
  // read the same are two drawings.
  const QByteArray wanted = CleanPath(drawing);
  struct stat info{};
  if (::stat(wanted.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return;  // gone since the search
  if (shownRawPath_ != wanted || !drawingShown_) OpenPathArgument(wanted);
  if (!drawingShown_ || shownRawPath_ != wanted) return;
  // The text list shows every text again, with the one found selected.
  if (!edit1_->text().isEmpty()) edit1_->clear();
  for (int row = 0; row < listBox1_->count(); ++row) {
    if (listBox1_->item(row)->data(Qt::UserRole).toInt() != textIndex) continue;
    const QSignalBlocker quiet(listBox1_);
    listBox1_->setCurrentRow(row);
    break;
  }
  jumpToText(textIndex);
}
