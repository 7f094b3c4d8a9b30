#include "peers/presenceannouncer.h"

#include "messaging/wiremessages.h"

#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"

namespace corvina {

PresenceAnnouncer::PresenceAnnouncer(const PeerEndpoint &endpoint, QString workgroup,
                                     QString computer, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_workgroup(std::move(workgroup)),
      m_computer(std::move(computer))
{
    m_announceTimer.setObjectName(QStringLiteral("announceTimer"));
    m_announceTimer.setSingleShot(true);
    m_announceTimer.setInterval(AliveInterval);
    connect(&m_announceTimer, &QTimer::timeout, this, &PresenceAnnouncer::announce);
}

void PresenceAnnouncer::announce()
{
    m_announceTimer.stop();
    if (!m_endpoint.isSendOpen())
        return;
    Q_EMIT cycle();
    if (!m_quiet) {
        m_endpoint.broadcast(PresenceMessage{m_workgroup, m_computer});
        Q_EMIT announced();
    }
    m_announceTimer.start();
}

} // namespace corvina
