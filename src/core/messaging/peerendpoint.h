#pragma once

#include "messaging/peerdatagram.h"
#include "messaging/peermessage.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QTimer>

#include <functional>

class QSocketNotifier;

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

// The two UDP sockets of the program. Sends are safe from any thread; the
// receive side lives on the thread that opened it.
class PeerEndpoint : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryAfterErrorMs = 20;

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
    bool isSendOpen() const;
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

Q_SIGNALS:
    // Emitted once per datagram, from the event loop (never from inside the
    // socket notification), so handlers may run nested event loops.
    void datagramReceived(const corvina::PeerDatagram &datagram);
    // The receive socket failed and is closed for the rest of the run.
    void receiveFailed();

private:
    void readPendingDatagrams();
    void sendBytes(const QByteArray &bytes, const QHostAddress &to) const;

    EndpointConfig m_config;
    int m_receiveSocket = -1;
    int m_sendSocket = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry; // receiving again after a passing error
    // A send and the close of SendSocket never overlap.
    mutable QReadWriteLock m_sendLock;
    SendObserver m_observer;
    QList<QHostAddress> m_furtherTargets; // under m_sendLock
};

} // namespace corvina
