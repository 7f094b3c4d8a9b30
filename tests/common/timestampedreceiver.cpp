/*
 * Receives UDP datagrams on a plain non-blocking socket, because the arrival time comes as a
 * control message that recvmsg delivers beside the data. bind must succeed before receive is
 * called; the destructor closes the socket, also after a bind that failed halfway.
 */
#include "timestampedreceiver.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

TimestampedReceiver::~TimestampedReceiver()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TimestampedReceiver::bind(const QHostAddress &address, quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    const int on = 1;
    // Asked for before binding, so that even the first datagram carries a time.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) != 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address.toIPv4Address());
    return ::bind(m_fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
}

QList<TimestampedReceiver::Datagram> TimestampedReceiver::receive(int count, int timeoutMs)
{
    QList<Datagram> got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        QTest::qWait(20);
        // Empties the socket on each round, so the result can hold more than count datagrams.
        for (;;) {
            char buffer[65536];
            iovec io{buffer, sizeof buffer};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t length = ::recvmsg(m_fd, &message, 0);
            // Nothing left to read ends up here, as does any error. An empty datagram has length 0
            // and is kept.
            if (length < 0)
                break;
            // Stays -1 when no timestamp came with the datagram.
            qint64 arrived = -1;
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMP) {
                    timeval tv;
                    std::memcpy(&tv, CMSG_DATA(c), sizeof tv);
                    // 2 s and 5 us become 2000005.
                    arrived = qint64(tv.tv_sec) * 1000000 + tv.tv_usec;
                }
            }
            got.append({arrived, QByteArray(buffer, length)});
        }
    }
    return got;
}
