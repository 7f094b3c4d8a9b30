#include "registry/folderlisting.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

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

// A link is offered only when its final target stays inside the folder.
bool offered(const QFileInfo &info, const QString &folderPrefix)
{
    if (!info.isFile())
        return false;
    if (!info.isSymbolicLink())
        return true;
    const QString target = info.canonicalFilePath();
    return !target.isEmpty() && target.startsWith(folderPrefix);
}

// Visits the offered files in listing order until visit returns false.
template <typename Visit>
void visitOfferedFiles(const QString &folder, Visit visit)
{
    const QString prefix = canonicalFolderPrefix(folder);
    if (prefix.isEmpty())
        return;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (offered(info, prefix) && !visit(info))
            return;
    }
}

} // namespace

QList<FolderFile> listFolderFiles(const QString &folder)
{
    QList<FolderFile> files;
    visitOfferedFiles(folder, [&files](const QFileInfo &info) {
        files.append({info.fileName(), info.size()});
        return true;
    });
    return files;
}

bool folderOffersAnyFile(const QString &folder)
{
    bool found = false;
    visitOfferedFiles(folder, [&found](const QFileInfo &) {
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
    return offered(QFileInfo(QDir(folder).filePath(name)), prefix);
}

} // namespace corvina
