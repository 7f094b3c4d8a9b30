#pragma once

#include "channel/channelidentity.h"
#include "sharelists/answercursor.h"

#include <QHostAddress>
#include <QObject>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace corvina {

// The answer to a search a Corvina computer asked by datagram, sent over
// its channel instead of paced datagrams: a TLS 1.3 connection to the
// asker's channel, which must prove the identity pinned for it, the
// answer's datagrams one after the other as fast as TCP takes them, then
// the end. When no connection comes about the caller answers the
// described way.
class ChannelAnswerPush : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectMs = 3000;
    static constexpr int IdleMs = 15000;
    static constexpr qint64 UnsentBound = 512 * 1024;

    ChannelAnswerPush(const ChannelIdentity &identity, QString ownName, QObject *parent = nullptr);

    void start(const QHostAddress &from, const QString &asker, quint16 port,
               const QByteArray &expectedIdentity, std::unique_ptr<AnswerCursor> answer);

Q_SIGNALS:
    // connected: the asker's channel took the connection (the answer went
    // there, whole or not); otherwise nothing was sent.
    void finished(bool connected);

private:
    void pump();
    void end();

    ChannelIdentity m_identity;
    QString m_ownName;
    QByteArray m_expected;
    std::unique_ptr<AnswerCursor> m_answer;
    QSslSocket m_socket;
    QTimer m_patience;
    bool m_connected = false;
    bool m_ended = false;
};

} // namespace corvina
