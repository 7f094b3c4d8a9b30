#include "fileserverwindow.h"
#include "programidentity.h"
#include "userinterface.h"

#include <QApplication>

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

void say(int status, const char *word)
{
    if (status < 0)
        return;
    const QByteArrayView text(word);
    [[maybe_unused]] const ssize_t written = ::write(status, text.data(), size_t(text.size()));
}

} // namespace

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
    corvina::installUserInterface(app);

    // Peers may close their end of anything at any time: a write to a closed
    // pipe or connection is an error to handle, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Corvina tells the requester the port only once this server holds it,
    // and counts it as in use once the requester came; the pipe stays open
    // until this program ends.
    const int status = inheritedDescriptor(corvina::StatusDescriptorVariable);
    const int served = inheritedDescriptor(corvina::ServedFileVariable);
    quenby::FileServerWindow form(arguments);
    if (served >= 0)
        form.server().setServedFile(corvina::UniqueFd(served));
    QObject::connect(&form.server(), &quenby::FileServer::listening,
                     [status] { say(status, corvina::FileServerReadyWord); });
    QObject::connect(&form.server(), &quenby::FileServer::streaming,
                     [status] { say(status, corvina::FileServerConnectedWord); });
    // The window's last word also goes to stderr, where whoever started the
    // program can read it after the window is gone.
    QObject::connect(&form, &quenby::FileServerWindow::finalMessage, [](const QString &text) {
        std::fprintf(stderr, "quenby: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    form.show();
    return QApplication::exec();
}
