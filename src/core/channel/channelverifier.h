#pragma once

#include "channel/channelidentity.h"

#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace corvina {

// The requester's end of one check: a TLS 1.3 connection to a computer's
// channel, which proves the identity the computer holds the key of, and
// a hello each way (the channel's version and the owner's name).
class ChannelVerifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int PatienceMs = 10000;

    struct Result
    {
        bool reached = false;   // the handshake and the hello went through
        QByteArray fingerprint; // what the computer proved, when reached
        int version = 0;
        QString name; // as the owner says it
    };

    ChannelVerifier(const ChannelIdentity &identity, QString ownName, QObject *parent = nullptr);

    void verify(const QHostAddress &from, const QString &address, quint16 port);

Q_SIGNALS:
    void finished(const QString &address, const corvina::ChannelVerifier::Result &result);

private:
    void end(bool reached);

    ChannelIdentity m_identity;
    QString m_ownName;
    QString m_address;
    QSslSocket m_socket;
    QTimer m_patience;
    Result m_result;
    QByteArray m_buffer;
    bool m_ended = false;
};

} // namespace corvina
