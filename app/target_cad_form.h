#pragma once

#include "cad/target_cad_list.h"
#include "platform/message_boxes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// "ターゲット CAD": the list of CAD programs in "TargetCAD_APIVersion.txt" and
// the choice of the target. Every change of the list is saved at once (and a
// change the file cannot take is refused); OK makes the ProgID in Edit2 the
// target.
class TTargetCADForm : public QDialog {
  Q_OBJECT

public:
  // targetProgId is the window's TargetProgId: the dialog selects its row when
  // shown and sets it on OK.
  TTargetCADForm(const QString& listPath, QString& targetProgId, MessageBoxes& messages, QWidget* parent = nullptr);

  void ListBox1Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void Button1Click();

  QListWidget* listBox() const { return ListBox1; }
  QLineEdit* nameEdit() const { return Edit1; }
  QLineEdit* progIdEdit() const { return Edit2; }
  QStringList rows() const;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormShow();
  void fillEditsFrom(int row);
  // Writes the rows to the list file; false, after saying why, when it could not.
  bool save(const QStringList& changed);

  QString listPath_;
  QString& targetProgId_;
  MessageBoxes& messages_;
  ListFileEncoding encoding_ = ListFileEncoding::AnsiCodePage;
  bool readFailed_ = false;  // the file exists but could not be read: it is not written over
  QListWidget* ListBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};
