#include "messaging/peerendpoint.h"

#include "common/ipv4socketaddress.h"
#include "common/logging.h"
#include "messaging/cp949codec.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

namespace {

int openUdpSocket(const QHostAddress &address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in sa = ipv4SocketAddress(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

constexpr int ReceiveBufferBytes = MaxMessageBytes + 1;

// A bigger receive buffer where the system allows one: forced when the
// program may (as root in a test network), else as far as the system's cap.
void enlargeReceiveBuffer(int fd)
{
    const int size = PeerEndpoint::ReceiveBufferRequest;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on); // the drop counter
}

} // namespace

bool receiveErrorIsFatal(int error)
{
    switch (error) {
    case EBADF:
    case ENOTSOCK:
    case EINVAL:
    case EFAULT:
    case ENOTCONN:
        return true;
    default:
        return false;
    }
}

PeerEndpoint::PeerEndpoint(QObject *parent) : QObject(parent) {}

PeerEndpoint::~PeerEndpoint()
{
    closeSendSocket();
    closeReceiveSocket();
}

bool PeerEndpoint::open(const EndpointConfig &config)
{
    m_config = config;
    if (config.localAddress.protocol() != QAbstractSocket::IPv4Protocol ||
        config.receiveAddress.protocol() != QAbstractSocket::IPv4Protocol)
        return false;

    m_receiveSocket = openUdpSocket(config.receiveAddress, config.port);
    if (m_receiveSocket < 0) {
        qCDebug(lcMessaging) << "receive socket:" << strerror(errno);
        return false;
    }
    enlargeReceiveBuffer(m_receiveSocket);
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        ::close(m_receiveSocket);
        m_receiveSocket = -1;
        return false;
    }
    m_reader = std::thread([this] { receiveLoop(); });

    const int sendSocket = openUdpSocket(config.localAddress, 0);
    if (sendSocket < 0) {
        qCDebug(lcMessaging) << "send socket:" << strerror(errno);
        closeReceiveSocket();
        return false;
    }
    const int on = 1;
    ::setsockopt(sendSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on); // failure ignored
    QWriteLocker lock(&m_sendLock);
    m_sendSocket = sendSocket;
    return true;
}

