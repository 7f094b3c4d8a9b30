#include "platform/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvina {

QString resolveIniPath(const QString &programDir, const QString &configHome)
{
    const QString besideProgram = QDir(programDir).filePath(QStringLiteral("Corvina.ini"));
    if (QFileInfo(besideProgram).isFile())
        return besideProgram;
    return QDir(configHome).filePath(QStringLiteral("Corvina/Corvina.ini"));
}

QString resolveDownloadDir(const QString &programDir, const QString &userDownloads)
{
    const QString besideProgram = QDir(programDir).filePath(QStringLiteral("down"));
    if (QFileInfo(besideProgram).isDir() || QDir().mkdir(besideProgram))
        return besideProgram;
    const QString fallback = QDir(userDownloads).filePath(QStringLiteral("Corvina"));
    QDir().mkpath(fallback); // a failure shows when a download saves there
    return fallback;
}

QString resolveFileServerPath(const QString &programDir)
{
    const QString path = QDir(programDir).filePath(QStringLiteral("quenby"));
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? path : QString();
}

QString userConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString userDownloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

} // namespace corvina
