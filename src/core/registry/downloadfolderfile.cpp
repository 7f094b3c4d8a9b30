#include "registry/downloadfolderfile.h"

#include "registry/inidocument.h"

#include <QDir>

namespace corvina {

namespace {

const QByteArray Section = QByteArrayLiteral("DOWNLOADFOLDERS");

QList<QByteArray> sectionKeys()
{
    QList<QByteArray> keys;
    for (int i = 0; i < DownloadFolderLimit; ++i)
        keys.append(QByteArray::number(i));
    return keys;
}

} // namespace

QStringList loadDownloadFolders(const QString &iniPath)
{
    QStringList folders;
    const auto bytes = readSettingsFile(iniPath);
    if (!bytes)
        return folders;
    const IniDocument doc = IniDocument::fromBytes(*bytes);
    for (const QByteArray &key : sectionKeys()) {
        const auto value = doc.value(Section, key);
        if (!value || value->isEmpty())
            continue;
        const QString folder = QString::fromUtf8(*value);
        if (QDir::isAbsolutePath(folder) && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

bool hasDownloadFolders(const QString &iniPath)
{
    const auto bytes = readSettingsFile(iniPath);
    return bytes && IniDocument::fromBytes(*bytes).hasSection(Section);
}

bool saveDownloadFolders(const QStringList &folders, const QString &iniPath)
{
    const auto before = readSettingsFile(iniPath);
    if (!before)
        return false;
    IniDocument doc = IniDocument::fromBytes(*before);
    QList<std::pair<QByteArray, QByteArray>> lines;
    for (int i = 0; i < folders.size() && i < DownloadFolderLimit; ++i)
        lines.append({QByteArray::number(i), folders[i].toUtf8()});
    doc.replaceKeys(Section, sectionKeys(), lines);
    const QByteArray after = doc.toBytes();
    return after == *before || writeSettingsFile(iniPath, after);
}

} // namespace corvina
