#include "channel/channelverifier.h"

#include "channel/channelframes.h"
#include "channel/channeltls.h"

namespace corvina {

ChannelVerifier::ChannelVerifier(const ChannelIdentity &identity, QString ownName, QObject *parent)
    : QObject(parent), m_identity(identity), m_ownName(std::move(ownName))
{
    m_socket.setSslConfiguration(channelTlsConfiguration(identity));
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, [this] { end(false); });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        m_result.fingerprint = peerFingerprint(m_socket);
        m_socket.write(ChannelFrame::hello(m_ownName));
    });
    connect(&m_socket, &QSslSocket::readyRead, this, [this] {
        ChannelFrameReader reader;
        m_buffer += m_socket.readAll();
        reader.append(m_buffer);
        const std::optional<ChannelFrameReader::Frame> frame = reader.next();
        if (reader.isSpoiled())
            return end(false);
        if (!frame)
            return;
        const ChannelFrame::Hello hello = ChannelFrame::readHello(frame->payload);
        m_result.version = hello.version;
        m_result.name = hello.name;
        end(!m_result.fingerprint.isEmpty() && m_result.version >= 1);
    });
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this] {
        // The owner closes after its hello: that is no failure once it came.
        if (!m_ended)
            end(false);
    });
}

void ChannelVerifier::verify(const QHostAddress &from, const QString &address, quint16 port)
{
    if (!from.isNull())
        m_socket.bind(from);
    m_address = address;
    m_result = {};
    m_buffer.clear();
    m_ended = false;
    m_patience.start(PatienceMs);
    m_socket.connectToHostEncrypted(address, port);
}

void ChannelVerifier::end(bool reached)
{
    if (std::exchange(m_ended, true))
        return;
    m_patience.stop();
    m_result.reached = reached;
    if (!reached)
        m_result.fingerprint.clear();
    m_socket.abort();
    Q_EMIT finished(m_address, m_result);
}

} // namespace corvina
