/*
 * Fetches one share list from an owner over TLS and passes its parts on as they arrive. start
 * opens the connection; once it is encrypted and the owner's fingerprint matches, the hello and
 * the list request go out together, and the read handler takes frames until ListEnd. Timeouts,
 * socket errors, unexpected frames and the normal end all meet in end, which reports the result
 * once.
 */
#include "channel/channellisting.h"

#include "channel/channeltls.h"
#include "messaging/peermessage.h"

namespace corvina {

ChannelListing::ChannelListing(const ChannelIdentity &identity, QString ownName, QObject *parent)
    : QObject(parent), m_identity(identity), m_ownName(std::move(ownName))
{
    m_socket.setSslConfiguration(channelTlsConfiguration(identity));
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, [this] { end(false); });
    m_longest.setSingleShot(true);
    connect(&m_longest, &QTimer::timeout, this, [this] { end(false); });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        // Only the identity pinned for this computer is talked to.
        if (peerFingerprint(m_socket) != m_expected)
            return end(false);
        m_socket.write(ChannelFrame::hello(m_ownName));
        m_socket.write(ChannelFrame::encode(ChannelFrame::Type::ListRequest, {}));
        // The timer that bounded connecting now bounds silence. Arriving bytes restart it, while
        // m_longest runs on from start.
        m_patience.start(IdleMs);
    });
    connect(&m_socket, &QSslSocket::readyRead, this, [this] {
        m_patience.start(IdleMs);
        m_reader.append(m_socket.readAll());
        while (const std::optional<ChannelFrameReader::Frame> frame = m_reader.next()) {
            switch (frame->type) {
            case ChannelFrame::Type::Hello:
                m_greeted = true;
                break;
            case ChannelFrame::Type::ListPart:
                // Each part is a datagram of the list, bounded as one is.
                if (!m_greeted || frame->payload.size() > MaxMessageBytes)
                    return end(false);
                ++m_parts;
                Q_EMIT datagramReceived(m_address, frame->payload);
                if (m_ended)
                    return; // the receiver ended it
                break;
            case ChannelFrame::Type::ListEnd:
                // An end that comes before the owner's hello counts as a failure.
                return end(m_greeted);
            default:
                return end(false);
            }
        }
        if (m_reader.isSpoiled())
            end(false);
    });
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this] { end(false); });
}

void ChannelListing::start(const QHostAddress &from, const QString &address, quint16 port,
                           const QByteArray &expectedIdentity)
{
    m_address = address;
    m_expected = expectedIdentity;
    m_patience.start(ConnectMs);
    m_longest.start(LongestMs);
    // Binding has to come before connecting, since it fixes the local address; a null address
    // leaves the choice to the system.
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHostEncrypted(address, port);
}

void ChannelListing::end(bool whole)
{
    // abort can raise further socket signals that lead back here. The flag is set first, so those
    // calls return at once and finished is emitted a single time.
    if (std::exchange(m_ended, true))
        return;
    m_patience.stop();
    m_longest.stop();
    m_socket.abort();
    Q_EMIT finished(m_address, whole);
}

} // namespace corvina
