#include "folderlisting.h"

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

} // namespace

QList<FolderFile> listFolderFiles(const QString &folder)
{
    const QString prefix = canonicalFolderPrefix(folder);
    if (prefix.isEmpty())
        return {};
    QList<FolderFile> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (offered(info, prefix))
            files.append({info.fileName(), info.size()});
    }
    return files;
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
