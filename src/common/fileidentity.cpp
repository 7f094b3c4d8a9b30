#include "fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace corvina {

namespace {

FileIdentity identityOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

} // namespace

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status
    {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> identityOfEntry(const QString &path)
{
    struct stat status
    {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

bool isRegularFileWithIdentity(const QString &path, const FileIdentity &identity)
{
    struct stat status
    {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISREG(status.st_mode) && identityOf(status) == identity;
}

} // namespace corvina
