/*
 * Keeps a status for each address and settles what was offered by a handshake. takeOffer records
 * the claim and queues the address, checkNext turns queued addresses into running verifiers, and a
 * verifier's result goes through takeResult, which holds it against the pins, before checkNext
 * fills the free place. An address is either waiting or being checked, not both, so it has at most
 * one verifier at a time.
 */
#include "channel/channeldirectory.h"

namespace corvina {

ChannelDirectory::ChannelDirectory(const ChannelIdentity &identity, QString ownName,
                                   ChannelPins &pins, QObject *parent)
    : QObject(parent), m_identity(identity), m_ownName(std::move(ownName)), m_pins(pins)
{
    m_clock.start();
}

ChannelDirectory::~ChannelDirectory() = default;

qint64 ChannelDirectory::now() const
{
    return m_clock.elapsed();
}

QString ChannelDirectory::stateToken(State state)
{
    switch (state) {
    case State::Offered:
        return QStringLiteral("offered");
    case State::Verified:
        return QStringLiteral("verified");
    case State::IdentityChanged:
        return QStringLiteral("identity-changed");
    case State::Unreachable:
        return QStringLiteral("unreachable");
    }
    return {};
}

void ChannelDirectory::takeOffer(const QString &address, const QString &computer, quint16 port,
                                 const QByteArray &identity)
{
    if (address.isEmpty() || computer.isEmpty() || port == 0 || identity.size() != 32)
        return;
    auto it = m_statuses.find(address);
    if (it == m_statuses.end()) {
        if (m_statuses.size() >= Limit)
            return; // the table is full: further computers are served as before
        // An unchanged claim is dropped while it is verified, queued or being checked, and for
        // five minutes after its last check. An address found unreachable at 100 s is thus not
        // tried again for the same offer before 400 s, while a new name, port or identity gets
        // past this test at once.
        it = m_statuses.insert(address, Status{});
    } else if (it->computer == computer && it->port == port && it->offered == identity &&
               (it->state == State::Verified || m_checking.contains(address) ||
                m_waiting.contains(address) || now() - it->checkedMs < RecheckMs)) {
        return; // nothing new claimed, or checked lately
    }
    // Holds the starts that checkNext noted, so offers that merely join a queued check use up
    // nothing. With starts at 0, 10 and 20 s an offer at 50 s is dropped; at 60 s the first start
    // has aged out and the offer is taken. Returning here leaves the earlier claim in the status
    // untouched.
    QList<qint64> &recent = m_recentChecks[address];
    recent.removeIf([this](qint64 began) { return now() - began >= 60 * 1000; });
    if (recent.size() >= ChecksPerMinute)
        return; // a later offer, with a later announcement, is taken
    it->computer = computer;
    it->port = port;
    it->offered = identity;
    it->pinned = m_pins.pinned(computer).value_or(QByteArray());
    // A new port alone keeps the state Verified while the check runs again; another identity than
    // the proven one takes it back to Offered.
    if (it->state == State::Verified && it->proven != identity)
        it->state = State::Offered;
    if (!m_waiting.contains(address) && !m_checking.contains(address))
        m_waiting.append(address);
    Q_EMIT statusChanged(address);
    checkNext();
}

std::optional<ChannelDirectory::Status> ChannelDirectory::status(const QString &address) const
{
    const auto it = m_statuses.constFind(address);
    if (it == m_statuses.cend())
        return std::nullopt;
    return *it;
}

bool ChannelDirectory::forget(const QString &computer)
{
    // One name can stand at several addresses, so the whole table is searched, without regard to
    // case. Each match is queued again even if its offer did not change, and ChecksPerMinute is
    // not asked, since that limits offers only.
    const bool had = m_pins.forget(computer);
    for (auto it = m_statuses.begin(); it != m_statuses.end(); ++it) {
        if (it->computer.compare(computer, Qt::CaseInsensitive) != 0)
            continue;
        it->pinned.clear();
        it->checkedMs = 0;
        it->state = State::Offered;
        if (!m_waiting.contains(it.key()) && !m_checking.contains(it.key()))
            m_waiting.append(it.key());
        Q_EMIT statusChanged(it.key());
    }
    checkNext();
    return had;
}

void ChannelDirectory::checkNext()
{
    while (!m_waiting.isEmpty() && m_checking.size() < ChecksAtOnce) {
        const QString address = m_waiting.takeFirst();
        const auto it = m_statuses.constFind(address);
        if (it == m_statuses.cend())
            continue;
        m_recentChecks[address].append(now());
        auto *verifier = new ChannelVerifier(m_identity, m_ownName, this);
        m_checking.insert(address, verifier);
        // The verifier leaves m_checking first, so that the checkNext below can use its place. It
        // is still emitting its signal at this point, hence deleteLater and not delete.
        connect(verifier, &ChannelVerifier::finished, this,
                [this, verifier](const QString &checked, const ChannelVerifier::Result &result) {
                    m_checking.remove(checked);
                    verifier->deleteLater();
                    takeResult(checked, result);
                    checkNext();
                });
        verifier->verify(m_localAddress, address, it->port);
    }
}

void ChannelDirectory::takeResult(const QString &address, const ChannelVerifier::Result &result)
{
    const auto it = m_statuses.find(address);
    if (it == m_statuses.end())
        return;
    it->checkedMs = now();
    it->proven = result.fingerprint;
    if (!result.reached) {
        it->state = State::Unreachable;
        Q_EMIT statusChanged(address);
        return;
    }
    // What the handshake proved counts, whatever the offer claimed.
    const std::optional<QByteArray> pinned = m_pins.pinned(it->computer);
    // The pins are asked again because another address with the same name may have been pinned
    // since the offer. Without a pin the proven identity becomes it; an equal one only refreshes
    // the noted port; a different one leaves the pin as it is, and the identity stays refused
    // until forget is called.
    if (!pinned) {
        m_pins.pin(it->computer, result.fingerprint);
        m_pins.notePort(it->computer, it->port);
        it->pinned = result.fingerprint;
        it->state = State::Verified;
    } else if (*pinned == result.fingerprint) {
        m_pins.notePort(it->computer, it->port);
        it->pinned = *pinned;
        it->state = State::Verified;
    } else {
        it->pinned = *pinned;
        it->state = State::IdentityChanged;
        Q_EMIT identityChanged(it->computer, address, verificationCode(*pinned),
                               verificationCode(result.fingerprint));
    }
    Q_EMIT statusChanged(address);
}

} // namespace corvina
