#pragma once

#include "model/drawing_model.h"
#include "output/image_export.h"
#include "platform/message_boxes.h"
#include "render/view.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

// The image export dialog "画像保存": its controls say what picture to make,
// and every change makes it anew for the preview. The picture itself, the
// clipboard contents and the save rules come from output/.
class TForm2 : public QDialog {
  Q_OBJECT

public:
  struct Options {
    DrawingModel* model = nullptr;
    const ViewState* view = nullptr;
    QSize detailImageSize;  // the detail view's picture
    MessageBoxes* messages = nullptr;
    PictureClipboard* clipboard = nullptr;  // the system's when null
    // Where the save dialog starts: a folder and a name without extension;
    // the file dialog's own start when empty.
    QString saveStart;
    // Runs the save dialog; the platform's file dialog when empty.
    std::function<std::optional<SaveAnswer>(const QStringList& fileTypes)> askSaveName;
  };
  explicit TForm2(const Options& options, QWidget* parent = nullptr);
  ~TForm2() override;

  // Builds the picture for the preview and, for the two buttons, copies or saves it.
  void MakeImage(QObject* sender);
  ExportSettings settings() const;
  const QImage& lastPicture() const { return preview_; }
  // The file the save dialog proposes: the start with the first type's
  // extension of the picture's kind.
  QString saveStartFile() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormShow();
  void Button1Click();
  void Button2Click();
  std::optional<SaveAnswer> runSaveDialog();

  Options options_;
  std::unique_ptr<PictureClipboard> ownClipboard_;
  QImage preview_;
  QStringList fileTypes_;
  bool shown_ = false;

  QGroupBox* radioGroup1_ = nullptr;
  QButtonGroup* kindButtons_ = nullptr;
  QGroupBox* groupBox1_ = nullptr;
  QRadioButton* radioButton1_ = nullptr;
  QRadioButton* radioButton2_ = nullptr;
  QSpinBox* upDown1_ = nullptr;
  QSpinBox* upDown2_ = nullptr;
  QGroupBox* radioGroup3_ = nullptr;
  QButtonGroup* colourButtons_ = nullptr;
  QGroupBox* groupBox2_ = nullptr;
  QComboBox* colorBox1_ = nullptr;
  QCheckBox* checkBox1_ = nullptr;
  QGroupBox* radioGroup2_ = nullptr;
  QButtonGroup* rangeButtons_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QSpinBox* upDown3_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QLabel* image1_ = nullptr;
  QScrollArea* previewArea_ = nullptr;
};

// The clipboard of the desktop session.
class SystemPictureClipboard final : public PictureClipboard {
public:
  bool putMetafile(const QByteArray& emf, const QByteArray& svg, const QImage& png) override;
  bool putImage(const QImage& image) override;
};
