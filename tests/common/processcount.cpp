#include "processcount.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Accept>
int countProcesses(const QString &programPath, Accept accept)
{
    const QByteArray wanted = QFile::encodeName(QFileInfo(programPath).canonicalFilePath());
    if (wanted.isEmpty())
        return 0;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return 0;
    int found = 0;
    while (const dirent *entry = ::readdir(proc)) {
        const char *name = entry->d_name;
        if (name[0] < '1' || name[0] > '9')
            continue;
        const QByteArray folder = QByteArrayLiteral("/proc/") + name;
        struct stat status
        {};
        if (::stat(folder.constData(), &status) != 0 || status.st_uid != ::geteuid())
            continue;
        char target[4096];
        const ssize_t length =
            ::readlink(QByteArray(folder + "/exe").constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, int(length)) == wanted && accept(folder))
            ++found;
    }
    ::closedir(proc);
    return found;
}

} // namespace

int countRunningPrograms(const QString &programPath)
{
    return countProcesses(programPath, [](const QByteArray &) { return true; });
}

int countRunningFileServersFor(const QString &programPath, const QString &requesterIp)
{
    const QByteArray wanted = requesterIp.toLatin1();
    return countProcesses(programPath, [&wanted](const QByteArray &folder) {
        QFile cmdline(QString::fromLatin1(folder + "/cmdline"));
        return cmdline.open(QIODevice::ReadOnly) &&
               cmdline.read(4096).split('\0').value(1) == wanted;
    });
}
