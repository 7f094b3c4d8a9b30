#include "registry/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace corvina {

namespace {

// The folder's real location, ending in '/', or empty when it is not a folder.
QString canonicalFolderPrefix(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return {};
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    if (!canonical.endsWith(u'/'))
        canonical += u'/';
    return canonical;
}

// A link is offered only when its final target is a regular file inside
// the folder.
bool linkStaysInside(const QString &path, const QString &folderPrefix)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    return !target.isEmpty() && target.startsWith(folderPrefix);
}

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Visits the offered files in listing order until visit(name, size)
// returns false; the name as the file system holds it. One readdir and one fstatat a file, as a
// listing costs; only a link costs more.
template <typename Visit>
void visitOfferedFiles(const QString &folder, Visit visit)
{
    const QString prefix = canonicalFolderPrefix(folder);
    if (prefix.isEmpty())
        return;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return;
    const int fd = ::dirfd(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // Entries the file system types as folders, pipes or devices need no look.
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_LNK)
            continue;
        struct stat status
        {};
        if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(status.st_mode)) {
            const QString path = QDir(folder).filePath(QFile::decodeName(name));
            if (::fstatat(fd, name, &status, 0) != 0 || !S_ISREG(status.st_mode) ||
                !linkStaysInside(path, prefix))
                continue;
        } else if (!S_ISREG(status.st_mode)) {
            continue;
        }
        if (!visit(QByteArrayView(name), qint64(status.st_size)))
            return;
    }
}

// One entry, as the walk judges it.
bool offered(const QString &folder, const QString &name, const QString &prefix)
{
    const QString path = QDir(folder).filePath(name);
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (S_ISREG(status.st_mode))
        return true;
    return S_ISLNK(status.st_mode) && ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISREG(status.st_mode) && linkStaysInside(path, prefix);
}

} // namespace

QList<FolderFile> listFolderFiles(const QString &folder)
{
    QList<FolderFile> files;
    visitOfferedFiles(folder, [&files](QByteArrayView name, qint64 size) {
        files.append({QFile::decodeName(name.toByteArray()), size});
        return true;
    });
    return files;
}

void forEachFolderFileName(const QString &folder,
                           const std::function<bool(QByteArrayView name, qint64 size)> &visit)
{
    visitOfferedFiles(folder, visit);
}

bool folderOffersAnyFile(const QString &folder)
{
    bool found = false;
    visitOfferedFiles(folder, [&found](QByteArrayView, qint64) {
        found = true;
        return false;
    });
    return found;
}

bool isOfferedFolderFile(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return false;
    const QString prefix = canonicalFolderPrefix(folder);
    if (prefix.isEmpty())
        return false;
    return offered(folder, name, prefix);
}

bool isRegularFileItself(const QString &path)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace corvina
