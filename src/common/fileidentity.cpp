/*
 * Reads the device and inode of a descriptor or a path with fstat or lstat, and turns the pair
 * into text and back.
 */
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

QString FileIdentity::toText() const
{
    return QString::number(device) + u':' + QString::number(inode);
}

std::optional<FileIdentity> FileIdentity::fromText(const QString &text)
{
    // "2049:131" gives device 2049 and inode 131. Without a colon the index is -1, and the check
    // below refuses the text, as it does one that begins with a colon. "1:2:3" fails too, since
    // "2:3" is not a number.
    const qsizetype colon = text.indexOf(u':');
    bool deviceOk = false, inodeOk = false;
    const quint64 device = text.left(colon).toULongLong(&deviceOk, 10);
    const quint64 inode = text.mid(colon + 1).toULongLong(&inodeOk, 10);
    if (colon <= 0 || !deviceOk || !inodeOk)
        return std::nullopt;
    return FileIdentity{device, inode};
}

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
    // One lstat answers for both the type and the identity, so the two describe the same entry at
    // the same moment.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISREG(status.st_mode) && identityOf(status) == identity;
}

} // namespace corvina
