// "挿入" and the thumbnail popup's insert commands: the target CAD dialog and
// insertion into the running target CAD.
#include "app/main_window.h"

#include "app/target_cad_form.h"
#include "cad/insert_to_cad.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Sends the chosen drawing to the running target CAD and keeps that CAD's name in the window title
// and two menu captions. The insert commands take their path from the selected thumbnail or the
// detail page's drawing, do nothing when it is empty, and end in the member InsertToCad, which
// refuses unsuitable drawings before the real insertion. connectCad has to run first: it makes the
// dialog and the window raiser the others use.
const QString kTitle = QStringLiteral("Korvale2025a");

}  // namespace

void TForm1::connectCad() {
  targetCadForm_ = new TTargetCADForm(TargetCadListPath(options_.settingsPath), targetProgId_, *messages_, this);
  windowRaiser_ = MakeX11WindowRaiser();
  connect(action(QStringLiteral("AutoCAD2")), &QAction::triggered, this, &TForm1::AutoCAD2Click);
  connect(action(QStringLiteral("AutoCAD1")), &QAction::triggered, this, &TForm1::AutoCAD1Click);
  connect(action(QStringLiteral("N17")), &QAction::triggered, this, &TForm1::N17Click);
  connect(action(QStringLiteral("N18")), &QAction::triggered, this, &TForm1::N18Click);
  connect(action(QStringLiteral("CAD1")), &QAction::triggered, this, &TForm1::CAD1Click);
  connect(action(QStringLiteral("CAD2")), &QAction::triggered, this, &TForm1::CAD1Click);
  // The insert commands are greyed out for a Jw_cad drawing as their menu opens.
  for (const char* name : {"N14", "PopupMenu1"}) {
    if (auto* menu = findChild<QMenu*>(QString::fromLatin1(name))) {
      connect(menu, &QMenu::aboutToShow, this, &TForm1::updateInsertCommands);
    }
  }
}

void TForm1::updateInsertCommands() {
  const bool detail = pageControl1_->currentIndex() == 1;
  const QString path = detail ? detailDrawingPath() : selectedThumbnailPath();
  // With no drawing chosen the commands stay enabled; their handlers then find an empty path and
  // do nothing.
  const bool insertable = path.isEmpty() || IsInsertableDrawing(path);
  const char* names[] = {"AutoCAD2", "AutoCAD1", "N17", "N18"};
  for (const char* name : names) {
    QAction* command = action(QString::fromLatin1(name));
    command->setEnabled(insertable);
    command->setStatusTip(insertable ? QString() : NotInsertableMessage());
  }
  if (!insertable) statusPanels_[0]->setText(NotInsertableMessage());
}

void TForm1::lookUpTargetCad() {
  const QString name =
      TargetCadNameFor(ReadTargetCadList(TargetCadListPath(options_.settingsPath)).lines, targetProgId_);
  // An unknown program ID keeps the earlier name and captions.
  if (name.isEmpty()) return;
  targetCadName_ = name;
  showTargetCadCaptions();
}

void TForm1::showTargetCadCaptions() {
  // The folder tree writes its current folder into the same title, so the later of the two is what
  // shows.
  setWindowTitle(kTitle + QStringLiteral(" [ ") + targetCadName_ + QStringLiteral(" ]"));
  const QString caption = QStringLiteral("ターゲット CAD = [ ") + targetCadName_ + QStringLiteral(" ]");
  action(QStringLiteral("CAD1"))->setText(caption);
  action(QStringLiteral("CAD2"))->setText(caption);
}

void TForm1::CAD1Click() {
  if (targetCadForm_->exec() != QDialog::Accepted) return;
  targetCadName_ = targetCadForm_->nameEdit()->text();
  showTargetCadCaptions();
}

QString TForm1::selectedThumbnailPath() const {
  const int row = drawGrid1_->currentRow();
  // Cells count row by row: with 4 columns, row 2 and column 1 give index 9. Cells of the last row
  // beyond the end of DxfbmpAry yield an empty path.
  const int index = row * drawGrid1_->columnCount() + drawGrid1_->currentColumn();
  if (DxfbmpAry.empty() || row < 0 || index < 0 || index >= int(DxfbmpAry.size())) return QString();
  // The path the drawing is read from: for a path that is not text, the
  // link to its exact bytes, which the CAD program can open.
  return DxfbmpAry[std::size_t(index)].readPath;
}

QString TForm1::detailDrawingPath() const {
  if (!drawingNamed_) return QString();
  return shownPath_;
}

void TForm1::N17Click() {
  const QString path = selectedThumbnailPath();
  if (!path.isEmpty()) InsertToCad(path);
}

void TForm1::N18Click() {
  const QString path = selectedThumbnailPath();
  if (!path.isEmpty()) InsertToCad(QLatin1Char('*') + path);
}

void TForm1::AutoCAD2Click() {
  if (pageControl1_->currentIndex() == 0) return N17Click();
  const QString path = detailDrawingPath();
  if (!path.isEmpty()) InsertToCad(path);
}

void TForm1::AutoCAD1Click() {
  if (pageControl1_->currentIndex() == 0) return N18Click();
  const QString path = detailDrawingPath();
  if (!path.isEmpty()) InsertToCad(QLatin1Char('*') + path);
}

void TForm1::InsertToCad(const QString& fileName) {
  // Checked here too: a command can be given without its menu open.
  if (!IsInsertableDrawing(fileName)) {
    statusPanels_[0]->setText(NotInsertableMessage());
    return;
  }
  CadTarget target;
  target.progId = targetProgId_;
  // Only lent for the call; windowRaiser_ keeps ownership.
  target.windows = windowRaiser_.get();
  // Without a cadWait option the target keeps its own default wait.
  if (options_.cadWait) target.wait = options_.cadWait;
  ::InsertToCad(fileName, target, *messages_);
}
