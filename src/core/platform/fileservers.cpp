#include "platform/fileservers.h"

#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <csignal>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

namespace {

// The processes of this user that run the program and that
// accept(process folder).
template <typename Accept>
QList<pid_t> processesOf(const QString &programPath, Accept accept)
{
    QList<pid_t> found;
    const QByteArray wanted = QFile::encodeName(QFileInfo(programPath).canonicalFilePath());
    if (wanted.isEmpty())
        return found;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent *entry = ::readdir(proc)) {
        const char *name = entry->d_name;
        if (name[0] < '1' || name[0] > '9')
            continue;
        const QByteArray folder = QByteArrayLiteral("/proc/") + name;
        struct stat status
        {};
        if (::stat(folder.constData(), &status) != 0 || status.st_uid != ::geteuid())
            continue;
        const QByteArray link = folder + QByteArrayLiteral("/exe");
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, int(length)) == wanted && accept(folder))
            found.append(pid_t(QByteArray(name).toLong()));
    }
    ::closedir(proc);
    return found;
}

// Whether the process serves the requester: its first argument is the address.
bool servesRequester(const QByteArray &processFolder, const QByteArray &requesterIp)
{
    QFile cmdline(QString::fromLatin1(processFolder + "/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    return cmdline.read(4096).split('\0').value(1) == requesterIp;
}

QList<pid_t> fileServersFor(const QString &programPath, const QString &requesterIp)
{
    const QByteArray wanted = requesterIp.toLatin1();
    return processesOf(programPath, [&wanted](const QByteArray &folder) {
        return servesRequester(folder, wanted);
    });
}

} // namespace

int countRunningPrograms(const QString &programPath)
{
    return int(processesOf(programPath, [](const QByteArray &) { return true; }).size());
}

int countRunningFileServersFor(const QString &programPath, const QString &requesterIp)
{
    return int(fileServersFor(programPath, requesterIp).size());
}

FileServerCount countRunningFileServers(const QString &programPath, const QString &requesterIp)
{
    const QByteArray wanted = requesterIp.toLatin1();
    FileServerCount count;
    count.all = int(processesOf(programPath, [&](const QByteArray &folder) {
                        count.forRequester += servesRequester(folder, wanted);
                        return true;
                    }).size());
    return count;
}

void endRunningFileServersFor(const QString &programPath, const QString &requesterIp)
{
    for (const pid_t pid : fileServersFor(programPath, requesterIp))
        ::kill(pid, SIGTERM);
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
