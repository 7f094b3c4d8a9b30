#pragma once

class QApplication;

namespace corvina {

// Korean for everything the user sees, Qt's own buttons and dialogs
// included, and a Korean fixed-pitch font where the windows ask for "굴림체".
void installKoreanUi(QApplication &app);

} // namespace corvina
