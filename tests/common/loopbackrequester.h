#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// The receiving end of a transfer on loopback, driven by the test's event
// loop: connects from a chosen address, keeps every byte it receives, and
// can stop reading to make the sender wait.
class LoopbackRequester : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackRequester(QObject *parent = nullptr);

    void connectTo(quint16 port, const QHostAddress &from = QHostAddress(QHostAddress::LocalHost));
    // Tries again while nobody listens on the port yet; false when nobody did
    // within the patience.
    bool connectWhenListening(quint16 port, int patienceMs);

    // Takes nothing more from the kernel until resumeReading(), so that its
    // buffers fill and the sender has to wait.
    void pauseReading();
    // Takes at most bytes every intervalMs, until resumeReading().
    void readSlowly(qint64 bytes, int intervalMs);
    void resumeReading();
    // Sends bytes to the sender (which never expects any), once connected.
    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    // Drops the connection; with unread data the peer sees a reset.
    void abort();

    const QByteArray &received() const { return m_received; }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The sender closed the connection and everything was read.
    bool isClosed() const { return m_closed; }
    bool wasRefused() const { return m_socket.error() == QAbstractSocket::ConnectionRefusedError; }
    bool hasEnded() const { return m_closed || wasRefused(); }

private:
    void takeAvailable();

    QTcpSocket m_socket;
    QTimer m_slowReads;
    QByteArray m_received;
    bool m_holding = false;
    bool m_closed = false;
};

// Whether something accepts connections on 127.0.0.1:port right now. Only
// for ports that are expected to be free: a listener of this process would
// find the probe in its queue.
bool isListening(quint16 port);

// A TCP port nobody uses at the moment of asking, below the ephemeral range
// (so no connection can take it meanwhile) and spread by the process id, so
// that tests running at the same time ask for different ones.
quint16 freePort();
