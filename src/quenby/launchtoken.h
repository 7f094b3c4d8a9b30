#pragma once

namespace quenby {

// The seventh argument corvina passes to every file server it starts; a
// start without it (by hand) is refused. corvina holds the same value.
inline constexpr char LaunchToken[] = "QNB7x2";

} // namespace quenby
