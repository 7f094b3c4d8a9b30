#include "testcontrol.h"
#include "tmainform.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(corvina::ApplicationTitle));

    // Qt's own buttons and dialogs speak Korean too.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    QFont::insertSubstitution(QString::fromUtf16(u"굴림체"), QStringLiteral("NanumGothicCoding"));

    corvina::TestControl control;
    corvina::TMainForm mainForm({}, corvina::TestControl::isRequested() ? control.prompter()
                                                                          : nullptr);
    control.attach(mainForm);
    mainForm.showMaximized();
    return QApplication::exec();
}
