#include "fileserver.h"
#include "programidentity.h"
#include "servingstart.h"
#include "uilanguage.h"
#include "windowmodule.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A descriptor corvina handed down under the variable's name; -1 when none
// was given (a start by hand). Nothing this program starts gets it.
int inheritedDescriptor(const char *variable)
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(variable, &ok);
    qunsetenv(variable);
    if (!ok || fd <= STDERR_FILENO || ::fcntl(fd, F_GETFD) < 0)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

constexpr int StartedByHandStatus = 2;

// Serving without a window: nobody could see one.
int serveUnseen(int argc, char **argv, const QStringList &arguments, int statusPipe, int servedFile)
{
    int qtArgc = std::min(argc, 1);
    QCoreApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(corvina::FileServerTitle));
    corvina::installUiLanguage(app);
    quenby::FileServer server;
    if (servedFile >= 0)
        server.setServedFile(corvina::UniqueFd(servedFile));
    quenby::reportProgress(server, statusPipe);
    QObject::connect(&server, &quenby::FileServer::finished,
                     [](quenby::FileServer::End, const QString &caption) {
                         if (!caption.isEmpty())
                             quenby::tellFinalMessage(caption);
                         QCoreApplication::quit();
                     });
    QTimer::singleShot(0, &server, [&server, &arguments] {
        if (!quenby::startServing(server, arguments)) {
            quenby::tellFinalMessage(quenby::startedByHandText());
            QCoreApplication::exit(StartedByHandStatus);
        }
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Every argument is ours: Qt sees none of them, so that a requester
    // named "-platform" or "-reverse" stays a name like any other.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Peers may close their end of anything at any time: a write to a closed
    // pipe or connection is an error to handle, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Corvina tells the requester the port only once this server holds it,
    // and counts it as in use once the requester came; the pipe stays open
    // until this program ends.
    const int status = inheritedDescriptor(corvina::StatusDescriptorVariable);
    const int served = inheritedDescriptor(corvina::ServedFileVariable);
    // Started by a corvina without a desktop (--headless on a server), nobody
    // can see the window, and the file must be served all the same.
    if (quenby::windowCanBeSeen(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                qgetenv("WAYLAND_DISPLAY"))) {
        QString why;
        if (const quenby::WindowEntry window =
                quenby::loadWindowModule(quenby::programFolder(), &why))
            return window(argc, argv, &arguments, status, served);
        std::fprintf(stderr, "quenby: no window (%s)\n", why.toLocal8Bit().constData());
    }
    return serveUnseen(argc, argv, arguments, status, served);
}
