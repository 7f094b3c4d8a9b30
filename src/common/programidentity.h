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
// The environment variable that names the descriptor of a pipe through
// which a file server tells corvina how it fares: FileServerReadyWord once
// it listens on its port (only then is the port told to the requester),
// FileServerConnectedWord once the requester connected; the pipe's end is
// the server's end. So corvina knows every file server it started without
// looking at the processes.
inline constexpr char StatusDescriptorVariable[] = "CORVINA_STATUS_FD";
inline constexpr char FileServerReadyWord[] = "listening\n";
inline constexpr char FileServerConnectedWord[] = "connected\n";
// The environment variable that names the descriptor of the file itself,
// as corvina opened it when it checked the request: the file server serves
// from it and never resolves the path again.
inline constexpr char ServedFileVariable[] = "CORVINA_SERVED_FD";

} // namespace corvina
