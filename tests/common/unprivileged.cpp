/*
 * Runs the body directly, or in a forked child without root's rights whose report comes back
 * through a pipe.
 */
#include "unprivileged.h"

#include <QByteArray>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

QString runUnprivileged(const std::function<QString()> &body)
{
    if (::geteuid() != 0)
        return body();

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("no child process");
    if (child == 0) {
        ::close(pipeEnds[0]);
        QString failure;
        // The user id goes last: without root, setgroups and setgid would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::geteuid() == 0)
            failure = QStringLiteral("could not give up root");
        else
            failure = body();
        const QByteArray bytes = failure.toUtf8();
        [[maybe_unused]] const ssize_t written =
            ::write(pipeEnds[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char buffer[1024];
    ssize_t count;
    // Ends once no write end is open, which is why the parent closed its own. Reading comes before
    // waitpid, since a report larger than the pipe holds would otherwise block the child forever.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, count);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crashed child may leave an empty report, which would pass for success.
    if (!WIFEXITED(status))
        return QStringLiteral("the child process did not end normally");
    return QString::fromUtf8(report);
}
