#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace corvina {

// IP status codes of an echo without reply.
namespace IpStatus {
inline constexpr int Success = 0;
inline constexpr int DestinationNetUnreachable = 11002;
inline constexpr int DestinationHostUnreachable = 11003;
inline constexpr int DestinationProtocolUnreachable = 11004;
inline constexpr int DestinationPortUnreachable = 11005;
inline constexpr int RequestTimedOut = 11010;
inline constexpr int BadRoute = 11012;
inline constexpr int TtlExpiredTransit = 11013;
inline constexpr int ParameterProblem = 11015;
inline constexpr int SourceQuench = 11016;
inline constexpr int GeneralFailure = 11050;
} // namespace IpStatus

// What became of one echo request.
struct EchoReply
{
    bool replied = false;
    QHostAddress from;
    quint32 timeMs = 0;
    quint16 dataSize = 0;
    quint8 ttl = 0;
    int status = IpStatus::Success; // the reason when nothing replied
};

// Sends ICMP echo requests one at a time and reports each one's fate.
class EchoService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False when no echo can be sent from here at all.
    virtual bool open() = 0;
    // One echo; finished() follows exactly once, at the latest after the wait.
    virtual void send(const QHostAddress &to, const QByteArray &data, int timeToLive,
                      int waitMs) = 0;

Q_SIGNALS:
    void finished(const corvina::EchoReply &reply);
};

// The system's ICMP: a datagram ICMP socket where the system lets this user
// open one (net.ipv4.ping_group_range), else a raw socket where the process
// may open one. Replies from another address or to another request are not
// taken.
class IcmpEcho : public EchoService
{
    Q_OBJECT
public:
    enum class Kind { None, Datagram, Raw };

    explicit IcmpEcho(QObject *parent = nullptr);
    ~IcmpEcho() override;

    bool open() override;
    void send(const QHostAddress &to, const QByteArray &data, int timeToLive, int waitMs) override;
    Kind kind() const { return m_kind; }

private:
    void readReplies();
    bool isCurrentEcho(const unsigned char *payload, size_t length) const;
    void finish(const EchoReply &reply);

    int m_socket = -1;
    Kind m_kind = Kind::None;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_wait;
    QElapsedTimer m_clock;
    QHostAddress m_target;
    quint16 m_identifier = 0;
    quint16 m_sequence = 0;
    bool m_pending = false;
};

} // namespace corvina
