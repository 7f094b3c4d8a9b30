#include "uilanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvina {

UiLanguage chooseUiLanguage(const QStringList &uiLanguages)
{
    for (const QString &language : uiLanguages) {
        // "ko", "ko-KR", "ko_KR.UTF-8"; not "kok" (Konkani).
        const QString code = language.section(u'-', 0, 0).section(u'_', 0, 0).section(u'.', 0, 0);
        if (code.compare(u"ko", Qt::CaseInsensitive) == 0)
            return UiLanguage::Korean;
        if (code.compare(u"en", Qt::CaseInsensitive) == 0)
            return UiLanguage::English;
    }
    return UiLanguage::English;
}

namespace {

// Where the program's translations are: beside a program run from its
// build, or where it was installed (also when the installation moved).
QStringList translationFolders()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    return {programDir + QStringLiteral("/translations"), QStringLiteral(CORVINA_TRANSLATIONS_DIR),
            QDir::cleanPath(programDir + QStringLiteral("/../share/corvina/translations")),
            QDir::cleanPath(programDir + QStringLiteral("/../../share/corvina/translations"))};
}

} // namespace

UiLanguage installUiLanguage(QCoreApplication &app)
{
    const UiLanguage language = chooseUiLanguage(QLocale::system().uiLanguages());
    installUiLanguage(app, language);
    return language;
}

bool installUiLanguage(QCoreApplication &app, UiLanguage language)
{
    auto *translator = new QTranslator(&app);
    bool loaded = false;
    if (language == UiLanguage::Korean) {
        QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
        // The program's texts are Korean already; Qt's own buttons are not.
        loaded = translator->load(QLocale(QLocale::Korean), QStringLiteral("qtbase"),
                                  QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    } else {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const QString &folder : translationFolders()) {
            if ((loaded = translator->load(QStringLiteral("corvina_en"), folder)))
                break;
        }
    }
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}

} // namespace corvina
