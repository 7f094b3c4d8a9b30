#include "fileserverwindow.h"
#include "koreanui.h"
#include "programidentity.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Every argument is ours: Qt sees none of them, so that a requester
    // named "-platform" or "-reverse" stays a name like any other.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int qtArgc = std::min(argc, 1);
    // Started by a corvina without a desktop (--headless on a server):
    // nobody can see the window, and the file must be served all the same.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QString::fromUtf8(corvina::FileServerTitle));
    corvina::installKoreanUi(app);

    quenby::FileServerWindow form(arguments);
    // The window's last word also goes to stderr, where whoever started the
    // program can read it after the window is gone.
    QObject::connect(&form, &quenby::FileServerWindow::finalMessage, [](const QString &text) {
        std::fprintf(stderr, "quenby: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    form.show();
    return QApplication::exec();
}
