// The image export dialog over the main window's detail view.
#include "app/export_dialog.h"
#include "app/main_window.h"
#include "tests/app/drawing_window.h"
#include "app/output_export.h"
#include "platform/qt_canvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The window showing a drawing on the detail page.
struct WindowWithDrawing : DrawingWindow {
  explicit WindowWithDrawing(const QString& drawing = QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf"))
      : DrawingWindow(drawing) {
    window->pages()->setCurrentIndex(1);
    QApplication::processEvents();
  }
};

template <typename T>
T* Control(QWidget* dialog, const char* name) {
  // The lookup needs both the object name and the type T to match, otherwise it yields null.
  // EXPECT is used because ASSERT cannot return from a function with a result; the name in the
  // message tells which control was missing.
  T* control = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// "WMF/EMF・BMP作成" opens "画像保存" with its named controls, the detail
// view's size, and a first picture equal to the screen's.
TEST(ExportDialog, OpensFromTheMenuWithTheScreenPicture) {
  WindowWithDrawing f;
  QAction* wmf1 = f.window->action(QStringLiteral("WMF1"));
  ASSERT_TRUE(wmf1->isEnabled());
  bool inspected = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    inspected = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("画像保存"));
    EXPECT_EQ(Control<QGroupBox>(dialog, "RadioGroup1")->title(), QStringLiteral("画像"));
    EXPECT_EQ(Control<QRadioButton>(dialog, "RadioGroup1_0")->text(), QStringLiteral("WMF/EMF"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, "RadioGroup1_0")->isChecked());
    EXPECT_EQ(Control<QRadioButton>(dialog, "RadioGroup1_1")->text(), QStringLiteral("BMP"));
    EXPECT_EQ(Control<QGroupBox>(dialog, "GroupBox1")->title(), QStringLiteral("サイズ"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, "RadioButton1")->isChecked());
    EXPECT_EQ(Control<QRadioButton>(dialog, "RadioButton1")->text(), QStringLiteral("現サイズ"));
    EXPECT_EQ(Control<QRadioButton>(dialog, "RadioButton2")->text(), QStringLiteral("指定サイズ"));
    EXPECT_EQ(Control<QLabel>(dialog, "Label1")->text(), QStringLiteral("W"));
    EXPECT_EQ(Control<QLabel>(dialog, "Label2")->text(), QStringLiteral("H"));
    const QSize screen = f.window->detailImageWidget()->size();
    EXPECT_EQ(Control<QSpinBox>(dialog, "UpDown1")->value(), std::clamp(screen.width(), 16, 8192));
    EXPECT_EQ(Control<QSpinBox>(dialog, "UpDown2")->value(), std::clamp(screen.height(), 16, 8192));
    EXPECT_NE(Control<QLineEdit>(dialog, "Edit1"), nullptr);
    EXPECT_EQ(Control<QGroupBox>(dialog, "RadioGroup3")->title(), QStringLiteral("色"));
    EXPECT_EQ(Control<QRadioButton>(dialog, "RadioGroup3_2")->text(), QStringLiteral("カラー反転"));
    EXPECT_EQ(Control<QGroupBox>(dialog, "GroupBox2")->title(), QStringLiteral("背景色"));
    EXPECT_EQ(Control<QComboBox>(dialog, "ColorBox1")->currentData().toUInt(), 0u);
    EXPECT_EQ(Control<QCheckBox>(dialog, "CheckBox1")->text(), QStringLiteral("なし"));
    EXPECT_EQ(Control<QGroupBox>(dialog, "RadioGroup2")->title(), QStringLiteral("範囲"));
    EXPECT_EQ(Control<QRadioButton>(dialog, "RadioGroup2_1")->text(), QStringLiteral("全図形"));
    EXPECT_EQ(Control<QGroupBox>(dialog, "GroupBox3")->title(), QStringLiteral("ペンサイズ"));
    EXPECT_EQ(Control<QSpinBox>(dialog, "UpDown3")->value(), 0);
    EXPECT_EQ(Control<QPushButton>(dialog, "Button1")->text(), QStringLiteral("クリップボードにコピー"));
    EXPECT_EQ(Control<QPushButton>(dialog, "Button2")->text(), QStringLiteral("ファイルに保存"));
    EXPECT_EQ(dialog->lastPicture().convertToFormat(QImage::Format_RGB32), f.window->detailImage());
    // KORVALE_SHOT=file.png keeps a picture of the dialog for a look by eye.
    if (qEnvironmentVariableIsSet("KORVALE_SHOT")) dialog->grab().save(qEnvironmentVariable("KORVALE_SHOT"));
    dialog->reject();
  });
  wmf1->trigger();
  EXPECT_TRUE(inspected);
}

