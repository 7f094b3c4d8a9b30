#include "bus/busservice.h"
#include "commandline.h"
#include "headless.h"
#include "imagelists.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "programidentity.h"
#include "singleinstance.h"
#include "userinterface.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QMessageBox>

#include <cstdio>

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Corvina)
};

// The user started a window while the same user's corvina runs without one:
// no window can come to the front, so say why nothing shows and how to end
// the other one.
void tellHeadlessInstanceRuns(qint64 pid)
{
    using namespace corvina;
    const QString how = pid > 0 ? QStringLiteral("kill %1").arg(pid)
                                : QStringLiteral("systemctl --user stop corvina-headless");
    const QString text =
        Texts::tr(
            "창 없이 실행 중인 corvina(corvina --headless)가 이미 있어 창을 띄울 수 없습니다. "
            "창으로 쓰려면 먼저 그것을 끝내세요: %1")
            .arg(how);
    std::fprintf(stderr, "corvina: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Somebody started this from a desktop menu and reads no terminal;
    // without a screen there is nobody to show a box to.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal")
        QMessageBox::information(nullptr, QString::fromUtf8(ApplicationTitle), text);
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace corvina;
    if (asksOnlyForText(argc, argv))
        return printHelpOrVersion(argc, argv);
    if (asksForHeadless(argc, argv))
        return runHeadless(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationVersion(QLatin1StringView(ProgramVersion));
    installUserInterface(app);
    QApplication::setWindowIcon(applicationIcon()); // every window of the program
    // The program ends when the user ends it, not when its last window
    // closes: it may live in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    setUpProgramParser(parser);
    parser.process(app);

    // A second start of the same user brings the running window to the front.
    SingleInstance instance;
    switch (instance.claim(SingleInstance::Kind::Window)) {
    case SingleInstance::Running::None:
        break;
    case SingleInstance::Running::Window:
        return 0;
    case SingleInstance::Running::Headless:
        tellHeadlessInstanceRuns(instance.runningProcessId());
        return 1;
    }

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
    if (BusService *service = BusService::exportCore(core, &busHost, QDBusConnection::sessionBus()))
        QObject::connect(service, &BusService::quitRequested, &mainForm, &MainWindow::quit);
    else
        qWarning("corvina: not on the session bus; corvina-cli cannot reach this instance");
    if (startsMinimized(parser))
        mainForm.startInBackground();
    else
        mainForm.showMaximized();
    return QApplication::exec();
}
