#include "platform/udpprobe.h"

#include "common/ipv4socketaddress.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

namespace {

// ICMP "destination unreachable" codes a firewall answers with:
// communication administratively prohibited, for the network or the host.
bool isProhibition(const sock_extended_err &err)
{
    return err.ee_origin == SO_EE_ORIGIN_ICMP && err.ee_type == 3 &&
           (err.ee_code == 9 || err.ee_code == 10 || err.ee_code == 13);
}

UdpProbe::Failure failureOf(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return UdpProbe::Failure::Refused;
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
        return UdpProbe::Failure::Unreachable;
    default:
        return UdpProbe::Failure::Other;
    }
}

} // namespace

UdpProbe::UdpProbe(QObject *parent) : QObject(parent) {}

UdpProbe::~UdpProbe()
{
    close();
}

UdpProbe::Failure UdpProbe::fail(int error)
{
    m_errorText = QString::fromLocal8Bit(strerror(error));
    close();
    return error == ENETUNREACH ? Failure::NoRoute : Failure::Other;
}

UdpProbe::Failure UdpProbe::send(const QHostAddress &local, const QHostAddress &target,
                                 quint16 port, const QByteArray &bytes)
{
    close();
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return fail(errno);
    // Every error report, not only the "hard" ones: a computer that cannot
    // be reached is a "soft" error to the system.
    const int on = 1;
    ::setsockopt(m_socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    const sockaddr_in from = ipv4SocketAddress(local, 0);
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0)
        return fail(errno);
    const sockaddr_in to = ipv4SocketAddress(target, port);
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return fail(errno);
    if (::send(m_socket, bytes.constData(), size_t(bytes.size()), 0) < 0)
        return fail(errno);
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdpProbe::readErrors);
    return Failure::None;
}

void UdpProbe::readErrors()
{
    int reported = 0;
    bool prohibited = false;
    for (int i = 0; i < 16 && m_socket >= 0; ++i) {
        char control[512];
        char data[64];
        iovec iov{data, sizeof data};
        msghdr message{};
        message.msg_iov = &iov;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(m_socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR &&
                c->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err))) {
                sock_extended_err err;
                std::memcpy(&err, CMSG_DATA(c), sizeof err);
                if (!reported) {
                    reported = int(err.ee_errno);
                    prohibited = isProhibition(err);
                }
            }
        }
    }
    // Datagrams sent to this port are no business of the probe.
    char discard[64];
    while (m_socket >= 0 && ::recv(m_socket, discard, sizeof discard, MSG_DONTWAIT) >= 0) {
    }
    if (!reported)
        return;
    m_errorText = QString::fromLocal8Bit(strerror(reported));
    close();
    Q_EMIT failed(prohibited ? Failure::Prohibited : failureOf(reported));
}

void UdpProbe::close()
{
    if (m_notifier) {
        // Possibly from inside its own signal: it goes once that returns.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

} // namespace corvina
