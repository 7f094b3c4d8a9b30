#pragma once

#include "platform/furtheraddresstexts.h"

#include "platform/localaddress.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace corvina {

// Addresses beyond this computer's own broadcast domain that announcements
// and searches also go to: single computers, and networks reached by their
// directed broadcast (which the routers between must pass).
inline constexpr int FurtherAddressLimit = 64;
// Wider networks would send one datagram to more than 65,534 computers.
inline constexpr int WidestFurtherNetwork = 16;

struct FurtherAddress
{
    quint32 address = 0; // a network's address has its host bits cleared
    int prefix = 32;     // 32: one computer

    bool isNetwork() const { return prefix < 32; }
    // Where datagrams go: the computer, or the network's broadcast address.
    QHostAddress target() const;
    // "10.2.0.15" or "10.2.0.0/16".
    QString text() const;
    // The computer itself, or an address of the network.
    bool contains(const QHostAddress &other) const;
    bool operator==(const FurtherAddress &) const = default;
};

struct FurtherAddressParse
{
    std::optional<FurtherAddress> entry;
    FurtherAddressProblem problem = FurtherAddressProblem::None;
    QString error; // why the text was refused, for the user
};

// One entry as the user or the settings file writes it: four decimal
// octets, and for a network "/" and a prefix length from 16 to 30 ("/32"
// is one computer, the same as no prefix). Blanks
// around it are ignored; a network given by any of its addresses is taken
// as that network. Loopback, multicast, reserved and broadcast addresses,
// and 0.x.x.x, are refused.
FurtherAddressParse parseFurtherAddress(QStringView text);

// The addresses the list sends to, each once, in the list's order: none of
// this computer's own addresses, and none on the network of localAddress,
// where the broadcast goes already (a computer there would answer twice).
// Other cards' networks are not reached by the broadcast and stay.
QList<QHostAddress> furtherSendTargets(const QList<FurtherAddress> &entries,
                                       const QList<LocalNetwork> &ownNetworks,
                                       const QHostAddress &localAddress);

// Whether a computer at the address can be one this computer deals with:
// on one of this computer's networks (loopback included: only this
// computer sends from there) or among the further addresses. Datagrams from
// anywhere else come from beyond any router the user named.
bool isWithinReach(const QHostAddress &sender, const QList<LocalNetwork> &ownNetworks,
                   const QList<FurtherAddress> &further);

// Why an entry sends nothing on this computer (None when it does), and
// the same as a text, empty when it does.
FurtherAddressProblem furtherAddressUnused(const FurtherAddress &entry,
                                           const QList<LocalNetwork> &ownNetworks,
                                           const QHostAddress &localAddress);
QString furtherAddressUnusedReason(const FurtherAddress &entry,
                                   const QList<LocalNetwork> &ownNetworks,
                                   const QHostAddress &localAddress);

} // namespace corvina
