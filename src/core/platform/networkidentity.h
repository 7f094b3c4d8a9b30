#pragma once

#include "platform/localaddress.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

namespace corvina {

// What tells the network this computer is on apart from others: the network
// of the interface that holds its address, the gateway there, and the
// gateway's hardware address (an office's router and a café's rarely share
// it, even where both use 192.168.0.0/24).
struct NetworkIdentity
{
    QString network;         // "192.168.1.0/24"
    QString gateway;         // "192.168.1.1"; empty without a default route there
    QString gatewayHardware; // "00:11:22:33:44:55"; empty while unknown

    bool isValid() const { return !network.isEmpty(); }
    // "192.168.1.0/24 192.168.1.1 00:11:22:33:44:55", '-' for an empty part.
    QString text() const;
    static std::optional<NetworkIdentity> fromText(const QString &text);
    // The same network: the same network and gateway, and the same gateway
    // hardware where both know it.
    bool sameNetworkAs(const NetworkIdentity &other) const;
    bool operator==(const NetworkIdentity &) const = default;
};

// The identity of the network of localAddress from the system's tables
// (the text of /proc/net/route and /proc/net/arp). Invalid for a loopback
// address or one no interface holds.
NetworkIdentity identifyNetwork(const QHostAddress &localAddress,
                                const QList<LocalNetwork> &networks, const QByteArray &procNetRoute,
                                const QByteArray &procNetArp);

// The same from this computer's tables now.
NetworkIdentity currentNetworkIdentity(const QHostAddress &localAddress);

} // namespace corvina
