#include "bus/busadaptor.h"
#include "commandline.h"
#include "headless.h"
#include "koreanui.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "singleinstance.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>

int main(int argc, char *argv[])
{
    using namespace corvina;
    if (asksForHeadless(argc, argv))
        return runHeadless(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    installKoreanUi(app);
    // The program ends when the user ends it, not when its last window
    // closes: it may live in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        uiText(u"같은 LAN의 컴퓨터들과 파일을 공유하고, 검색하고, 받고, 1:1 채팅을 합니다."));
    parser.addHelpOption();
    parser.addVersionOption();
    addCoreOptions(parser);
    parser.process(app);

    // A second start of the same user brings the running window to the front.
    SingleInstance instance;
    if (instance.askRunningInstance())
        return 0;
    instance.listen();

    CorvinaCore core(coreOptionsFrom(parser));
    // The command line and scripts reach this instance too.
    QObject busHost;
    MessageBoxPrompter prompter(QString::fromUtf8(ApplicationTitle), nullptr);
    MainWindow mainForm(core, prompter);
    prompter.setParentWidget(&mainForm);
    QObject::connect(&instance, &SingleInstance::activated, &mainForm, [&mainForm] {
        mainForm.showMaximized();
        mainForm.raise();
        mainForm.activateWindow();
    });
    if (!BusAdaptor::exportCore(core, &busHost, QDBusConnection::sessionBus()))
        qWarning("corvina: not on the session bus; corvina-cli cannot reach this instance");
    if (startsMinimized(parser))
        mainForm.startInBackground();
    else
        mainForm.showMaximized();
    return QApplication::exec();
}
