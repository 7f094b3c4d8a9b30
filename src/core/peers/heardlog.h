#pragma once

#include "messaging/peerdatagram.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvina {

// One address datagrams came from.
struct HeardComputer
{
    QString address;
    QString workgroup; // from its last announcement
    QString name;
    qint64 lastHeardMs = 0;      // any datagram
    qint64 lastAnnouncedMs = -1; // an announcement; -1: none yet
    qint64 datagrams = 0;
};

// Who this computer has heard from, and when: what the network check shows
// and how it tells a computer that drops our datagrams from one that is off.
class HeardLog
{
public:
    // Addresses kept; past this the one heard from longest ago goes.
    static constexpr int Limit = 4096;

    void note(const PeerDatagram &datagram, qint64 nowMs);
    // Heard at or after sinceMs, the latest first.
    QList<HeardComputer> heardSince(qint64 sinceMs) const;
    std::optional<HeardComputer> find(const QString &address) const;

private:
    void forgetOldestQuarter();

    QHash<QString, HeardComputer> m_byAddress;
};

} // namespace corvina
