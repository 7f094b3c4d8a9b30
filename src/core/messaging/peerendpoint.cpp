#include "messaging/peerendpoint.h"

#include "common/ipv4socketaddress.h"
#include "common/logging.h"
#include "messaging/cp949codec.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

std::size_t PeerEndpoint::waitingDatagrams() const
{
    std::lock_guard lock(m_waitingLock);
    return m_waiting.size();
}

int PeerEndpoint::receiveBufferBytes() const
{
    int size = 0;
    socklen_t length = sizeof size;
    if (m_receiveSocket < 0 ||
        ::getsockopt(m_receiveSocket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
        return 0;
    return size;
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
        sendBytes(bytes, target, Route::Broadcast);
    for (const QHostAddress &target : furtherTargets())
        sendBytes(bytes, target, Route::Broadcast);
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
    sendBytes(datagram, to, Route::Unicast);
}

void PeerEndpoint::sendBytes(const QByteArray &bytes, const QHostAddress &to, Route route) const
{
    if (m_observer)
        m_observer(to, bytes);
    QReadLocker lock(&m_sendLock);
    if (m_sendSocket < 0)
        return;
    const sockaddr_in sa = ipv4SocketAddress(to, m_config.port);
    // A datagram to one computer leaves through a socket of its own: the
    // kernel holds a datagram for an address nobody answers (a forged
    // source) while it looks for that computer, and all it holds counts
    // against the socket that sent it. Through one shared socket, answers
    // to made-up addresses would fill it and stall every other send.
    int socket = m_sendSocket;
    if (route == Route::Unicast) {
        socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_in from = ipv4SocketAddress(m_config.localAddress, 0);
        if (socket >= 0 &&
            ::bind(socket, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0) {
            ::close(socket);
            socket = -1;
        }
        if (socket < 0) {
            qCDebug(lcMessaging) << "no socket to send to" << to << ":" << strerror(errno);
            return;
        }
    }
    const ssize_t sent = ::sendto(socket, bytes.constData(), size_t(bytes.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    if (sent < 0)
        qCDebug(lcMessaging) << "send to" << to << "failed:" << strerror(errno);
    if (socket != m_sendSocket)
        ::close(socket);
}

// The reader thread: sleeps until datagrams are there or it is told to end,
// then takes every one that is ready, a batch of them a system call.
void PeerEndpoint::receiveLoop()
{
    struct Slot
    {
        char buffer[ReceiveBufferBytes];
        sockaddr_in from;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(quint32))];
    };
    const std::unique_ptr<Slot[]> slots(new Slot[ReceiveBatch]);
    iovec io[ReceiveBatch];
    mmsghdr messages[ReceiveBatch];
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
            for (int i = 0; i < ReceiveBatch; ++i) {
                io[i] = {slots[i].buffer, sizeof slots[i].buffer};
                messages[i] = {};
                messages[i].msg_hdr.msg_name = &slots[i].from;
                messages[i].msg_hdr.msg_namelen = sizeof slots[i].from;
                messages[i].msg_hdr.msg_iov = &io[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                messages[i].msg_hdr.msg_control = slots[i].control;
                messages[i].msg_hdr.msg_controllen = sizeof slots[i].control;
            }
            // MSG_TRUNC reports the real length, so an oversized datagram is
            // recognised and dropped instead of read in part.
            const int count = ::recvmmsg(m_receiveSocket, messages, ReceiveBatch,
                                         MSG_DONTWAIT | MSG_TRUNC, nullptr);
            if (count < 0) {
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
            bool post = false;
            {
                std::lock_guard lock(m_waitingLock);
                for (int i = 0; i < count; ++i)
                    post |= keep(messages[i].msg_hdr, qsizetype(messages[i].msg_len),
                                 slots[i].buffer, slots[i].from);
            }
            if (post)
                QMetaObject::invokeMethod(this, &PeerEndpoint::deliverNext, Qt::QueuedConnection);
            if (count < ReceiveBatch)
                break; // drained: back to poll
        }
    }
}

// Under m_waitingLock: one datagram read, to the queue unless it is no
// datagram of ours or the queue is full. True when a delivery must be posted.
bool PeerEndpoint::keep(const msghdr &message, qsizetype length, const char *bytes,
                        const sockaddr_in &from)
{
    for (const cmsghdr *c = CMSG_FIRSTHDR(&message); c;
         c = CMSG_NXTHDR(const_cast<msghdr *>(&message), const_cast<cmsghdr *>(c))) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
            quint32 drops = 0;
            std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
            m_kernelDrops.store(drops);
        }
    }
    if (length > MaxMessageBytes || from.sin_family != AF_INET) {
        qCDebug(lcMessaging) << "dropped a datagram of" << length << "bytes";
        return false;
    }
    if (m_waiting.size() >= MaxWaitingDatagrams || m_waitingBytes + length > MaxWaitingBytes) {
        ++m_waitingDrops;
        return false;
    }
    m_waiting.push_back({QByteArray(bytes, length), ntohl(from.sin_addr.s_addr)});
    m_waitingBytes += length;
    return !std::exchange(m_deliveryPosted, true);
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
    Q_EMIT datagramReceived(
        PeerDatagram::fromBytes(QHostAddress(raw.sender).toString(), raw.bytes));
}

} // namespace corvina
