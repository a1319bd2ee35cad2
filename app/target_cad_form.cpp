/*
 * Runs the dialog that edits the list of CAD programs and picks the target ProgID. Each showing
 * reloads the file through FormShow, sorts the rows and selects the one for the current target.
 * The list box is the only copy of the rows: the add, delete and change buttons build an altered
 * copy with rows(), pass it to save, and touch the widget only when that succeeds. Signals are
 * blocked while code alters the selection, and the edit boxes are then filled directly.
 */
#include "app/target_cad_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Hands the same pointer back, so a widget can be created, named and assigned in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QToolButton* SpeedButton(const char* name, const QString& caption) {
  auto* button = Named(new QToolButton, name);
  button->setText(caption);
  button->setAccessibleName(caption);
  button->setMinimumWidth(64);
  return button;
}

}  // namespace

// targetProgId is kept as a reference and written on OK, so the caller's string must outlive the
// dialog. The same holds for messages.
TTargetCADForm::TTargetCADForm(const QString& listPath, QString& targetProgId, MessageBoxes& messages,
                               QWidget* parent)
    : QDialog(parent), listPath_(listPath), targetProgId_(targetProgId), messages_(messages) {
  setObjectName(QStringLiteral("TargetCADForm"));
  setWindowTitle(QStringLiteral("ターゲット CAD"));
  QFont tahoma(QStringLiteral("Tahoma"));
  // pixelSize() is -1 for a font sized in points; 12 pixels is used then.
  tahoma.setPixelSize(font().pixelSize() > 0 ? font().pixelSize() : 12);
  setFont(tahoma);

  ListBox1 = Named(new QListWidget, "ListBox1");
  ListBox1->setMinimumSize(420, 160);
  Label1 = Named(new QLabel(QStringLiteral("名称 （説明）")), "Label1");
  Edit1 = Named(new QLineEdit, "Edit1");
  Label2 = Named(new QLabel(QStringLiteral("ProgID （クラス文字列）")), "Label2");
  Edit2 = Named(new QLineEdit, "Edit2");
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  Edit1->setAccessibleName(Label1->text());
  Edit2->setAccessibleName(Label2->text());
  // Names and ProgIDs are typed in plain letters.
  for (QLineEdit* edit : {Edit1, Edit2}) {
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(this);
  }
  SpeedButton1 = SpeedButton("SpeedButton1", QStringLiteral("追加"));
  SpeedButton2 = SpeedButton("SpeedButton2", QStringLiteral("削除"));
  SpeedButton3 = SpeedButton("SpeedButton3", QStringLiteral("変更"));
  Button1 = Named(new QPushButton(QStringLiteral("OK")), "Button1");
  Button2 = Named(new QPushButton(QStringLiteral("取り消し")), "Button2");
  // Enter in the edit boxes means "変更", never OK.
  for (QPushButton* button : {Button1, Button2}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  auto* edits = new QGridLayout;
  edits->addWidget(Label1, 0, 0);
  edits->addWidget(Edit1, 0, 1);
  edits->addWidget(Label2, 1, 0);
  edits->addWidget(Edit2, 1, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(SpeedButton1);
  listButtons->addWidget(SpeedButton2);
  listButtons->addWidget(SpeedButton3);
  listButtons->addStretch(1);
  listButtons->addWidget(Button1);
  listButtons->addWidget(Button2);
  // The widgets were made without a parent. Installing them through this layout makes the dialog
  // their parent, so it deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListBox1);
  layout->addLayout(edits);
  layout->addLayout(listButtons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border

  // This signal also comes from keyboard moves and from setCurrentRow in code, which is why the
  // methods below block it while they change the list.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, &TTargetCADForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TTargetCADForm::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TTargetCADForm::SpeedButton3Click);
  connect(Button1, &QPushButton::clicked, this, &TTargetCADForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TTargetCADForm::rows() const {
  QStringList out;
  for (int row = 0; row < ListBox1->count(); ++row) out.append(ListBox1->item(row)->text());
  return out;
}

// Centres the dialog at each showing. With a free area of 1920 × 1040 at the origin and a 500 ×
// 300 dialog, (959,519) minus (249,149) puts the corner at (710,370).
void TTargetCADForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void TTargetCADForm::FormShow() {
  const TargetCadList list = ReadTargetCadList(listPath_);
  if (!list.exists) return;  // the rows of the last showing stay
  // Set anew whenever the file exists, so a later successful read lifts the ban on saving.
  readFailed_ = !list.error.isEmpty();
  if (readFailed_) {
    // Not a missing file: saving over it would lose what it holds.
    messages_.show(QStringLiteral("「") + listPath_ + QStringLiteral("」を読み込めません: ") + list.error +
                       QStringLiteral("。"),
                   QStringLiteral("Korvale2025a"), MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  // Kept for save, so the file is written back in the encoding it was read in.
  encoding_ = list.encoding;
  QStringList sorted = list.lines;
  std::stable_sort(sorted.begin(), sorted.end(), TargetCadRowLess);
  // clear and setCurrentRow would otherwise run ListBox1Click halfway through the refill.
  const QSignalBlocker quiet(ListBox1);
  ListBox1->clear();
  ListBox1->addItems(sorted);
  const int row = TargetCadRowFor(sorted, targetProgId_);
  // With the target not in the list, the edit boxes keep what they held.
  if (row < 0) return;
  ListBox1->setCurrentRow(row);
  fillEditsFrom(row);
}

bool TTargetCADForm::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SpeedButton3Click();
      // Consumes the key, so neither the edit box nor the dialog acts on it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TTargetCADForm::fillEditsFrom(int row) {
  // A list without a current row reports -1, which leaves the edit boxes alone.
  if (row < 0 || row >= ListBox1->count()) return;
  const TargetCadEntry entry = SplitTargetCadRow(ListBox1->item(row)->text());
  Edit1->setText(entry.name);
  Edit2->setText(entry.progId);
}

void TTargetCADForm::ListBox1Click() { fillEditsFrom(ListBox1->currentRow()); }

// Every change is saved first and shown only when it was: a change the file
// cannot take is refused with a message and the list stays as the file has it.
void TTargetCADForm::SpeedButton1Click() {
  const QString row = JoinTargetCadRow(Edit1->text(), Edit2->text());
  QStringList changed = rows();
  // The index is worked out on the copy but also fits the list box, as both hold the same rows in
  // the same order.
  const int at = SortedInsertIndex(changed, row);
  changed.insert(at, row);
  if (!save(changed)) return;
  {
    const QSignalBlocker quiet(ListBox1);
    ListBox1->insertItem(at, row);
    ListBox1->setCurrentRow(at);
  }
  fillEditsFrom(at);
}

void TTargetCADForm::SpeedButton2Click() {
  const int deleted = ListBox1->currentRow();
  if (deleted < 0) return;
  QStringList changed = rows();
  changed.removeAt(deleted);
  if (!save(changed)) return;
  // Taken before the removal because RowAfterDelete expects the old count.
  const int countBefore = ListBox1->count();
  {
    const QSignalBlocker quiet(ListBox1);
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete ListBox1->takeItem(deleted);
    Edit1->clear();
    Edit2->clear();
    const int next = RowAfterDelete(deleted, countBefore);
    ListBox1->setCurrentRow(next);
    if (next < 0) ListBox1->clearSelection();
  }
  // If no row is left this does nothing, and the edit boxes stay cleared.
  fillEditsFrom(ListBox1->currentRow());
}

void TTargetCADForm::SpeedButton3Click() {
  const int row = ListBox1->currentRow();
  if (row < 0) return;
  QStringList changed = rows();
  changed[row] = JoinTargetCadRow(Edit1->text(), Edit2->text());
  if (!save(changed)) return;
  // The row keeps its place even if its new text would sort elsewhere; FormShow sorts again at the
  // next showing. The current row does not change, so no signal needs blocking.
  ListBox1->item(row)->setText(changed[row]);
}

void TTargetCADForm::Button1Click() {
  // Takes the ProgID as it stands in the edit box, whether or not a row holds it. The list itself
  // is not saved here.
  targetProgId_ = Edit2->text();
  accept();
}

bool TTargetCADForm::save(const QStringList& changed) {
  QString error;
  // Refused before the file is touched; the message below then serves both this case and a failed
  // write.
  if (readFailed_) {
    error = QStringLiteral("読み込めなかったファイルには書き込みません");
  } else if (WriteTargetCadList(listPath_, changed, encoding_, error)) {
    return true;
  }
  messages_.show(QStringLiteral("「") + listPath_ + QStringLiteral("」を保存できません: ") + error +
                     QStringLiteral("。変更は行いませんでした。"),
                 QStringLiteral("Korvale2025a"), MessageIcon::Error, MessageButtons::Ok);
  return false;
}
