#pragma once

namespace corvina {

inline constexpr char ApplicationTitle[] = "Corvina\u2122 v1.0";
// The caption of every running file server; corvina counts file servers by
// the programs that bear it.
inline constexpr char FileServerTitle[] = "Corvina\u2122 v1.0 - TFTP";
// The seventh argument of every file server start: quenby refuses to run
// without it, so a start by hand does nothing.
inline constexpr char LaunchToken[] = "QNB7x2";
// The environment variable through which corvina tells a file server which
// file it approved ("device:inode"): the file server serves that file or
// nothing, whatever has been put at its path since.
inline constexpr char ApprovedFileVariable[] = "CORVINA_APPROVED_FILE";

} // namespace corvina
