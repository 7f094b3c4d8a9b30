#pragma once

#include "messaging/peerdatagram.h"
#include "messaging/peermessage.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <functional>

class QSocketNotifier;
struct msghdr;
struct sockaddr_in;

namespace corvina {

struct EndpointConfig
{
    // Address of this computer: the send socket binds here, so broadcasts
    // leave by its interface.
    QHostAddress localAddress;
    // On Linux only a wildcard-bound socket receives broadcasts.
    QHostAddress receiveAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 port = MessagePort;
    // Where a broadcast goes; tests name single loopback addresses here.
    QList<QHostAddress> broadcastTargets = {QHostAddress(QHostAddress::Broadcast)};
};

// Whether an error of the receive call leaves the socket unusable for good
// (as opposed to a passing shortage or an ICMP error from a peer).
bool receiveErrorIsFatal(int error);

// The two UDP sockets of the program. Sends are safe from any thread. A
// reader thread of its own drains ReceiveSocket as soon as datagrams are
// there, so a burst of answers waits in memory rather than overflowing the
// kernel's buffer while the event loop is busy; datagrams reach the thread
// that opened the endpoint one per event, in the order they came.
class PeerEndpoint : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryAfterErrorMs = 20;
    // Asked of the kernel for ReceiveSocket, which doubles it for its
    // bookkeeping: about 8 MiB, room for some 1,000 full datagrams (500
    // computers answering in the same second with two each) while the
    // reader thread is not scheduled. The system may cap it
    // (net.core.rmem_max) unless the program may force it.
    static constexpr int ReceiveBufferRequest = 4 * 1024 * 1024;
    // Datagrams waiting for the event loop; past either bound they are
    // dropped, so a flood holds at most this much memory.
    static constexpr std::size_t MaxWaitingDatagrams = 16384;
    static constexpr qsizetype MaxWaitingBytes = 24 * 1024 * 1024;
    // Datagrams the reader takes from the kernel with one system call.
    static constexpr int ReceiveBatch = 64;

    explicit PeerEndpoint(QObject *parent = nullptr);
    ~PeerEndpoint() override;

    // ReceiveSocket, then SendSocket. On failure both stay closed.
    bool open(const EndpointConfig &config);
    void closeSendSocket();
    // The computer's address changed: SendSocket is bound anew there (the
    // old one stays when the new one cannot be had). ReceiveSocket, bound
    // to every address, stays.
    bool rebindSendSocket(const QHostAddress &localAddress);
    void closeReceiveSocket();

    bool isReceiveOpen() const;
    // Datagrams the kernel dropped for want of room in ReceiveSocket's
    // buffer (SO_RXQ_OVFL), and those dropped waiting for the event loop.
    quint32 droppedByKernel() const { return m_kernelDrops.load(); }
    quint64 droppedWaiting() const { return m_waitingDrops.load(); }
    // Datagrams read and waiting for the event loop now.
    std::size_t waitingDatagrams() const;
    bool isSendOpen() const;
    // The receive buffer the kernel gave ReceiveSocket (as it reports it,
    // bookkeeping included), or 0 when it is closed.
    int receiveBufferBytes() const;
    quint16 peerPort() const { return m_config.port; }

    // Sees every datagram this endpoint is asked to send, open or not (for
    // tests and fuzzing: where answers go). Set before sending starts.
    using SendObserver = std::function<void(const QHostAddress &to, const QByteArray &bytes)>;
    void setSendObserver(SendObserver observer) { m_observer = std::move(observer); }

    // Further places every broadcast also goes to, in the same form: single
    // computers and networks' broadcast addresses beyond this one.
    void setFurtherTargets(const QList<QHostAddress> &targets);
    QList<QHostAddress> furtherTargets() const;

    void broadcastMessage(const QString &code, const QString &data) const;
    void sendMessageTo(const QString &code, const QString &address, const QString &data) const;
    // One of the typed messages (wiremessages.h).
    template <typename Message>
    void send(const Message &message, const QString &address) const
    {
        sendMessageTo(QLatin1StringView(Message::WireCode), address, message.compose());
    }
    template <typename Message>
    void broadcast(const Message &message) const
    {
        broadcastMessage(QLatin1StringView(Message::WireCode), message.compose());
    }
    // A datagram already in its wire form (code page 949, at most
    // MaxMessageBytes, no NUL), as the answers build theirs.
    void sendDatagramTo(const QByteArray &datagram, const QString &address) const;

Q_SIGNALS:
    // Emitted once per datagram, from the event loop of the endpoint's
    // thread. Handlers return at once: nothing in the program waits inside
    // a handler.
    void datagramReceived(const corvina::PeerDatagram &datagram);
    // The receive socket failed and is closed for the rest of the run.
    void receiveFailed();

private:
    struct RawDatagram
    {
        QByteArray bytes;
        quint32 sender = 0; // IPv4, host order
    };
    void receiveLoop(); // the reader thread
    bool keep(const msghdr &message, qsizetype length, const char *bytes, const sockaddr_in &from);
    void deliverNext(); // the endpoint's own thread
    enum class Route { Unicast, Broadcast };
    void sendBytes(const QByteArray &bytes, const QHostAddress &to, Route route) const;

    EndpointConfig m_config;
    int m_receiveSocket = -1;
    int m_sendSocket = -1;
    std::thread m_reader;
    int m_stopPipe[2] = {-1, -1}; // the reader ends when this becomes readable
    mutable std::mutex m_waitingLock;
    std::deque<RawDatagram> m_waiting; // under m_waitingLock
    qsizetype m_waitingBytes = 0;      // under m_waitingLock
    bool m_deliveryPosted = false;     // under m_waitingLock
    std::atomic<quint32> m_kernelDrops{0};
    std::atomic<quint64> m_waitingDrops{0};
    // A send and the close of SendSocket never overlap.
    mutable QReadWriteLock m_sendLock;
    SendObserver m_observer;
    QList<QHostAddress> m_furtherTargets; // under m_sendLock
};

} // namespace corvina
