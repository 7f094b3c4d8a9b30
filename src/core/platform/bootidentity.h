#pragma once

#include <QString>

namespace corvina {

// This run of the machine: the same from boot to shutdown, another after a
// restart or a power cut. What a program wrote into a file survives the
// program's end within one boot (the system holds it), but only what was
// synced survives a power cut. Empty when the system does not tell.
QString bootIdentity();

} // namespace corvina
