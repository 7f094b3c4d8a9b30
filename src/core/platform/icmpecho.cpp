/*
 * Sends one ICMP echo at a time and turns whatever happens to it into a single finished() signal.
 * open() must have succeeded before send(), which records the target, sequence number and start
 * time and starts the wait timer. The outcome then comes from a reply or error read when the
 * socket becomes readable, from the timer, or from a failed send; all of them end in finish(),
 * where the pending flag lets only the first through. Late packets of earlier echoes are told
 * apart by their sequence number.
 */
#include "platform/icmpecho.h"

#include "common/logging.h"

#include <QRandomGenerator>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

namespace {

// The Internet checksum: big-endian 16-bit words are summed, carries folded back in, and the
// result inverted. The bytes 08 00 00 00 12 34 00 01 sum to 0x1A35 and give 0xE5CA. An odd last
// byte counts as the high half of a word.
quint16 checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += quint32(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// An ICMP error about one of our echoes: its status code.
int statusOfIcmpError(int type, int code)
{
    if (type == ICMP_DEST_UNREACH) {
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
            return IpStatus::DestinationNetUnreachable;
        case ICMP_PROT_UNREACH:
            return IpStatus::DestinationProtocolUnreachable;
        case ICMP_PORT_UNREACH:
            return IpStatus::DestinationPortUnreachable;
        case ICMP_SR_FAILED:
            return IpStatus::BadRoute;
        default:
            // Every other unreachable code, such as a filtered host or a needed fragmentation, is
            // reported as an unreachable host.
            return IpStatus::DestinationHostUnreachable;
        }
    }
    if (type == ICMP_TIME_EXCEEDED)
        return IpStatus::TtlExpiredTransit;
    if (type == ICMP_PARAMETERPROB)
        return IpStatus::ParameterProblem;
    if (type == ICMP_SOURCE_QUENCH)
        return IpStatus::SourceQuench;
    return IpStatus::GeneralFailure;
}

int statusOfSendError(int error)
{
    switch (error) {
    case ENETUNREACH:
        return IpStatus::DestinationNetUnreachable;
    case EHOSTUNREACH:
        return IpStatus::DestinationHostUnreachable;
    default:
        return IpStatus::GeneralFailure;
    }
}

} // namespace

IcmpEcho::IcmpEcho(QObject *parent) : EchoService(parent)
{
    m_wait.setSingleShot(true);
    // Runs when neither a reply nor an error ended the echo in time; finish() stops the timer in
    // those cases.
    connect(&m_wait, &QTimer::timeout, this, [this] {
        EchoReply reply;
        reply.status = IpStatus::RequestTimedOut;
        finish(reply);
    });
    // On a raw socket replies to other programs' echoes arrive as well; a random identifier tells
    // ours apart from them.
    m_identifier = quint16(QRandomGenerator::global()->generate());
}

IcmpEcho::~IcmpEcho()
{
    // The notifier goes before the descriptor is closed, so that it never watches a closed number,
    // which the system may hand out again.
    delete m_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
}

