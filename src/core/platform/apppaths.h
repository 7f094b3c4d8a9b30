#pragma once

#include <QString>

namespace corvina {

// "Corvina.ini" beside the program when it exists there; otherwise
// <configHome>/Corvina/Corvina.ini, where a new file is created.
QString resolveIniPath(const QString &programDir, const QString &configHome);

// "down" beside the program when that folder exists or can be created;
// otherwise <userDownloads>/Corvina (created when possible).
QString resolveDownloadDir(const QString &programDir, const QString &userDownloads);

// `quenby` beside the program when it exists at start; empty otherwise.
QString resolveFileServerPath(const QString &programDir);

QString userConfigHome();
QString userDownloadFolder();

} // namespace corvina
