#pragma once

#include <QString>

namespace corvina {

// The address of this computer: the host name's first IPv4 address; when
// that fails or is a loopback address, the first IPv4 address of an
// interface that is up and not loopback; else 127.0.0.1. At most 16
// characters.
QString GetLocalIP();

// The host name up to its first '.', blanks and control characters trimmed.
// Empty when the system gives none.
QString GetComputerName();

} // namespace corvina