bool IcmpEcho::open()
{
    // Calling again is harmless: an open socket and its notifier are kept, and after a failure
    // both kinds are tried anew.
    if (m_socket >= 0)
        return true;
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_kind = Kind::Datagram;
    if (m_socket < 0) {
        m_socket = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        m_kind = Kind::Raw;
    }
    if (m_socket < 0) {
        m_kind = Kind::None;
        qCDebug(lcPlatform) << "no ICMP socket:" << strerror(errno);
        return false;
    }
    // IP_RECVTTL delivers a reply's TTL as a control message, which a datagram socket needs as it
    // shows no IP header. IP_RECVERR makes the kernel queue ICMP errors for readReplies() to
    // fetch.
    const int on = 1;
    ::setsockopt(m_socket, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    ::setsockopt(m_socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &IcmpEcho::readReplies);
    return true;
}

// Call it again only after finished(): target, sequence, clock and timer exist once, so a second
// echo would take them over and the first would get no report of its own.
void IcmpEcho::send(const QHostAddress &to, const QByteArray &data, int timeToLive, int waitMs)
{
    m_target = to;
    ++m_sequence;
    m_pending = true;
    // Eight header bytes, then the data: type, code (0), checksum in bytes 2 and 3, identifier,
    // sequence number. The checksum bytes must still be zero when the sum is taken, so they are
    // filled in last.
    QByteArray packet(8 + data.size(), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(packet.data());
    bytes[0] = ICMP_ECHO;
    bytes[4] = quint8(m_identifier >> 8);
    bytes[5] = quint8(m_identifier);
    bytes[6] = quint8(m_sequence >> 8);
    bytes[7] = quint8(m_sequence);
    std::memcpy(bytes + 8, data.constData(), size_t(data.size()));
    const quint16 sum = checksum(bytes, size_t(packet.size()));
    bytes[2] = quint8(sum >> 8);
    bytes[3] = quint8(sum);

    ::setsockopt(m_socket, IPPROTO_IP, IP_TTL, &timeToLive, sizeof timeToLive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(to.toIPv4Address());
    m_clock.start();
    // Clock and timer start before the packet leaves, so the measured time covers the sending, and
    // a failed send is still pending when its report reaches finish().
    m_wait.start(waitMs);
    if (::sendto(m_socket, packet.constData(), size_t(packet.size()), 0,
                 reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
        EchoReply reply;
        reply.status = statusOfSendError(errno);
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this, reply] { finish(reply); });
    }
}

void IcmpEcho::readReplies()
{
    // The limit keeps a flood of packets from holding up the event loop; the notifier fires again
    // while data is left.
    for (int round = 0; round < 64; ++round) {
        unsigned char buffer[1500];
        sockaddr_in from{};
        alignas(cmsghdr) char control[512];
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;

        // An error the kernel queued for one of our echoes. Errors of echoes
        // that queued behind an address resolution arrive together, and
        // possibly after their echo timed out: each counts only for the
        // echo it carries.
        ssize_t length = ::recvmsg(m_socket, &message, MSG_ERRQUEUE);
        // A queued error uses up this round, so waiting errors are handled before ordinary
        // packets.
        if (length >= 0) {
            if (!m_pending || !isCurrentEcho(buffer, size_t(length)))
                continue;
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                    continue;
                sock_extended_err error;
                // Copied out, since the control data need not be aligned for the structure.
                std::memcpy(&error, CMSG_DATA(c), sizeof error);
                if (!m_pending)
                    continue;
                EchoReply reply;
                // Only an error that came as ICMP has a meaningful type and code; for the others
                // the errno decides, as for a failed send.
                reply.status = error.ee_origin == SO_EE_ORIGIN_ICMP
                                   ? statusOfIcmpError(error.ee_type, error.ee_code)
                                   : statusOfSendError(int(error.ee_errno));
                finish(reply);
            }
            continue;
        }
        // recvmsg overwrites these lengths with what it used, so they are set back to the full
        // sizes before the second call.
        message.msg_namelen = sizeof from;
        message.msg_controllen = sizeof control;
        length = ::recvmsg(m_socket, &message, 0);
        if (length < 0)
            return;
        if (!m_pending)
            continue;
        // A reply counts only from the computer asked; an error may come
        // from a router on the way.
        const bool fromTarget = QHostAddress(ntohl(from.sin_addr.s_addr)) == m_target;
        const unsigned char *icmp = buffer;
        int ttl = -1;
        if (m_kind == Kind::Raw) {
            // A raw socket hands over the IP header too. The low half of its first byte counts
            // 32-bit words: 5 means 20 bytes. Byte 8 is the TTL. From here on length covers the
            // ICMP part alone.
            const int headerLength = (buffer[0] & 0x0F) * 4;
            if (length < headerLength + 8)
                continue;
            ttl = buffer[8];
            icmp = buffer + headerLength;
            length -= headerLength;
        }
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
        }
        if (length < 8)
            continue;
        const quint16 identifier = quint16(icmp[4] << 8 | icmp[5]);
        const quint16 sequence = quint16(icmp[6] << 8 | icmp[7]);
        // The kernel matches the identifier of a datagram socket itself.
        const bool ours =
            sequence == m_sequence && (m_kind == Kind::Datagram || identifier == m_identifier);
        if (icmp[0] == ICMP_ECHOREPLY && ours && fromTarget) {
            EchoReply reply;
            reply.replied = true;
            reply.from = m_target;
            reply.timeMs = quint32(m_clock.elapsed());
            // The data without the ICMP header: for 32 data bytes a raw socket reads 60, less 20
            // for the IP header and 8 here.
            reply.dataSize = quint16(length - 8);
            // The TTL is still -1 when neither a header nor a control message told it, and is then
            // reported as 0.
            reply.ttl = quint8(qMax(ttl, 0));
            finish(reply);
        } else if (m_kind == Kind::Raw && icmp[0] != ICMP_ECHOREPLY && icmp[0] != ICMP_ECHO &&
                   length >= 8 + 20 + 8) {
            // An error about an echo: the original header and ICMP header follow.
            const unsigned char *original = icmp + 8;
            const unsigned char *echo = original + (original[0] & 0x0F) * 4;
            // The quoted IP header can be longer than the 20 bytes counted above, so the end is
            // checked again before the echo's bytes are read.
            if (echo + 8 <= icmp + length && echo[0] == ICMP_ECHO &&
                quint16(echo[4] << 8 | echo[5]) == m_identifier &&
                quint16(echo[6] << 8 | echo[7]) == m_sequence) {
                EchoReply reply;
                reply.status = statusOfIcmpError(icmp[0], icmp[1]);
                finish(reply);
            }
        }
    }
}

// The payload of a queued error is the echo it concerns, from its ICMP
// header on (a raw socket may hand its IP header first).
bool IcmpEcho::isCurrentEcho(const unsigned char *payload, size_t length) const
{
    // The upper half of the first byte tells the two forms apart: an IPv4 header starts with 0x4
    // there (0x45 usually), an echo request with type 8, so 0x0.
    if (m_kind == Kind::Raw && length >= 20 && (payload[0] >> 4) == 4) {
        const size_t header = size_t(payload[0] & 0x0F) * 4;
        if (header > length)
            return false;
        payload += header;
        length -= header;
    }
    if (length < 8 || payload[0] != ICMP_ECHO)
        return false;
    const quint16 identifier = quint16(payload[4] << 8 | payload[5]);
    const quint16 sequence = quint16(payload[6] << 8 | payload[7]);
    return sequence == m_sequence && (m_kind == Kind::Datagram || identifier == m_identifier);
}

void IcmpEcho::finish(const EchoReply &reply)
{
    if (!m_pending)
        return;
    // Cleared, and the timer stopped, before the signal: a slot may call send() at once, and doing
    // either afterwards would cancel the new echo.
    m_pending = false;
    m_wait.stop();
    Q_EMIT finished(reply);
}

} // namespace corvina
