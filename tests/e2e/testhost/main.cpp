// The program as a test host: the same core and window as corvina, with
// prompts recorded instead of shown (a box nobody can click would stop the
// host) and a control socket through which a test drives it.
#include "commandline.h"
#include "mainwindow.h"
#include "scriptedprompter.h"
#include "testcontrol.h"
#include "timedapplication.h"
#include "userinterface.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    using namespace corvina;
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    installUserInterface(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    addCoreOptions(parser);
    const QCommandLineOption control(QStringLiteral("control"),
                                     QStringLiteral("Path of the control socket."),
                                     QStringLiteral("path"));
    parser.addOption(control);
    parser.process(app);

    CorvinaCore core(coreOptionsFrom(parser));
    ScriptedPrompter prompter; // questions are answered No
    MainWindow mainForm(core, prompter);
    TestControl testControl(mainForm, prompter, app);
    if (!testControl.listen(parser.value(control))) {
        std::fprintf(stderr, "cannot listen on the control socket\n");
        return 1;
    }
    mainForm.showMaximized();
    return QApplication::exec();
}
