#include "platform/downloadtarget.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace corvina {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// A link is followed only when root or this user made it, as the kernel's
// protected_symlinks does in shared folders.
bool trustedLink(int folder, const char *name)
{
    struct stat status
    {};
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode) &&
           (status.st_uid == 0 || status.st_uid == ::geteuid());
}

// The next folder down from folder, made when it is missing.
int enterFolder(int folder, const char *name)
{
    constexpr int Flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int next = ::openat(folder, name, Flags | O_NOFOLLOW);
    if (next >= 0)
        return next;
    if (errno == ENOENT) {
        if (::mkdirat(folder, name, 0777) != 0 && errno != EEXIST)
            return -1;
        return ::openat(folder, name, Flags | O_NOFOLLOW);
    }
    // O_NOFOLLOW with O_PATH opens the link itself: not a folder.
    if ((errno == ENOTDIR || errno == ELOOP) && trustedLink(folder, name))
        return ::openat(folder, name, Flags);
    return -1;
}

bool ownRegularFile(int fd)
{
    struct stat status
    {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

int openDownloadTarget(const QString &path, TargetOpening opening)
{
    const QByteArray native = QFile::encodeName(path);
    if (!native.startsWith('/') || native.endsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    const QList<QByteArray> parts = native.mid(1).split('/');
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return -1;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].isEmpty() || parts[i] == "." || parts[i] == "..") {
            errno = EINVAL;
            return -1;
        }
        const int next = enterFolder(folder.get(), parts[i].constData());
        if (next < 0)
            return -1;
        folder.reset(next);
    }
    const QByteArray &name = parts.last();
    if (name.isEmpty() || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    // Non-blocking while it is opened: a pipe put there must not hold us.
    constexpr int Flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    Descriptor file(::openat(folder.get(), name.constData(), Flags | O_CREAT | O_EXCL, 0666));
    if (file.get() < 0) {
        if (errno != EEXIST)
            return -1;
        file.reset(::openat(folder.get(), name.constData(), Flags));
        if (file.get() < 0)
            return -1; // ELOOP for a link
        if (!ownRegularFile(file.get())) {
            errno = EPERM;
            return -1;
        }
        if (opening == TargetOpening::Fresh && ::ftruncate(file.get(), 0) != 0)
            return -1;
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return file.release();
}

std::optional<qint64> resumableLength(const QString &path)
{
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
        return std::nullopt;
    return qint64(status.st_size);
}

} // namespace corvina
