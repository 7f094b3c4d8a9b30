#include "platform/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvina {

bool isInstalledProgramDir(const QString &programDir)
{
#ifdef CORVINA_INSTALLED_BINDIR
    const QString installed = QStringLiteral(CORVINA_INSTALLED_BINDIR);
    return QFileInfo(programDir).canonicalFilePath() == QFileInfo(installed).canonicalFilePath() &&
           !installed.isEmpty();
#else
    Q_UNUSED(programDir);
    return false;
#endif
}

QString resolveIniPath(const QString &programDir, const QString &configHome)
{
    const QString besideProgram = QDir(programDir).filePath(QStringLiteral("Corvina.ini"));
    if (!isInstalledProgramDir(programDir) && QFileInfo(besideProgram).isFile())
        return besideProgram;
    return QDir(configHome).filePath(QStringLiteral("Corvina/Corvina.ini"));
}

QString resolveDownloadDir(const QString &programDir, const QString &userDownloads)
{
    // An installed program never writes into its installation folder.
    const QString besideProgram = QDir(programDir).filePath(QStringLiteral("down"));
    if (!isInstalledProgramDir(programDir) &&
        (QFileInfo(besideProgram).isDir() || QDir().mkdir(besideProgram)))
        return besideProgram;
    const QString fallback = QDir(userDownloads).filePath(QStringLiteral("Corvina"));
    QDir().mkpath(fallback); // a failure shows when a download saves there
    return fallback;
}

QString resolveFileServerPath(const QString &programDir)
{
    QStringList candidates{QDir(programDir).filePath(QStringLiteral("quenby"))};
#ifdef CORVINA_LIBEXEC_FROM_BINDIR
    candidates.append(QDir::cleanPath(
        QDir(programDir).filePath(QStringLiteral(CORVINA_LIBEXEC_FROM_BINDIR "/quenby"))));
#endif
    for (const QString &path : std::as_const(candidates)) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return {};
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
