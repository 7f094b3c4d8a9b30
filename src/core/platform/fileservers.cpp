#include "platform/fileservers.h"

#include "common/logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

int countRunningPrograms(const QString &programPath)
{
    const QByteArray wanted = QFile::encodeName(QFileInfo(programPath).canonicalFilePath());
    if (wanted.isEmpty())
        return 0;
    int count = 0;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent *entry = ::readdir(proc)) {
        const char *name = entry->d_name;
        if (name[0] < '1' || name[0] > '9')
            continue;
        const QByteArray link = QByteArrayLiteral("/proc/") + name + QByteArrayLiteral("/exe");
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, int(length)) == wanted)
            ++count;
    }
    ::closedir(proc);
    return count;
}

namespace {

bool listensOn(quint16 port)
{
    // /proc/net/tcp: "sl local_address rem_address st ...", addresses as
    // hex "ADDR:PORT"; state 0A is LISTEN.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QByteArrayLiteral("00000000:") +
                              QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    table.readLine(); // the header
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 3 && fields[1] == wanted && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace

bool waitUntilListening(quint16 port, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (listensOn(port))
            return true;
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(10);
    }
}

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
                  const QStringList &environment)
{
    QProcess process;
    process.setProgram(programPath);
    process.setArguments(arguments);
    if (!environment.isEmpty())
        process.setEnvironment(QProcess::systemEnvironment() + environment);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    const bool started = process.startDetached(&pid);
    qCDebug(lcPlatform) << "started" << programPath << arguments << "as" << pid << started;
    return started;
}

} // namespace corvina
