#include "platform/confinedopen.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// openat2(2) with RESOLVE_BENEATH: every step of the walk, links included,
// stays beneath the folder. Kernels before 5.6 have none: links are then
// refused.
int openBeneath(int folderFd, const QByteArray &path, int flags)
{
    open_how how{};
    how.flags = quint64(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        const long fd = ::syscall(SYS_openat2, folderFd, path.constData(), &how, sizeof how);
        if (fd >= 0 || errno != EINTR)
            return int(fd);
    }
}

std::optional<OpenedFile> regularFile(UniqueFd fd, bool keep)
{
    struct stat status
    {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    OpenedFile file;
    file.identity = {quint64(status.st_dev), quint64(status.st_ino)};
    file.size = qint64(status.st_size);
    if (keep)
        file.fd = std::move(fd);
    return file;
}

// The link's target as a walk beneath the folder: a relative one as it
// stands, an absolute one only when it lies beneath the folder.
std::optional<QByteArray> targetBeneath(const FolderHandle &folder, const QByteArray &name)
{
    char buffer[4096];
    const ssize_t length = ::readlinkat(folder.fd.get(), name.constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return std::nullopt;
    const QByteArray target(buffer, length);
    if (!target.startsWith('/'))
        return name; // the walk reads the link itself, confined
    for (const QByteArray &prefix : {folder.namedPrefix, folder.realPrefix}) {
        if (!prefix.isEmpty() && target.startsWith(prefix) && target.size() > prefix.size())
            return target.mid(prefix.size());
    }
    return std::nullopt;
}

} // namespace

FolderHandle openFolder(const QString &folder)
{
    FolderHandle handle;
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty())
        return handle;
    handle.fd.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.fd.isValid())
        return handle;
    handle.namedPrefix = path.endsWith('/') ? path : path + '/';
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty())
        handle.realPrefix = QFile::encodeName(real.endsWith(u'/') ? real : real + u'/');
    return handle;
}

std::optional<OpenedFile> openInsideFolder(const FolderHandle &folder, QByteArrayView name,
                                           bool forReading)
{
    if (!folder.isValid() || name.isEmpty() || name == "." || name == ".." || name.contains('/') ||
        name.contains('\0'))
        return std::nullopt;
    const QByteArray entry = name.toByteArray();
    struct stat status
    {};
    if (::fstatat(folder.fd.get(), entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (S_ISREG(status.st_mode)) {
        if (!forReading) {
            OpenedFile file;
            file.identity = {quint64(status.st_dev), quint64(status.st_ino)};
            file.size = qint64(status.st_size);
            return file;
        }
        // Whatever the name holds by now, a link is not followed.
        return regularFile(
            UniqueFd(::openat(folder.fd.get(), entry.constData(), ReadFlags | O_NOFOLLOW)), true);
    }
    if (!S_ISLNK(status.st_mode))
        return std::nullopt;
    const std::optional<QByteArray> walk = targetBeneath(folder, entry);
    if (!walk)
        return std::nullopt;
    return regularFile(
        UniqueFd(openBeneath(folder.fd.get(), *walk, forReading ? ReadFlags : O_PATH | O_CLOEXEC)),
        forReading);
}

std::optional<OpenedFile> openRegularFileItself(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return std::nullopt;
    return regularFile(UniqueFd(::open(native.constData(), ReadFlags | O_NOFOLLOW)), true);
}

} // namespace corvina
