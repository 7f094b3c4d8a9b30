#pragma once

#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace corvina {

// The system's form of an IPv4 address and port, for the sockets the program
// opens with the system's own calls.
inline sockaddr_in ipv4SocketAddress(const QHostAddress &address, quint16 port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address.toIPv4Address());
    return sa;
}

} // namespace corvina
