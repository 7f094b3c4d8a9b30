#include "platform/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvina {

// Judged by what lies around the program, not by where the build meant to
// install it: an installation into any prefix (a package, ~/.local) puts
// quenby among the programs of libexec, and a program folder the user
// cannot write to is nobody's place for settings and downloads.
bool isInstalledProgramDir(const QString &programDir)
{
    const QFileInfo folder(programDir);
    if (folder.isDir() && !folder.isWritable())
        return true;
#ifdef CORVINA_LIBEXEC_FROM_BINDIR
    const QFileInfo installedServer(
        QDir(programDir).filePath(QStringLiteral(CORVINA_LIBEXEC_FROM_BINDIR "/quenby")));
    if (installedServer.isFile())
        return true;
#endif
#ifdef CORVINA_INSTALLED_BINDIR
    const QString installed = QStringLiteral(CORVINA_INSTALLED_BINDIR);
    return !installed.isEmpty() &&
           folder.canonicalFilePath() == QFileInfo(installed).canonicalFilePath();
#else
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

QString stateHomeFor(const QString &xdgStateHome, const QString &home)
{
    if (QDir::isAbsolutePath(xdgStateHome))
        return xdgStateHome;
    return home + QStringLiteral("/.local/state");
}

QString userDownloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

} // namespace corvina
