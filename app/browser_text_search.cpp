// "文字列検索...": the search dialog of the batch menu and the jump from one
// of its results to the text in the detail view.
#include "app/main_window.h"

#include "app/text_search_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

void TForm1::textSearch1Click() {
  if (!textSearch_) {
    textSearch_ = new TextSearchDialog(this);
    connect(textSearch_, &TextSearchDialog::hitChosen, this, &TForm1::showSearchHit);
  }
  if (!textSearch_->running()) {
    textSearch_->setFolder(QFile::decodeName(currentFolderBytes()));
    const DrawingConverter chosen = ChosenConverter(settings_.ExePath, options_.defaultConverter);
    textSearch_->setConverter({chosen.exePath, options_.conversionFolder, chosen.dwgOnly});
  }
  textSearch_->show();
  textSearch_->raise();
  textSearch_->activateWindow();
}

void TForm1::showSearchHit(const QString& drawing, int textIndex) {
  const QString wanted = QFileInfo(drawing).canonicalFilePath();
  if (wanted.isEmpty()) return;  // gone since the search
  if (QFileInfo(shownPath_).canonicalFilePath() != wanted || !drawingShown_) {
    OpenPathArgument(QFile::encodeName(wanted));
  }
  if (!drawingShown_ || QFileInfo(shownPath_).canonicalFilePath() != wanted) return;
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
