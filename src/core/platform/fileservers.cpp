#include "platform/fileservers.h"

#include "common/logging.h"

#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

bool canListenOnTcpPort(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
    ::close(fd);
    return bound;
}

bool startProgram(const QString &programPath, const QStringList &arguments,
                  const QStringList &environment, qint64 *pid)
{
    QProcess process;
    process.setProgram(programPath);
    process.setArguments(arguments);
    if (!environment.isEmpty()) {
        QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : environment) {
            const qsizetype equals = entry.indexOf(u'=');
            if (equals > 0)
                merged.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(merged);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 startedPid = 0;
    const bool started = process.startDetached(&startedPid);
    qCDebug(lcPlatform) << "started" << programPath << arguments << "as" << startedPid << started;
    if (pid)
        *pid = startedPid;
    return started;
}

} // namespace corvina
