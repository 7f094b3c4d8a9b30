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

} // namespace

// One descriptor a walk, however long it is held (an answer under way
// keeps its walk between datagrams): the listing reads the folder's own
// descriptor, and every look inside is made relative to it (neither moves
// the other's place).
struct FolderFileWalk::State
{
    FolderHandle handle;
    std::unique_ptr<DIR, DirCloser> dir;

    ~State()
    {
        if (dir)
            handle.fd.release(); // closed with the listing
    }
};

FolderFileWalk::FolderFileWalk(const QString &folder) : m_state(std::make_unique<State>())
{
    m_state->handle = openFolder(folder);
    if (!m_state->handle.isValid())
        return;
    m_state->dir.reset(::fdopendir(m_state->handle.fd.get()));
}

FolderFileWalk::~FolderFileWalk() = default;

// One readdir and one fstatat a file, as a listing costs; only a link costs
// more, and it is judged by the same walk that serves it.
bool FolderFileWalk::next()
{
    if (!m_state->dir)
        return false;
    while (const dirent *entry = ::readdir(m_state->dir.get())) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // Entries the file system types as folders, pipes or devices need no look.
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_LNK)
            continue;
        const std::optional<OpenedFile> file =
            openInsideFolder(m_state->handle, QByteArrayView(name), false);
        if (!file)
            continue;
        m_name = QByteArrayView(name);
        m_size = file->size;
        return true;
    }
    if (m_state->dir) {
        m_state->handle.fd.release();
        m_state->dir.reset();
    }
    return false;
}

namespace {

// Visits the offered files in listing order until visit(name, size)
// returns false; the name as the file system holds it.
template <typename Visit>
void visitOfferedFiles(const QString &folder, Visit visit)
{
    FolderFileWalk walk(folder);
    while (walk.next()) {
        if (!visit(walk.name(), walk.size()))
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
