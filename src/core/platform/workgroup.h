#pragma once

#include <QString>

namespace corvina {

inline constexpr char NoWorkgroup[] = "(N/A)";

// `workgroup =` of the [global] section of a Samba configuration text,
// ASCII letters upper-cased; "(N/A)" when there is none.
QString workgroupFromSambaConfig(const QString &configText);

// The same, read from a file; "(N/A)" when it cannot be read.
QString readWorkgroup(const QString &sambaConfigPath);

// Where Samba's configuration lives by default.
QString sambaConfigPath();

} // namespace corvina
