/*
 * Sends one search answer over one TLS connection and reports its end a single time. start
 * connects, the finished handshake leads to the identity check and the hello, and from then on
 * each batch of written bytes calls pump for more. A timeout, an error, a wrong identity and the
 * ordinary disconnect all meet in end.
 */
#include "channel/channelanswerpush.h"

#include "channel/channelframes.h"
#include "channel/channeltls.h"

namespace corvina {

ChannelAnswerPush::ChannelAnswerPush(const ChannelIdentity &identity, QString ownName,
                                     QObject *parent)
    : QObject(parent), m_identity(identity), m_ownName(std::move(ownName))
{
    m_socket.setSslConfiguration(channelTlsConfiguration(identity));
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, &ChannelAnswerPush::end);
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        // Only the identity pinned for the asker gets the answer.
        if (peerFingerprint(m_socket) != m_expected)
            return end();
        m_connected = true;
        m_socket.write(ChannelFrame::hello(m_ownName));
        pump();
    });
    connect(&m_socket, &QSslSocket::encryptedBytesWritten, this, &ChannelAnswerPush::pump);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &ChannelAnswerPush::end);
    connect(&m_socket, &QSslSocket::disconnected, this, &ChannelAnswerPush::end);
}

void ChannelAnswerPush::start(const QHostAddress &from, const QString &asker, quint16 port,
                              const QByteArray &expectedIdentity,
                              std::unique_ptr<AnswerCursor> answer)
{
    m_expected = expectedIdentity;
    m_answer = std::move(answer);
    m_patience.start(ConnectMs);
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHostEncrypted(asker, port);
}

void ChannelAnswerPush::pump()
{
    if (!m_connected || m_ended)
        return;
    // The timer that first limited the connecting now measures silence: each call starts its 15
    // seconds anew, so a slow answer may take longer as long as bytes keep moving.
    m_patience.start(IdleMs);
    // No more is drawn from the cursor once 512 KiB wait unsent. An empty datagram marks the
    // cursor's end; resetting m_answer then records that SearchEnd is queued, so it is written
    // once.
    while (m_answer && m_socket.bytesToWrite() < UnsentBound) {
        const QByteArray datagram = m_answer->next();
        if (datagram.isEmpty()) {
            m_answer.reset();
            m_socket.write(ChannelFrame::encode(ChannelFrame::Type::SearchEnd, {}));
            break;
        }
        m_socket.write(ChannelFrame::encode(ChannelFrame::Type::SearchPart, datagram));
    }
    // Everything went: the asker has it all once the connection closes.
    if (!m_answer && m_socket.bytesToWrite() == 0)
        m_socket.disconnectFromHost();
}

void ChannelAnswerPush::end()
{
    // abort can itself emit disconnected, which leads back here; the exchange lets only the first
    // call through.
    if (std::exchange(m_ended, true))
        return;
    m_patience.stop();
    m_socket.abort();
    Q_EMIT finished(m_connected);
}

} // namespace corvina
