#pragma once

#include "programidentity.h"

#include <QString>

namespace corvina {

// The process-wide values, fixed at start-up and only read afterwards,
// except downloadDir, which follows the last folder the user confirms for a
// download (GUI thread only).
struct AppEnvironment
{
    QString localIp;
    QString computerName;
    QString workgroupName;
    QString iniPath;
    QString downloadDir;
    QString fileServerPath;
};

} // namespace corvina
