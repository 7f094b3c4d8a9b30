#pragma once

#include "programidentity.h"

#include <QString>

namespace corvina {

// The process-wide values, fixed at start-up and only read afterwards,
// except DownloadDir, which follows the last folder the user confirms for a
// download (GUI thread only).
struct AppEnvironment
{
    QString LocalIP;
    QString ComputerName;
    QString WorkgroupName;
    QString IniPath;
    QString DownloadDir;
    QString FileServerPath;
};

} // namespace corvina
