#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace corvina {

// One network interface as the address rule sees it.
struct NetworkInterfaceInfo
{
    QString name;
    bool up = false;
    bool running = false;
    bool canBroadcast = false;
    bool loopback = false;
    bool bridgeOrTunnel = false; // a virtual bridge (docker0, virbr0) or a tunnel (VPN)
    QList<QHostAddress> ipv4;
};

// One line of the IPv4 routing table.
struct RouteInfo
{
    QString interface;
    bool isDefault = false; // destination 0.0.0.0/0
    int metric = 0;
};

// The address of this computer on the LAN. The host name's address when
// the lookup gave one that is not a loopback address and that one of the
// interfaces has; otherwise the address
// of the interface that carries the default route (the one of lowest
// metric) when that interface can broadcast; otherwise that of the first
// interface that is up, running and can broadcast and is no virtual bridge
// or tunnel; otherwise 127.0.0.1.
QHostAddress chooseLocalAddress(const QHostAddress &lookedUp,
                                const QList<NetworkInterfaceInfo> &interfaces,
                                const QList<RouteInfo> &routes);

// The interfaces of this computer, in the system's order.
QList<NetworkInterfaceInfo> readNetworkInterfaces();
// The routes of /proc/net/route's text.
QList<RouteInfo> parseRouteTable(const QByteArray &procNetRoute);
QList<RouteInfo> readRouteTable();

// The host name's first IPv4 address, or nothing when the lookup fails or
// takes longer than timeoutMs: a name server that does not answer never
// holds up the start for long.
QHostAddress lookUpHostAddress(int timeoutMs);
// The same with the lookup given: resolve runs on a thread of its own that
// may outlive this call.
QHostAddress lookUpHostAddress(int timeoutMs, std::function<QHostAddress()> resolve);

inline constexpr int HostLookupTimeoutMs = 2000;

// The address chosen by the rule above, at most 16 characters.
QString chooseLocalIp();

// Whether this computer has the address (loopback addresses included).
bool isAddressOfThisComputer(const QHostAddress &address);

// One IPv4 network this computer is on: an address of an interface that is
// up, with its prefix length.
struct LocalNetwork
{
    QString interfaceName;
    QHostAddress address;
    int prefix = 32;

    QHostAddress network() const;
    QHostAddress broadcast() const;
    bool contains(const QHostAddress &other) const;
};

// The IPv4 networks of the interfaces that are up, loopback left out.
QList<LocalNetwork> readLocalNetworks();

// The host name up to its first '.', blanks and control characters trimmed.
// Empty when the system gives none.
QString readComputerName();
QString computerNameFromHostName(const QString &hostName);

} // namespace corvina
