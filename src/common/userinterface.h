#pragma once

#include "uilanguage.h"

#include <QString>

class QApplication;

class QFont;

namespace corvina {

// The language of everything a window shows, Qt's own buttons and dialogs
// included (chosen by the locale, as installUiLanguage does), and a Korean
// fixed-pitch font where the windows ask for "굴림체".
UiLanguage installUserInterface(QApplication &app);

// The family the windows ask for their fixed-pitch text; a Korean
// fixed-pitch font stands in for it.
QString fixedPitchFontFamily();
// For paths and addresses: a font whose backslash is a backslash and whose
// dots are dots (some Korean interface fonts draw '\' as the won sign).
QFont pathFont(const QFont &like);

} // namespace corvina
