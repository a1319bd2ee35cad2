// Korvale2025: the program entry.
#include "app/main_window.h"
#include "model/converter.h"
#include "platform/qt_canvas.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvale2025a"));
  InstallFontSubstitutes();
  QFont font(DefaultCanvasFace());
  font.setPixelSize(12);
  QApplication::setFont(font);
  TForm1::Options options;
  options.settingsPath = SettingsFilePath();
  options.executableFolder = QCoreApplication::applicationDirPath();
  options.conversionFolder = ConversionFolder();
  TForm1 window(options);
  window.show();
  // The path's bytes as given: a name that is not UTF-8 would not survive
  // QString (QApplication has taken its own options out of argv).
  if (argc > 1) window.OpenPathArgument(QByteArray(argv[1]));
  return app.exec();
}
