/*
 * Sets the default locale, Qt's own translation and a font substitution for the whole application.
 */
#include "koreanui.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvina {

void installKoreanUi(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    // Owned by the application, because an installed translator must outlive this call. When the
    // load fails, it is simply not installed.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QFont::insertSubstitution(QString::fromUtf16(u"굴림체"), QStringLiteral("NanumGothicCoding"));
}

} // namespace corvina