bool PeerEndpoint::rebindSendSocket(const QHostAddress &localAddress)
{
    if (localAddress.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const int sendSocket = openUdpSocket(localAddress, 0);
    if (sendSocket < 0) {
        qCDebug(lcMessaging) << "send socket at" << localAddress << ":" << strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(sendSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on); // failure ignored
    QWriteLocker lock(&m_sendLock);
    if (m_sendSocket >= 0)
        ::close(m_sendSocket);
    m_sendSocket = sendSocket;
    m_config.localAddress = localAddress;
    return true;
}

void PeerEndpoint::closeSendSocket()
{
    QWriteLocker lock(&m_sendLock);
    if (m_sendSocket >= 0)
        ::close(m_sendSocket);
    m_sendSocket = -1;
}

void PeerEndpoint::closeReceiveSocket()
{
    if (m_reader.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopPipe[1], &stop, 1);
        m_reader.join();
    }
    for (int &fd : m_stopPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (m_receiveSocket >= 0)
        ::close(m_receiveSocket);
    m_receiveSocket = -1;
    std::lock_guard lock(m_waitingLock);
    m_waiting.clear();
    m_waitingBytes = 0;
}

bool PeerEndpoint::isReceiveOpen() const
{
    return m_receiveSocket >= 0;
}

bool PeerEndpoint::isSendOpen() const
{
    QReadLocker lock(&m_sendLock);
    return m_sendSocket >= 0;
}

void PeerEndpoint::setFurtherTargets(const QList<QHostAddress> &targets)
{
    QWriteLocker lock(&m_sendLock);
    m_furtherTargets = targets;
}

QList<QHostAddress> PeerEndpoint::furtherTargets() const
{
    QReadLocker lock(&m_sendLock);
    return m_furtherTargets;
}

void PeerEndpoint::broadcastMessage(const QString &code, const QString &data) const
{
    const QByteArray bytes = wireBytes(composeBroadcast(code, data));
    for (const QHostAddress &target : m_config.broadcastTargets)
        sendBytes(bytes, target);
    for (const QHostAddress &target : furtherTargets())
        sendBytes(bytes, target);
}

void PeerEndpoint::sendMessageTo(const QString &code, const QString &address,
                                 const QString &data) const
{
    sendDatagramTo(wireBytes(composeMessage(code, data)), address);
}

void PeerEndpoint::sendDatagramTo(const QByteArray &datagram, const QString &address) const
{
    QHostAddress to;
    if (!to.setAddress(address) || to.protocol() != QAbstractSocket::IPv4Protocol)
        return; // not a dotted IPv4 address: nothing to send to
    sendBytes(datagram, to);
}

void PeerEndpoint::sendBytes(const QByteArray &bytes, const QHostAddress &to) const
{
    if (m_observer)
        m_observer(to, bytes);
    QReadLocker lock(&m_sendLock);
    if (m_sendSocket < 0)
        return;
    const sockaddr_in sa = ipv4SocketAddress(to, m_config.port);
    const ssize_t sent = ::sendto(m_sendSocket, bytes.constData(), size_t(bytes.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    if (sent < 0)
        qCDebug(lcMessaging) << "send to" << to << "failed:" << strerror(errno);
}

// The reader thread: sleeps until datagrams are there or it is told to end,
// then takes every one that is ready.
void PeerEndpoint::receiveLoop()
{
    pollfd watched[2] = {{m_receiveSocket, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents)
            return; // closeReceiveSocket()
        for (;;) {
            char buffer[ReceiveBufferBytes];
            sockaddr_in from{};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(quint32))];
            iovec io{buffer, sizeof buffer};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            // MSG_TRUNC reports the real length, so an oversized datagram is
            // recognised and dropped instead of read in part.
            const ssize_t length = ::recvmsg(m_receiveSocket, &message, MSG_DONTWAIT | MSG_TRUNC);
            if (length < 0) {
                const int error = errno;
                if (error == EAGAIN || error == EWOULDBLOCK)
                    break;
                qCDebug(lcMessaging) << "receive failed:" << strerror(error);
                if (receiveErrorIsFatal(error)) {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            closeReceiveSocket();
                            Q_EMIT receiveFailed();
                        },
                        Qt::QueuedConnection);
                    return;
                }
                // A passing shortage (no buffers, no memory) or an error a
                // peer's ICMP left: try again shortly, without spinning.
                ::usleep(RetryAfterErrorMs * 1000);
                break;
            }
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                    quint32 drops = 0;
                    std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
                    m_kernelDrops.store(drops);
                }
            }
            if (length > MaxMessageBytes || from.sin_family != AF_INET) {
                qCDebug(lcMessaging) << "dropped a datagram of" << length << "bytes";
                continue;
            }
            bool post = false;
            {
                std::lock_guard lock(m_waitingLock);
                if (m_waiting.size() >= MaxWaitingDatagrams ||
                    m_waitingBytes + length > MaxWaitingBytes) {
                    ++m_waitingDrops;
                    continue;
                }
                m_waiting.push_back({QByteArray(buffer, length), ntohl(from.sin_addr.s_addr)});
                m_waitingBytes += length;
                post = !std::exchange(m_deliveryPosted, true);
            }
            if (post)
                QMetaObject::invokeMethod(this, &PeerEndpoint::deliverNext, Qt::QueuedConnection);
        }
    }
}

// One datagram an event: a handler that runs a nested event loop sees the
// next ones in that loop, still in order.
void PeerEndpoint::deliverNext()
{
    RawDatagram raw;
    bool more = false;
    {
        std::lock_guard lock(m_waitingLock);
        if (m_waiting.empty()) {
            m_deliveryPosted = false;
            return;
        }
        raw = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= raw.bytes.size();
        more = !m_waiting.empty();
        m_deliveryPosted = more; // exactly one delivery waits while any datagram does
    }
    if (more)
        QMetaObject::invokeMethod(this, &PeerEndpoint::deliverNext, Qt::QueuedConnection);
    PeerDatagram datagram;
    datagram.sender = QHostAddress(raw.sender).toString();
    datagram.code = raw.bytes.left(4);
    datagram.code.append(4 - datagram.code.size(), '\0');
    const qsizetype nul = raw.bytes.indexOf('\0');
    datagram.text = cp949::decode(nul < 0 ? raw.bytes : raw.bytes.left(nul));
    Q_EMIT datagramReceived(datagram);
}

} // namespace corvina
