#pragma once

namespace quenby {

// The caption of every running file server and the application's title.
inline constexpr char FileServerTitle[] = "Corvina\u2122 v1.0 - TFTP";

} // namespace quenby
