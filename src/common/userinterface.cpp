#include "userinterface.h"

#include <QApplication>
#include <QFont>

namespace corvina {

QString fixedPitchFontFamily()
{
    return QString::fromUtf16(u"굴림체");
}

QFont pathFont(const QFont &like)
{
    QFont font(fixedPitchFontFamily());
    if (like.pixelSize() > 0)
        font.setPixelSize(like.pixelSize());
    else
        font.setPointSizeF(like.pointSizeF());
    return font;
}

UiLanguage installUserInterface(QApplication &app)
{
    const UiLanguage language = installUiLanguage(app);
    QFont::insertSubstitution(fixedPitchFontFamily(), QStringLiteral("NanumGothicCoding"));
    return language;
}

} // namespace corvina
