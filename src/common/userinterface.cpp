#include "userinterface.h"

#include <QApplication>
#include <QFont>

namespace corvina {

QString fixedPitchFontFamily()
{
    return QString::fromUtf16(u"굴림체");
}

UiLanguage installUserInterface(QApplication &app)
{
    const UiLanguage language = installUiLanguage(app);
    QFont::insertSubstitution(fixedPitchFontFamily(), QStringLiteral("NanumGothicCoding"));
    return language;
}

} // namespace corvina
