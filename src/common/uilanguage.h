#pragma once

#include <QStringList>

class QCoreApplication;

namespace corvina {

// The language the program speaks to people: the system's own Korean
// texts, or their English translation.
enum class UiLanguage { Korean, English };

// For the user's languages in the order Qt reads them from the locale and
// LANGUAGE (QLocale::uiLanguages()): the first that is Korean or English
// decides; every other language, and the C locale, gets English.
UiLanguage chooseUiLanguage(const QStringList &uiLanguages);

// Installs the chosen language for the whole program: its own texts (the
// English translation, from the translations folder beside the program or
// where it was installed) and, for Korean, Qt's own buttons and dialogs.
// One choice for every front end; what travels on the wire never changes.
UiLanguage installUiLanguage(QCoreApplication &app);
// The same for a language given; false when its translation is missing.
bool installUiLanguage(QCoreApplication &app, UiLanguage language);

} // namespace corvina
