#include "messaging/peerendpoint.h"

#include "common/ipv4socketaddress.h"
#include "common/logging.h"
#include "messaging/cp949codec.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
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
// Datagrams read per notification before the event loop gets its turn.
constexpr int ReadsPerNotification = 64;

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

PeerEndpoint::PeerEndpoint(QObject *parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryAfterErrorMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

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
    m_notifier = new QSocketNotifier(m_receiveSocket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PeerEndpoint::readPendingDatagrams);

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
    // This may run inside the notifier's own signal: it goes later.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_retry.stop();
    if (m_receiveSocket >= 0)
        ::close(m_receiveSocket);
    m_receiveSocket = -1;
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
    QHostAddress to;
    if (!to.setAddress(address) || to.protocol() != QAbstractSocket::IPv4Protocol)
        return; // not a dotted IPv4 address: nothing to send to
    sendBytes(wireBytes(composeMessage(code, data)), to);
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

void PeerEndpoint::readPendingDatagrams()
{
    for (int i = 0; i < ReadsPerNotification && m_receiveSocket >= 0; ++i) {
        char buffer[ReceiveBufferBytes];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC reports the real length, so an oversized datagram is
        // recognised and dropped instead of read in part.
        const ssize_t length =
            ::recvfrom(m_receiveSocket, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (length < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            qCDebug(lcMessaging) << "receive failed:" << strerror(error);
            if (receiveErrorIsFatal(error)) {
                closeReceiveSocket();
                Q_EMIT receiveFailed();
            } else if (m_notifier) {
                // A passing shortage (no buffers, no memory) or an error a
                // peer's ICMP left: try again shortly, without spinning.
                m_notifier->setEnabled(false);
                m_retry.start();
            }
            return;
        }
        if (length > MaxMessageBytes || from.sin_family != AF_INET) {
            qCDebug(lcMessaging) << "dropped a datagram of" << length << "bytes";
            continue;
        }

        const QByteArray raw(buffer, length);
        PeerDatagram datagram;
        datagram.sender = QHostAddress(ntohl(from.sin_addr.s_addr)).toString();
        datagram.code = raw.left(4);
        datagram.code.append(4 - datagram.code.size(), '\0');
        const qsizetype nul = raw.indexOf('\0');
        datagram.text = cp949::decode(nul < 0 ? raw : raw.left(nul));
        QMetaObject::invokeMethod(
            this, [this, datagram] { Q_EMIT datagramReceived(datagram); }, Qt::QueuedConnection);
    }
}

} // namespace corvina
