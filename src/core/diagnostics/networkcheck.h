#pragma once

#include "common/appenvironment.h"
#include "diagnostics/checkresult.h"
#include "messaging/peerdatagram.h"
#include "peers/heardlog.h"
#include "platform/furtheraddresses.h"
#include "platform/udpprobe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>

#include <functional>

namespace corvina {

class PeerEndpoint;

// "정상", "주의" or "문제".
QString verdictText(CheckResult::Verdict verdict);

// One further address as this computer uses it.
struct FurtherAddressUse
{
    QString text;   // "10.2.0.0/16"
    QString target; // where datagrams go: "10.2.255.255"
    QString unused; // why nothing goes there, or empty
};

// What this computer is on the network.
struct NetworkSummary
{
    QString localIp;
    QString interfaceName; // empty when no interface has localIp
    QString network;       // "10.77.0.0/24"
    QString broadcast;
    QList<FurtherAddressUse> further;
};

// Why a computer does not show up: checks of this computer's receiving, of
// one computer the user names, of the file servers' ports, and who was
// heard. Nothing goes anywhere but to this computer's own broadcast targets
// and further addresses, and to the one address the user names.
class NetworkCheck : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        const PeerEndpoint *endpoint = nullptr;
        const AppEnvironment *env = nullptr;
        std::function<void()> announce;                     // this computer's announcement now
        std::function<QList<FurtherAddress>()> furtherList; // the further addresses
        // Whether this computer shares on its present network (it announces
        // itself only there).
        std::function<bool()> sharesHere;
    };

    static constexpr int OwnAnnouncementWaitMs = 2000;
    // A computer announces itself every 30 s: two announcements missed
    // means it is no longer heard.
    static constexpr int RecentAnnouncementMs = 65000;
    static constexpr int RecentlyHeardMs = 5 * 60 * 1000;

    explicit NetworkCheck(Setup setup, QObject *parent = nullptr);

    NetworkSummary summary() const;
    // Sends this computer's announcement and waits for it to come back:
    // receivingChecked follows.
    void checkReceiving();
    // Asks the computer at the address for its share list from a socket of
    // its own: probeFinished follows with the probe's id (from the event
    // loop, also for an address refused here). Probes run side by side,
    // each with its own socket and wait.
    quint64 probe(const QString &address);
    // Ends a probe under way without a result.
    void cancelProbe(quint64 id);
    bool isProbing() const { return !m_probes.empty(); }
    CheckResult checkFileServerPorts() const;
    // Whether the receive buffer the system gave holds a burst of answers
    // (hundreds of computers answering one search at once).
    CheckResult checkReceiveBuffer() const;
    // Heard in the last five minutes, the latest first.
    QList<HeardComputer> recentlyHeard() const;
    // Milliseconds since the check began keeping time (HeardComputer's clock).
    qint64 now() const { return m_clock.elapsed(); }

    // Every datagram the program receives.
    void datagramSeen(const PeerDatagram &datagram);

Q_SIGNALS:
    void receivingChecked(const corvina::CheckResult &result);
    void probeFinished(quint64 id, const QString &address, const corvina::CheckResult &result);

private:
    struct Probe
    {
        QString address;
        QString where;
        bool onOwnNetwork = false;
        std::unique_ptr<UdpProbe> udp;
        std::unique_ptr<QTimer> wait;
    };
    void finishProbe(quint64 id, const CheckResult &result);
    // A result known before anything was sent, told from the event loop.
    void finishSoon(quint64 id, const QString &address, const CheckResult &result);
    // localIp is a loopback address or no longer this computer's.
    std::optional<CheckResult> localAddressProblem() const;
    void probeFailed(quint64 id, UdpProbe::Failure failure);
    void probeTimedOut(quint64 id);
    // Where the address lies, for the user; ownNetwork: on one of this
    // computer's networks.
    QString whereIs(const QList<LocalNetwork> &networks, const QHostAddress &address,
                    bool *ownNetwork) const;
    void answerArrived(quint64 id);
    bool announcesRecently(const QString &address) const;

    Setup m_setup;
    QElapsedTimer m_clock;
    HeardLog m_heard;
    QTimer m_ownWait;
    std::map<quint64, Probe> m_probes;
    quint64 m_lastProbeId = 0;
};

} // namespace corvina
