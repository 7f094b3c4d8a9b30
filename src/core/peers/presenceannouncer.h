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
    // Quiet: the cycle goes on, and nothing is sent (a network this
    // computer does not share on).
    void setQuiet(bool quiet) { m_quiet = quiet; }

Q_SIGNALS:
    // Every cycle, sent or not.
    void cycle();
    // The announcement went out (not quiet).
    void announced();

private:
    const PeerEndpoint &m_endpoint;
    QString m_workgroup;
    QString m_computer;
    QTimer m_announceTimer;
    bool m_quiet = false;
};

} // namespace corvina
