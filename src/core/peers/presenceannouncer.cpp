#include "peers/presenceannouncer.h"

#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"

namespace corvina {

PresenceAnnouncer::PresenceAnnouncer(const PeerEndpoint &endpoint, QString workgroup,
                                     QString computer, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_workgroup(std::move(workgroup)),
      m_computer(std::move(computer))
{
    Timer_alive.setObjectName(QStringLiteral("Timer_alive"));
    Timer_alive.setSingleShot(true);
    Timer_alive.setInterval(AliveInterval);
    connect(&Timer_alive, &QTimer::timeout, this, &PresenceAnnouncer::Timer_aliveTimer);
}

void PresenceAnnouncer::Timer_aliveTimer()
{
    Timer_alive.stop();
    if (!m_endpoint.isSendOpen())
        return;
    m_endpoint.BroadcastMessage(QLatin1StringView(Code::Presence), m_workgroup + u';' + m_computer);
    Timer_alive.start();
}

} // namespace corvina
