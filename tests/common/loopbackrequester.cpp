#include "loopbackrequester.h"
#include "testports.h"

#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTest>

LoopbackRequester::LoopbackRequester(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &LoopbackRequester::takeAvailable);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        m_received += m_socket.readAll();
        m_closed = true;
    });
}

void LoopbackRequester::connectTo(quint16 port, const QHostAddress &from)
{
    abort();
    m_closed = false;
    m_socket.bind(from, 0);
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

bool LoopbackRequester::connectWhenListening(quint16 port, int patienceMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < patienceMs) {
        connectTo(port);
        if (QTest::qWaitFor([this] { return isConnected() || wasRefused(); }, patienceMs) &&
            isConnected())
            return true;
        QTest::qWait(20);
    }
    return false;
}

void LoopbackRequester::pauseReading()
{
    m_holding = true;
    m_slowReads.stop();
    m_socket.setReadBufferSize(1);
}

void LoopbackRequester::readSlowly(qint64 bytes, int intervalMs)
{
    m_holding = true;
    m_socket.setReadBufferSize(bytes);
    m_slowReads.disconnect();
    connect(&m_slowReads, &QTimer::timeout, this, [this, bytes] {
        if (m_socket.isOpen())
            m_received += m_socket.read(bytes);
    });
    m_slowReads.start(intervalMs);
}

void LoopbackRequester::resumeReading()
{
    m_holding = false;
    m_slowReads.stop();
    m_socket.setReadBufferSize(0);
    takeAvailable();
}

void LoopbackRequester::abort()
{
    // Our own leaving is no close by the sender.
    const QSignalBlocker quiet(m_socket);
    m_socket.abort();
}

void LoopbackRequester::takeAvailable()
{
    if (!m_holding)
        m_received += m_socket.readAll();
}

bool isListening(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    const bool connected = probe.waitForConnected(3000);
    probe.abort();
    return connected;
}

quint16 freePort()
{
    static int next = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int candidate = TestPortFirst + (int(::getpid()) * 97 + 7 * next++) % TestPortCount;
        QTcpServer server;
        if (server.listen(QHostAddress::AnyIPv4, quint16(candidate)))
            return quint16(candidate);
    }
    qFatal("no free TCP port for the test");
}
