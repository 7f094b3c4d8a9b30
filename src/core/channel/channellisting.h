#pragma once

#include "channel/channelframes.h"
#include "channel/channelidentity.h"

#include <QObject>
#include <QSslSocket>
#include <QTimer>

namespace corvina {

// The requester's end of one listing over the channel: a TLS 1.3
// connection to an owner whose identity is known (pinned and proved),
// refused when the owner proves another; the share list's datagrams as
// they come, and whether the list came whole.
class ChannelListing : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectMs = 5000; // no channel by then: the described way
    static constexpr int IdleMs = 30000;   // an owner that sends nothing for so long is gone
    // However much an owner sends, a listing ends by then (the browser's
    // own bounds hold its rows).
    static constexpr int LongestMs = 5 * 60 * 1000;

    ChannelListing(const ChannelIdentity &identity, QString ownName, QObject *parent = nullptr);

    // From this computer's own address, as every datagram of it goes.
    void start(const QHostAddress &from, const QString &address, quint16 port,
               const QByteArray &expectedIdentity);
    const QString &address() const { return m_address; }
    bool hasTakenParts() const { return m_parts > 0; }

Q_SIGNALS:
    // One share-list datagram of the owner, as it travels.
    void datagramReceived(const QString &address, const QByteArray &datagram);
    // whole: the list ended as the owner meant; otherwise the channel failed
    // (after how many parts, hasTakenParts tells).
    void finished(const QString &address, bool whole);

private:
    void end(bool whole);

    ChannelIdentity m_identity;
    QString m_ownName;
    QString m_address;
    QByteArray m_expected;
    QSslSocket m_socket;
    QTimer m_patience;
    QTimer m_longest;
    ChannelFrameReader m_reader;
    bool m_greeted = false;
    bool m_ended = false;
    int m_parts = 0;
};

} // namespace corvina
