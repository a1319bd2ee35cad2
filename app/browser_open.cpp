// Getting to a drawing or a folder without walking the tree: "開く...",
// "フォルダを開く..." and the location field, and the tree opened down to
// whatever was opened.
#include "app/main_window.h"

#include "browser/file_names.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

namespace {

QString NotFoundLocationText(const QString& typed) { return QStringLiteral("見つかりません: ") + typed; }

}  // namespace

void TForm1::connectOpening() {
  locationEdit_->setObjectName(QStringLiteral("LocationEdit"));
  locationEdit_->setAccessibleName(QStringLiteral("場所"));
  locationEdit_->setPlaceholderText(QStringLiteral("場所 (Ctrl+L): フォルダまたは図面のパス"));
  connect(locationEdit_, &QLineEdit::returnPressed, this, [this] { locationEntered(); });
  auto* focusLocation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  connect(focusLocation, &QShortcut::activated, this, [this] {
    locationEdit_->setFocus(Qt::ShortcutFocusReason);
    locationEdit_->selectAll();
  });
  connect(action(QStringLiteral("Open1")), &QAction::triggered, this, [this] { openFileClick(); });
  connect(action(QStringLiteral("OpenFolder1")), &QAction::triggered, this, [this] { openFolderClick(); });
}

QString TForm1::dialogStartFolder() const {
  return browser_.folder().isEmpty() ? QDir::homePath() : QFile::decodeName(browser_.folder());
}

void TForm1::openFileClick() {
  if (opening_) return;
  const QString chosen =
      QFileDialog::getOpenFileName(this, QStringLiteral("開く"), dialogStartFolder(),
                                   QStringLiteral("図面 (*.dxf *.dwg *.DXF *.DWG);;すべてのファイル (*)"));
  if (!chosen.isEmpty()) openLocation(QFile::encodeName(chosen));
}

void TForm1::openFolderClick() {
  if (opening_) return;
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("フォルダを開く"), dialogStartFolder());
  if (!chosen.isEmpty()) openLocation(QFile::encodeName(chosen));
}

void TForm1::locationEntered() {
  if (opening_) return;
  const QString typed = locationEdit_->text().trimmed();
  const QByteArray path = LocationPath(typed, browser_.folder());
  if (path.isEmpty()) return;
  if (!QFileInfo::exists(QFile::decodeName(path))) {
    setStatusText(NotFoundLocationText(typed));
    return;
  }
  openLocation(path);
}

void TForm1::openLocation(const QByteArray& path) {
  // A folder is listed on the list page; a drawing's folder is listed and
  // the drawing opened on the detail page, as on the command line.
  OpenPathArgument(path);
}

void TForm1::showLocation() {
  locationEdit_->setText(browser_.folder().isEmpty() ? QString() : browser_.shownFolder());
}

