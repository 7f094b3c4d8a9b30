#pragma once

#include <QString>

namespace corvina {

inline constexpr char ApplicationTitle[] = "Corvina\u2122 v1.0";
inline constexpr char FileServerTitle[] = "Corvina\u2122 v1.0 - TFTP";
// The seventh argument of every file server start; quenby refuses to run
// without it. quenby keeps its own copy, and a test holds the two equal.
inline constexpr char LaunchToken[] = "QNB7x2";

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
