#pragma once

namespace corvina {

inline constexpr char ApplicationTitle[] = "Corvina\u2122 v1.0";
// The version of this build, as the project states it.
inline constexpr char ProgramVersion[] = CORVINA_VERSION;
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
// The environment variable that names the descriptor of a pipe through which
// a file server tells corvina, with FileServerReadyWord, that it listens on
// its port: only then is the port told to the requester.
inline constexpr char ReadyDescriptorVariable[] = "CORVINA_READY_FD";
inline constexpr char FileServerReadyWord[] = "listening\n";

} // namespace corvina
