#include "platform/fileservers.h"

#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

namespace {

// Counts the processes that run the program and that accept(process folder).
template <typename Accept>
int countProcessesOf(const QString &programPath, Accept accept)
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
        const QByteArray folder = QByteArrayLiteral("/proc/") + name;
        const QByteArray link = folder + QByteArrayLiteral("/exe");
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, int(length)) == wanted && accept(folder))
            ++count;
    }
    ::closedir(proc);
    return count;
}

} // namespace

int countRunningPrograms(const QString &programPath)
{
    return countProcessesOf(programPath, [](const QByteArray &) { return true; });
}

int countRunningFileServersFor(const QString &programPath, const QString &requesterIp)
{
    const QByteArray wanted = requesterIp.toLatin1();
    return countProcessesOf(programPath, [&wanted](const QByteArray &folder) {
        QFile cmdline(QString::fromLatin1(folder + "/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> arguments = cmdline.read(4096).split('\0');
        return arguments.value(1) == wanted;
    });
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
    qint64 pid = 0;
    const bool started = process.startDetached(&pid);
    qCDebug(lcPlatform) << "started" << programPath << arguments << "as" << pid << started;
    return started;
}

} // namespace corvina
