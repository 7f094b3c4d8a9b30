#pragma once

namespace corvina {

// Raises this process's limit of open descriptors to what the system allows
// it (the hard limit): answers under way each hold a folder open, and every
// datagram to one computer leaves through a socket of its own. The limit
// reached is returned.
long raiseOpenFileLimit();

} // namespace corvina
