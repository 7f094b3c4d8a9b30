#pragma once

#include "common/appenvironment.h"
#include "messaging/peerdatagram.h"
#include "peers/heardlog.h"
#include "platform/furtheraddresses.h"
#include "platform/udpprobe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace corvina {

class PeerEndpoint;

// The outcome of one check: how it went, what it found, what to do.
struct CheckResult
{
    enum class Verdict { Good, Warning, Bad };
    Verdict verdict = Verdict::Bad;
    QString finding;
    QString advice; // empty when nothing needs doing
};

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
    // its own: probeFinished follows (at once for an address refused here).
    // A new probe ends the one under way.
    void probe(const QString &address);
    bool isProbing() const { return m_probeWait.isActive(); }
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
    void probeFinished(const QString &address, const corvina::CheckResult &result);

private:
    void finishProbe(const CheckResult &result);
    // localIp is a loopback address or no longer this computer's.
    std::optional<CheckResult> localAddressProblem() const;
    void probeFailed(UdpProbe::Failure failure);
    void probeTimedOut();
    // Where the address lies, for the user; ownNetwork: on one of this
    // computer's networks.
    QString whereIs(const QList<LocalNetwork> &networks, const QHostAddress &address,
                    bool *ownNetwork) const;
    void answerArrived();
    bool announcesRecently(const QString &address) const;

    Setup m_setup;
    QElapsedTimer m_clock;
    HeardLog m_heard;
    QTimer m_ownWait;
    QTimer m_probeWait;
    UdpProbe m_udpProbe;
    QString m_probeAddress;
    QString m_probeWhere;
    bool m_probeOnOwnNetwork = false;
};

} // namespace corvina
