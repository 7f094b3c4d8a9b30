/*
 * Accepts TLS connections and answers requesters with a share list or files, or takes in search
 * answers they bring. The constructor screens new sockets and gives the accepted ones to take,
 * which ties a frame reader, an idle timer and the answer under way to the socket. Incoming frames
 * start work; the socket's encryptedBytesWritten signal then drives pump, which sends more as
 * earlier bytes leave. A requester has to send its hello first, frames out of order end in abort,
 * and the disconnected handler undoes the counting.
 */
#include "channel/channelserver.h"

#include "channel/channelframes.h"
#include "channel/channeltls.h"
#include "messaging/peermessage.h"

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
        // One signal may stand for several waiting sockets, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *secure = qobject_cast<QSslSocket *>(socket);
            // setMaxPendingConnections bounds the sockets not fetched yet, while m_connections
            // bounds those being served. An empty m_serves lets any address in.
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
    // A port that cannot be had is given up for one the system picks, so the port in use may
    // differ from the one asked for. With port 0 the first try already left the choice open.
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
        ChannelFileSender *files = nullptr;    // a child of the socket, made at the first request
    };
    auto state = std::make_shared<Connection>();
    // As a child of the socket the timer goes with it. Reads and progress in sending restart it,
    // and a connection with neither for IdleMs is aborted.
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(IdleMs);
    connect(idle, &QTimer::timeout, socket, &QSslSocket::abort);
    // Taken once and captured by value, so that the greeting and the disconnected handler use the
    // same key in m_byIdentity, whatever state the socket is in by then.
    const QByteArray fingerprint = peerFingerprint(*socket);
    connect(socket, &QSslSocket::disconnected, this, [this, socket, state, fingerprint] {
        --m_connections;
        // A connection counts toward its identity from its hello on, so one that closes before has
        // nothing to give back. Removing the entry at zero keeps the table from growing with
        // identities that have left.
        if (state->greeted && --m_byIdentity[fingerprint] <= 0)
            m_byIdentity.remove(fingerprint);
        socket->deleteLater();
    });
    const QString address = socket->peerAddress().toString();
    const QHostAddress requester = socket->peerAddress();
    // The next parts of the list while little waits unsent: a slow reader
    // holds the owner's memory to the bound, never the whole list.
    const auto pump = [this, socket, state, address, idle] {
        if (!state->listing && state->files && !state->files->isIdle()) {
            // This runs as bytes leave, so a file on its way out keeps the connection alive
            // without any frames from the requester.
            idle->start(IdleMs);
            state->files->pump();
        }
        // The bound is checked before each part, so the unsent bytes can pass it by one part at
        // most.
        while (state->listing && socket->bytesToWrite() < UnsentBound) {
            idle->start(IdleMs);
            const QByteArray datagram = state->listing->next();
            // An empty datagram means the cursor has reached the end of the list. The cursor is
            // dropped along with it, which frees the connection for another list or for files.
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
                // One identity holds no more than its share of the connections.
                if (state->greeted ||
                    m_byIdentity.value(fingerprint) >= MaxConnectionsPerIdentity) {
                    socket->abort();
                    return;
                }
                ++m_byIdentity[fingerprint];
                state->greeted = true;
                socket->write(ChannelFrame::hello(m_computerName));
                Q_EMIT requesterGreeted(address, fingerprint);
                break;
            }
            case ChannelFrame::Type::ListRequest:
                // A list is refused while another list or a file is under way, since pump serves
                // one kind at a time.
                if (!state->greeted || state->listing || !m_listSource ||
                    (state->files && !state->files->isIdle())) {
                    socket->abort();
                    return;
                }
                state->listing = m_listSource(requester);
                if (!state->listing) {
                    socket->abort();
                    return;
                }
                // The first parts are written right here, as there may be no earlier write left
                // whose signal would start pump.
                pump();
                break;
            case ChannelFrame::Type::FileRequest:
            case ChannelFrame::Type::FileCancel: {
                if (!state->greeted || !m_fileSource) {
                    socket->abort();
                    return;
                }
                if (!state->files) {
                    // The opener binds the connection's fingerprint and address to each request,
                    // so m_fileSource judges by who is connected and not by what the request says.
                    const ChannelFileSender::Opener opener =
                        [this, fingerprint, requester](const ChannelFileRequest &request) {
                            return m_fileSource(fingerprint, requester, request);
                        };
                    state->files = new ChannelFileSender(*socket, opener, UnsentBound, socket);
                    connect(state->files, &ChannelFileSender::fileStarted, this,
                            [this, address](const QString &path, qint64 from, qint64 size) {
                                Q_EMIT fileSending(address, path, from, size);
                            });
                    // Proving a resumed part reads and hashes without sending, so the idle timer
                    // would otherwise run on and could cut a long proof short.
                    connect(state->files, &ChannelFileSender::proving, idle,
                            [idle] { idle->start(IdleMs); });
                    connect(state->files, &ChannelFileSender::fileEnded, this,
                            [this, address](const QString &path, qint64 sent, bool whole) {
                                Q_EMIT fileServed(address, path, sent, whole);
                            });
                }
                // A cancel that arrives before any request still gets a sender, so both frame
                // types share the set-up above.
                if (frame->type == ChannelFrame::Type::FileCancel) {
                    const std::optional<ChannelFileCancel> cancel =
                        ChannelFileCancel::read(frame->payload);
                    if (!cancel) {
                        socket->abort();
                        return;
                    }
                    state->files->cancel(cancel->id);
                    break;
                }
                const std::optional<ChannelFileRequest> request =
                    ChannelFileRequest::read(frame->payload);
                // A request that cannot be read, one too many waiting, or one
                // beside a list answer (a connection carries one or the
                // other) spoils the connection: the requester starts anew.
                if (!request || state->listing || !state->files->take(*request)) {
                    socket->abort();
                    return;
                }
                idle->start(IdleMs);
                break;
            }
            case ChannelFrame::Type::SearchPart:
                // Each part is an answer datagram, bounded as one is.
                if (!state->greeted || !m_answerSink || frame->payload.size() > MaxMessageBytes ||
                    !m_answerSink(address, fingerprint, frame->payload)) {
                    socket->abort();
                    return;
                }
                break;
            case ChannelFrame::Type::SearchEnd:
                if (!state->greeted) {
                    socket->abort();
                    return;
                }
                // Nothing is closed here: the connection stays until the other side leaves or the
                // idle timer runs out.
                Q_EMIT searchAnswered(address);
                break;
            default: // what only the owner sends
                socket->abort();
                return;
            }
        }
        // The reader yields no more frames once spoiled, so the loop simply ends and the
        // connection has to be dropped here.
        if (state->reader.isSpoiled())
            socket->abort();
    });
    // Bytes that were decrypted before the handler was connected may bring no further signal of
    // their own, and a requester waiting for its answer would wait in vain. The queued call runs
    // the handler after take has returned.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, &QSslSocket::readyRead, Qt::QueuedConnection);
}

} // namespace corvina
