#include "platform/downloadtarget.h"

#include "uniquefd.h"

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

// Links followed on the way to one target, as the kernel allows.
constexpr int MaxLinks = 40;

// Walks the folders from "/" one component at a time, making the missing
// ones. A link on the way is followed only when root or this user owns it
// (as the kernel's protected_symlinks does in shared folders), and its
// target is walked by the same rules: no link another user put anywhere on
// the way is ever followed. The folder's descriptor, or -1 with errno.
int openFolderWithoutForeignLinks(QList<QByteArray> pending)
{
    constexpr int Flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    Descriptor folder(::open("/", Flags));
    if (folder.get() < 0)
        return -1;
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;       // "a//b" or "./b" in a link's target
        if (name == "..") { // only a link's target can hold it
            folder.reset(::openat(folder.get(), "..", Flags));
            if (folder.get() < 0)
                return -1;
            continue;
        }
        int next = ::openat(folder.get(), name.constData(), Flags | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST)
                return -1;
            next = ::openat(folder.get(), name.constData(), Flags | O_NOFOLLOW);
        } else if (next < 0 && (errno == ENOTDIR || errno == ELOOP)) {
            // Perhaps a link: judged by its owner, read from the link itself
            // (not from whatever a name may lead to by then).
            const Descriptor link(
                ::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat status
            {};
            if (link.get() < 0 || ::fstat(link.get(), &status) != 0 || !S_ISLNK(status.st_mode) ||
                (status.st_uid != 0 && status.st_uid != ::geteuid()) || ++links > MaxLinks) {
                errno = ELOOP;
                return -1;
            }
            char target[4096];
            const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target);
            if (length <= 0 || length >= ssize_t(sizeof target))
                return -1;
            const QByteArray text(target, length);
            if (text.startsWith('/')) {
                folder.reset(::open("/", Flags));
                if (folder.get() < 0)
                    return -1;
            }
            pending = text.split('/') + pending;
            continue;
        }
        if (next < 0)
            return -1;
        folder.reset(next);
    }
    return folder.release();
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
    QList<QByteArray> parts = native.mid(1).split('/');
    for (const QByteArray &part : std::as_const(parts)) {
        if (part.isEmpty() || part == "." || part == "..") {
            errno = EINVAL;
            return -1;
        }
    }
    const QByteArray name = parts.takeLast();
    Descriptor folder(openFolderWithoutForeignLinks(parts));
    if (folder.get() < 0)
        return -1;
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

namespace {

CompletedFile completedFileFrom(const struct stat &status)
{
    return {qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec)};
}

} // namespace

std::optional<CompletedFile> completedFileAt(const QString &path)
{
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return completedFileFrom(status);
}

std::optional<CompletedFile> completedFileOf(int fd)
{
    struct stat status
    {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return completedFileFrom(status);
}

bool isWrittenFile(const QString &path, quint64 inode)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           quint64(status.st_ino) == inode;
}

std::optional<qint64> syncedLength(const QString &path, quint64 inode)
{
    const UniqueFd fd(::open(QFile::encodeName(path).constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status
    {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        quint64(status.st_ino) != inode || ::fdatasync(fd.get()) != 0)
        return std::nullopt;
    return qint64(status.st_size);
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
