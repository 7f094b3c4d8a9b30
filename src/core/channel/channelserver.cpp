#include "channel/channelserver.h"

#include "channel/channelframes.h"
#include "channel/channeltls.h"

#include <QJsonDocument>
#include <QJsonObject>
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
    // not find it freed.
    auto reader = std::make_shared<ChannelFrameReader>();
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
    connect(socket, &QSslSocket::readyRead, this, [=, this] {
        idle->start(IdleMs);
        reader->append(socket->readAll());
        while (const std::optional<ChannelFrameReader::Frame> frame = reader->next()) {
            if (frame->type != ChannelFrame::Type::Hello)
                continue;
            // A requester without a certificate is nobody the channel serves.
            if (fingerprint.isEmpty()) {
                socket->abort();
                return;
            }
            const QJsonObject hello{{QStringLiteral("version"), ChannelFrame::Version},
                                    {QStringLiteral("name"), m_computerName}};
            socket->write(ChannelFrame::encode(
                ChannelFrame::Type::Hello, QJsonDocument(hello).toJson(QJsonDocument::Compact)));
            Q_EMIT requesterGreeted(address, fingerprint);
            socket->disconnectFromHost();
            return;
        }
        if (reader->isSpoiled())
            socket->abort();
    });
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, &QSslSocket::readyRead, Qt::QueuedConnection);
}

} // namespace corvina
