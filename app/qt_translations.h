#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

// Qt's own dialogs (print, page set-up, Save As, message-box buttons) speak
// Japanese where the program does: under a Japanese locale, and where no
// locale is set up at all ("C"), as on a fresh machine.
bool WantsJapaneseQtDialogs(const QLocale& locale);

// Loads Qt's Japanese translations (Debian's qt6-translations-l10n) into the
// application, which owns the translator returned. Null when they are not
// installed; Qt then speaks English.
QTranslator* InstallJapaneseQtTranslations(QCoreApplication& app);
