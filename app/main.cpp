// Korvale2025: the program entry.
#include "app/main_window.h"
#include "model/converter.h"
#include "platform/qt_canvas.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvale2025a"));
  InstallFontSubstitutes();
  QFont font(DefaultCanvasFace());
  font.setPixelSize(12);
  QApplication::setFont(font);
  TForm1::Options options;
  options.settingsPath = SettingsFilePath();
  options.conversionFolder = ConversionFolder();
  TForm1 window(options);
  window.show();
  // Opened from the event loop, so that closing the window while it opens
  // (a conversion can take long) ends the program.
  const QStringList arguments = app.arguments();
  if (arguments.size() > 1) {
    QTimer::singleShot(0, &window, [&window, path = arguments[1]] { window.ShowDrawingFile(path); });
  }
  return app.exec();
}
