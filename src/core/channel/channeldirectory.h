#pragma once

#include "channel/channelidentity.h"
#include "channel/channelpins.h"
#include "channel/channelverifier.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <memory>
#include <optional>

namespace corvina {

// What this computer knows of the other Corvina computers' channels, by
// address: what each offered, what its handshake proved, and whether that
// is the identity pinned for its name. An offer is only a claim (a
// datagram's sender can be forged): an identity counts once a handshake
// proved it, and the first one proved for a name is pinned.
class ChannelDirectory : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Offered,         // not checked yet, or being checked
        Verified,        // the identity pinned for its name, proved
        IdentityChanged, // proved, but another than the one pinned: refused
        Unreachable,     // offered, and no handshake went through
    };
    struct Status
    {
        QString computer; // its name, as the peer tree knows it
        quint16 port = 0;
        QByteArray offered; // the identity the offer claimed
        QByteArray proven;  // what the last handshake proved
        QByteArray pinned;  // the identity pinned for the name, if any
        State state = State::Offered;
        qint64 checkedMs = 0; // when the last check ended (monotonic)
    };
    static constexpr int Limit = 4096;
    static constexpr int ChecksAtOnce = 4;
    // A check that failed or found a change is not repeated sooner.
    static constexpr qint64 RecheckMs = 5 * 60 * 1000;
    // Nor is an address checked more often than this for new claims:
    // offers are datagrams, which anyone can send in its name, and no flood
    // of them makes this computer knock at port after port.
    static constexpr int ChecksPerMinute = 3;

    ChannelDirectory(const ChannelIdentity &identity, QString ownName, ChannelPins &pins,
                     QObject *parent = nullptr);
    ~ChannelDirectory() override;

    // A computer's offer: checked by a handshake unless what it claims was
    // proved already.
    void takeOffer(const QString &address, const QString &computer, quint16 port,
                   const QByteArray &identity);
    std::optional<Status> status(const QString &address) const;
    // Forgets the identity pinned for the computer: its next one is taken
    // as new (the user accepts a changed identity). False when none was.
    bool forget(const QString &computer);

    static QString stateToken(State state);
    // This computer's address: the checks go from it.
    void setLocalAddress(const QHostAddress &address) { m_localAddress = address; }

Q_SIGNALS:
    void statusChanged(const QString &address);
    // A computer proved another identity than the one pinned for its name.
    void identityChanged(const QString &computer, const QString &address, const QString &pinnedCode,
                         const QString &provenCode);

private:
    void checkNext();
    void takeResult(const QString &address, const ChannelVerifier::Result &result);
    qint64 now() const;

    ChannelIdentity m_identity;
    QString m_ownName;
    ChannelPins &m_pins;
    QHash<QString, Status> m_statuses;
    QList<QString> m_waiting; // addresses to check, in order
    QHash<QString, ChannelVerifier *> m_checking;
    QHash<QString, QList<qint64>> m_recentChecks; // by address, when each began
    QElapsedTimer m_clock;
    QHostAddress m_localAddress;
};

} // namespace corvina
