#pragma once

#include "channel/channelfilesender.h"
#include "channel/channelidentity.h"
#include "sharelists/answercursor.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslServer>

#include <functional>
#include <memory>

namespace corvina {

// The owner's end of the channel: a TLS 1.3 server with this computer's
// certificate, which learns each requester's identity from the
// certificate it presents. It answers a requester's hello with its own,
// and a list request with the share list: the same datagrams the described
// protocol sends, one after the other as fast as the connection takes
// them (TCP paces them, not a timer); and files, as many requests as the
// requester sends, answered in order (ChannelFileSender).
class ChannelServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 PreferredPort = 9264;
    static constexpr int MaxConnections = 32;
    static constexpr int IdleMs = 15000; // a connection that says nothing for that long goes
    static constexpr int HandshakeMs = 5000;

    // serves: whether a requester's address is one this computer answers
    // (its networks and further addresses), as for every other request.
    ChannelServer(const ChannelIdentity &identity, QString computerName,
                  std::function<bool(const QHostAddress &)> serves, QObject *parent = nullptr);

    // Listens at the address on the preferred port, or on any free one when
    // that is taken (port 0 asks for any).
    bool listen(const QHostAddress &address, quint16 port = PreferredPort);
    quint16 port() const { return m_server.serverPort(); }
    bool isListening() const { return m_server.isListening(); }
    void close() { m_server.close(); }
    int connectionCount() const { return m_connections; }
    // Where a list answer comes from, for a requester at that address.
    using ListSource = std::function<std::unique_ptr<AnswerCursor>(const QHostAddress &)>;
    void setListSource(ListSource source) { m_listSource = std::move(source); }
    // Opens a file a requester asks for, by every rule of sharing; the
    // requester is known by its identity and its address.
    using FileSource = std::function<ChannelFileSender::Opening(const QByteArray &identity,
                                                                const QHostAddress &address,
                                                                const ChannelFileRequest &request)>;
    void setFileSource(FileSource source) { m_fileSource = std::move(source); }
    // Takes the answer datagrams a computer sends for a search this one
    // asked (a search answer's bytes, from the address, proved by the
    // identity); false when they are not taken (that connection goes).
    using AnswerSink = std::function<bool(const QString &address, const QByteArray &identity,
                                          const QByteArray &datagram)>;
    void setAnswerSink(AnswerSink sink) { m_answerSink = std::move(sink); }
    // Connections one identity may hold at once.
    static constexpr int MaxConnectionsPerIdentity = 4;
    // Bytes a connection holds unsent before the next part is made.
    static constexpr qint64 UnsentBound = 512 * 1024;

Q_SIGNALS:
    // A requester proved its identity and said hello.
    void requesterGreeted(const QString &address, const QByteArray &fingerprint);
    // A whole share list went to a requester over the channel.
    void listServed(const QString &address);
    // A file began or ended going to a requester over the channel.
    void fileSending(const QString &address, const QString &path, qint64 from, qint64 size);
    void fileServed(const QString &address, const QString &path, qint64 sent, bool whole);
    // A computer's whole answer to a search of this one came over the channel.
    void searchAnswered(const QString &address);

private:
    void take(QSslSocket *socket);

    ChannelIdentity m_identity;
    QString m_computerName;
    std::function<bool(const QHostAddress &)> m_serves;
    ListSource m_listSource;
    FileSource m_fileSource;
    AnswerSink m_answerSink;
    QHash<QByteArray, int> m_byIdentity; // greeted connections
    QSslServer m_server;
    int m_connections = 0;
};

} // namespace corvina
