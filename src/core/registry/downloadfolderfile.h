#pragma once

#include <QString>
#include <QStringList>

namespace corvina {

// Section "DOWNLOADFOLDERS" of the settings file: the folders this user
// chose for downloads, newest first, keys "0" to "63". A download list
// restored at start writes only beneath the download folder or one of
// these, so that a list file changed behind the program's back cannot make
// it write anywhere else.
inline constexpr int DownloadFolderLimit = 64;

// The folders in key order; empty ones and relative ones are left out.
QStringList loadDownloadFolders(const QString &iniPath);
// The file has the section (a program that keeps it has run): a file
// without it comes from a version that did not keep the folders.
bool hasDownloadFolders(const QString &iniPath);
// Writes the folders as keys "0", "1", … in place of the section's keys;
// every other line stays. False when the file could not be read or written.
bool saveDownloadFolders(const QStringList &folders, const QString &iniPath);

} // namespace corvina