// The buttons: the save dialog gets the kind's file types, and a bitmap
// typed without extension is saved as .bmp of the given size.
TEST(ExportDialog, SaveAndCopyButtons) {
  WindowWithDrawing f;
  QStringList typesAsked;
  QString target = f.dir.filePath(QStringLiteral("picture"));
  TForm2::Options options;
  DrawingModel model;
  ViewState view = f.window->view();
  options.model = &model;
  options.view = &view;
  options.detailImageSize = QSize(300, 200);
  options.messages = &f.messages;
  options.askSaveName = [&](const QStringList& types) {
    typesAsked = types;
    return std::optional<SaveAnswer>(SaveAnswer{target, 0});
  };
  TForm2 dialog(options);
  dialog.show();
  QApplication::processEvents();
  Control<QPushButton>(&dialog, "Button2")->click();
  EXPECT_EQ(typesAsked, (QStringList{QStringLiteral("*.WMF (*.wmf)"), QStringLiteral("*EMF (*.emf)"),
                                     QStringLiteral("*.SVG (*.svg)"), QStringLiteral("*.PDF (*.pdf)")}));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral(".wmf")));
  Control<QPushButton>(&dialog, "Button1")->click();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->data(QStringLiteral("image/emf")).startsWith(QByteArray("\x01\x00\x00\x00", 4)));
  EXPECT_TRUE(copied->hasFormat(QStringLiteral("image/x-emf")));
  EXPECT_TRUE(copied->hasFormat(QStringLiteral("image/svg+xml")));
  EXPECT_TRUE(copied->hasImage());

  Control<QRadioButton>(&dialog, "RadioGroup1_1")->click();
  Control<QRadioButton>(&dialog, "RadioButton2")->click();
  QSpinBox* width = Control<QSpinBox>(&dialog, "UpDown1");
  width->setValue(16);
  QSpinBox* height = Control<QSpinBox>(&dialog, "UpDown2");
  height->setValue(1024);
  Control<QPushButton>(&dialog, "Button2")->click();
  EXPECT_EQ(typesAsked, (QStringList{QStringLiteral("*.BMP (*.bmp)"), QStringLiteral("*.PNG (*.png)")}));
  const QImage saved(target + QStringLiteral(".bmp"));
  EXPECT_EQ(saved.size(), QSize(16, 1024));
  EXPECT_EQ(dialog.lastPicture().size(), QSize(16, 1024));
  EXPECT_TRUE(f.messages.shown().empty());
  EXPECT_TRUE(dialog.isVisible());
}

// From the menu, the Save As starts in the drawing's folder with the
// drawing's name; choosing PNG there saves a PNG of the size given, up to
// 8192 pixels a side.
TEST(ExportDialog, SaveAsStartsAtTheDrawingAndWritesAPngOfTheGivenSize) {
  QTemporaryDir plans;
  const QString drawing = plans.filePath(QStringLiteral("平面図.dxf"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf"), drawing));
  WindowWithDrawing f(drawing);

  QString startFolder;
  QString startName;
  QString afterPng;
  bool exported = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Control<QRadioButton>(dialog, "RadioGroup1_1")->click();
    Control<QRadioButton>(dialog, "RadioButton2")->click();
    EXPECT_EQ(Control<QSpinBox>(dialog, "UpDown1")->maximum(), 8192);
    Control<QSpinBox>(dialog, "UpDown1")->setValue(3000);
    Control<QSpinBox>(dialog, "UpDown2")->setValue(2000);
    QTimer::singleShot(0, [&] {
      auto* save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(save, nullptr);
      startFolder = save->directory().absolutePath();
      startName = QFileInfo(save->selectedFiles().value(0)).fileName();
      save->selectNameFilter(QStringLiteral("*.PNG (*.png)"));
      afterPng = QFileInfo(save->selectedFiles().value(0)).fileName();
      static_cast<QDialog*>(save)->accept();
    });
    Control<QPushButton>(dialog, "Button2")->click();
    exported = true;
    dialog->reject();
  });
  f.window->action(QStringLiteral("WMF1"))->trigger();
  ASSERT_TRUE(exported);
  EXPECT_EQ(startFolder, QDir(plans.path()).absolutePath());
  EXPECT_EQ(startName, QStringLiteral("平面図.bmp"));
  EXPECT_EQ(afterPng, QStringLiteral("平面図.png"));
  QFile png(plans.filePath(QStringLiteral("平面図.png")));
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  EXPECT_TRUE(png.read(4) == QByteArray("\x89PNG", 4));
  EXPECT_EQ(QImage(png.fileName()).size(), QSize(3000, 2000));
  EXPECT_TRUE(f.messages.shown().empty());
}

// The start of the save dialog by the drawing's bytes.
TEST(ExportDialog, SaveStartFollowsTheDrawingsBytes) {
  struct Case {
    QByteArray drawing;
    QString start;
  };
  const QString home = QDir::homePath();
  const Case cases[] = {
      {QByteArray(), QString()},
      {QByteArray("/plans/a.dxf"), QStringLiteral("/plans/a")},
      {QByteArray("/plans/a.b.dwg"), QStringLiteral("/plans/a.b")},
      {QByteArray("/plans/.dxf"), QStringLiteral("/plans/.dxf")},
      {QStringLiteral("/図面/平面.jww").toUtf8(), QStringLiteral("/図面/平面")},
      // A code page 932 folder the dialog cannot name: the home folder, the
      // name decoded as the list shows it.
      {QByteArray("/\x90\x7D\x96\xCA/\x95\xBD\x96\xCA.dxf"), home + QStringLiteral("/平面")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawing.toStdString());
    EXPECT_EQ(ExportSaveStart(c.drawing), c.start);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which chooses its platform plugin while it is constructed; this
  // lets the tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
