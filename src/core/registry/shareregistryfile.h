#pragma once

#include <QString>

namespace corvina {

class ShareRegistry;

// Section "SHAREFILE" of the settings file: keys "0" to "99", one entry
// each, valued "directory;name;password;comment;F" for a file and
// ";folder;password;comment;D" for a folder. The file is UTF-8.

// Replaces the rows with the entries of the file. The first empty or
// missing key ends the list; entries whose file or folder is gone are left
// out. A missing or unreadable file gives an empty registry; false only for
// a file that exists but cannot be read.
bool loadShareRegistry(ShareRegistry &registry, const QString &iniPath);

// Writes the rows to the file, keeping every other line of it. The file is
// replaced at once (write, then rename) and only when its bytes change.
// False when the file could not be read or written.
bool saveShareRegistry(const ShareRegistry &registry, const QString &iniPath);

} // namespace corvina
