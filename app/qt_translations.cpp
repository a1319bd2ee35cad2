/*
 * Tests a locale and loads the Japanese catalogue as two independent steps: installing does not
 * check the locale itself.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool WantsJapaneseQtDialogs(const QLocale& locale) {
  return locale.language() == QLocale::Japanese || locale.language() == QLocale::C;
}

QTranslator* InstallJapaneseQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Deleting here keeps a failed translator from lingering as the application's child.
    delete translator;
    return nullptr;
  }
  return translator;
}
