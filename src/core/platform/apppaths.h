#pragma once

#include <QString>

namespace corvina {

// Whether the program runs from an installation (as opposed to a build or a
// folder of its own, where it keeps its files beside itself): quenby lies
// in ../libexec/corvina, or the program's folder cannot be written to.
bool isInstalledProgramDir(const QString &programDir);

// "Corvina.ini" beside the program when it exists there (never for an
// installed program); otherwise
// <configHome>/Corvina/Corvina.ini, where a new file is created.
QString resolveIniPath(const QString &programDir, const QString &configHome);

// "down" beside the program when that folder exists or can be created
// (never for an installed program);
// otherwise <userDownloads>/Corvina (created when possible).
QString resolveDownloadDir(const QString &programDir, const QString &userDownloads);

// `quenby` beside the program, or where an installation puts it
// (../libexec/corvina/quenby from the program's folder), when it exists at
// start; empty otherwise.
QString resolveFileServerPath(const QString &programDir);

QString userConfigHome();
// Where the program keeps what lasts between runs and is neither a setting
// nor a document (the download list): the XDG state folder the front end
// read from its environment when it is absolute, else home/.local/state.
QString stateHomeFor(const QString &xdgStateHome, const QString &home);
QString userDownloadFolder();

} // namespace corvina
