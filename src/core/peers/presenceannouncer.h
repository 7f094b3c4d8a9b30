#pragma once

#include <QObject>
#include <QTimer>

namespace corvina {

class PeerEndpoint;

// Announces this computer to the network every 30 s. Stops for good once
// the send socket is closed.
class PresenceAnnouncer : public QObject
{
    Q_OBJECT
public:
    static constexpr int AliveInterval = 30000;

    PresenceAnnouncer(const PeerEndpoint &endpoint, QString workgroup, QString computer,
                      QObject *parent = nullptr);

    void announce();
    bool isRunning() const { return m_announceTimer.isActive(); }

private:
    const PeerEndpoint &m_endpoint;
    QString m_workgroup;
    QString m_computer;
    QTimer m_announceTimer;
};

} // namespace corvina
