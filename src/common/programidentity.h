#pragma once

namespace corvina {

inline constexpr char ApplicationTitle[] = "Corvina\u2122 v1.0";
// The caption of every running file server; corvina counts file servers by
// the programs that bear it.
inline constexpr char FileServerTitle[] = "Corvina\u2122 v1.0 - TFTP";
// The seventh argument of every file server start: quenby refuses to run
// without it, so a start by hand does nothing.
inline constexpr char LaunchToken[] = "QNB7x2";

} // namespace corvina
