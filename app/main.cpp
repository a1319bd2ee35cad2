// Korvale2025: the program entry.
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "model/converter.h"
#include "platform/qt_canvas.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvale2025a"));
  // Ties the window to its desktop entry (icon and name on Wayland).
  QGuiApplication::setDesktopFileName(QStringLiteral("korvale"));
  if (WantsJapaneseQtDialogs(QLocale::system())) InstallJapaneseQtTranslations(app);
  InstallFontSubstitutes();
  QFont font(DefaultCanvasFace());
  font.setPixelSize(12);
  QApplication::setFont(font);
  TForm1::Options options;
  options.settingsPath = SettingsFilePath();
  options.conversionFolder = ConversionFolder();
  options.defaultConverter = DefaultConverterPath();
  TForm1 window(options);
  window.show();
  // The path's bytes as given: a name that is not UTF-8 would not survive
  // QString (QApplication has taken its own options out of argv). Opened from
  // the event loop, so that closing the window while it opens (a conversion
  // can take long) ends the program.
  if (argc > 1) {
    QTimer::singleShot(0, &window, [&window, path = QByteArray(argv[1])] { window.OpenPathArgument(path); });
  } else {
    QTimer::singleShot(0, &window, [&window] { window.RestoreLastFolder(); });
  }
  return app.exec();
}
