#include "registry/folderlisting.h"

#include "platform/confinedopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

namespace {

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Visits the offered files in listing order until visit(name, size)
// returns false; the name as the file system holds it. One readdir and one
// fstatat a file, as a listing costs; only a link costs more, and it is
// judged by the same walk that serves it.
template <typename Visit>
void visitOfferedFiles(const QString &folder, Visit visit)
{
    const FolderHandle handle = openFolder(folder);
    if (!handle.isValid())
        return;
    const int fd = ::fcntl(handle.fd.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // Entries the file system types as folders, pipes or devices need no look.
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_LNK)
            continue;
        const std::optional<OpenedFile> file =
            openInsideFolder(handle, QByteArrayView(name), false);
        if (!file)
            continue;
        if (!visit(QByteArrayView(name), file->size))
            return;
    }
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
    return openInsideFolder(openFolder(folder), QFile::encodeName(name), false).has_value();
}

bool isRegularFileItself(const QString &path)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace corvina
