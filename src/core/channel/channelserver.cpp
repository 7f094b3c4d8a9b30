#include "channel/channelserver.h"

#include "channel/channelframes.h"
#include "channel/channeltls.h"

#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace corvina {

ChannelServer::ChannelServer(const ChannelIdentity &identity, QString computerName,
                             std::function<bool(const QHostAddress &)> serves, QObject *parent)
    : QObject(parent), m_identity(identity), m_computerName(std::move(computerName)),
      m_serves(std::move(serves))
{
    m_server.setSslConfiguration(channelTlsConfiguration(identity));
    m_server.setMaxPendingConnections(MaxConnections);
    m_server.setHandshakeTimeout(HandshakeMs);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *secure = qobject_cast<QSslSocket *>(socket);
            if (!secure || m_connections >= MaxConnections ||
                (m_serves && !m_serves(socket->peerAddress()))) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            take(secure);
        }
    });
}

bool ChannelServer::listen(const QHostAddress &address, quint16 port)
{
    if (m_server.listen(address, port))
        return true;
    return port != 0 && m_server.listen(address, 0);
}

void ChannelServer::take(QSslSocket *socket)
{
    ++m_connections;
    socket->setParent(this);
    // Shared by the handlers: a read queued before the connection went must
    // not find them freed.
    struct Connection
    {
        ChannelFrameReader reader;
        bool greeted = false;
        std::unique_ptr<AnswerCursor> listing; // the list answer under way
    };
    auto state = std::make_shared<Connection>();
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(IdleMs);
    connect(idle, &QTimer::timeout, socket, &QSslSocket::abort);
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        --m_connections;
        socket->deleteLater();
    });
    const QByteArray fingerprint = peerFingerprint(*socket);
    const QString address = socket->peerAddress().toString();
    const QHostAddress requester = socket->peerAddress();
    // The next parts of the list while little waits unsent: a slow reader
    // holds the owner's memory to the bound, never the whole list.
    const auto pump = [this, socket, state, address, idle] {
        while (state->listing && socket->bytesToWrite() < UnsentBound) {
            idle->start(IdleMs);
            const QByteArray datagram = state->listing->next();
            if (datagram.isEmpty()) {
                state->listing.reset();
                socket->write(ChannelFrame::encode(ChannelFrame::Type::ListEnd, {}));
                Q_EMIT listServed(address);
                return;
            }
            socket->write(ChannelFrame::encode(ChannelFrame::Type::ListPart, datagram));
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, this, pump);
    connect(socket, &QSslSocket::readyRead, this, [=, this] {
        idle->start(IdleMs);
        state->reader.append(socket->readAll());
        while (const std::optional<ChannelFrameReader::Frame> frame = state->reader.next()) {
            // A requester without a certificate is nobody the channel serves.
            if (fingerprint.isEmpty()) {
                socket->abort();
                return;
            }
            switch (frame->type) {
            case ChannelFrame::Type::Hello: {
                state->greeted = true;
                socket->write(ChannelFrame::hello(m_computerName));
                Q_EMIT requesterGreeted(address, fingerprint);
                break;
            }
            case ChannelFrame::Type::ListRequest:
                if (!state->greeted || state->listing || !m_listSource) {
                    socket->abort();
                    return;
                }
                state->listing = m_listSource(requester);
                if (!state->listing) {
                    socket->abort();
                    return;
                }
                pump();
                break;
            default: // what only the owner sends
                socket->abort();
                return;
            }
        }
        if (state->reader.isSpoiled())
            socket->abort();
    });
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, &QSslSocket::readyRead, Qt::QueuedConnection);
}

} // namespace corvina
