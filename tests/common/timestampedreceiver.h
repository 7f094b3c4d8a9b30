#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

// A UDP socket that notes when the kernel received each datagram, so that
// the spacing of datagrams is measured where they arrived, however late
// the test's event loop gets to read them.
class TimestampedReceiver
{
public:
    struct Datagram
    {
        qint64 arrivedUs; // kernel receive time, microseconds
        QByteArray bytes;
    };

    TimestampedReceiver() = default;
    ~TimestampedReceiver();
    TimestampedReceiver(const TimestampedReceiver &) = delete;
    TimestampedReceiver &operator=(const TimestampedReceiver &) = delete;

    bool bind(const QHostAddress &address, quint16 port);
    // Waits (running the event loop) until count datagrams arrived or the
    // time is up; returns what arrived.
    QList<Datagram> receive(int count, int timeoutMs);

private:
    int m_fd = -1;
};
