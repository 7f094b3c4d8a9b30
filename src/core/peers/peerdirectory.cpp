/*
 * Keeps the computers heard on the network as a list of workgroups, each with its computers, fed
 * by presence announcements. An announcement refreshes a known entry or adds a new one, and the
 * least recently heard entries make room when the directory is full. Lists and counters are
 * changed before the matching signal goes out with the row concerned, so a view can follow step by
 * step. m_computers and m_computersByAddress must move with each peer added or removed.
 */
#include "peers/peerdirectory.h"

#include "messaging/peerdispatcher.h"
#include "messaging/wiremessages.h"

namespace corvina {

PeerDirectory::PeerDirectory(QObject *parent) : QObject(parent)
{
    m_clock.start();
    // Times are milliseconds since construction, so they compare only with each other.
    m_now = [this] { return m_clock.elapsed(); };
}

// Scans all groups. The place holds plain indexes, good only until a group or peer is added or
// removed; the id is what stays valid.
std::optional<PeerDirectory::PeerPlace> PeerDirectory::placeOf(quint64 peerId) const
{
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<Peer> &peers = m_groups[g].peers;
        for (int r = 0; r < peers.size(); ++r) {
            if (peers[r].id == peerId)
                return PeerPlace{g, r};
        }
    }
    return std::nullopt;
}

// The pointer leads into the lists themselves, so it must not be kept across a change to the
// directory.
const Peer *PeerDirectory::peer(quint64 id) const
{
    const std::optional<PeerPlace> at = placeOf(id);
    return at ? &m_groups[at->group].peers[at->row] : nullptr;
}

std::optional<int> PeerDirectory::groupRowOf(quint64 groupId) const
{
    for (int g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].id == groupId)
            return g;
    }
    return std::nullopt;
}

const Workgroup *PeerDirectory::workgroup(quint64 id) const
{
    const std::optional<int> row = groupRowOf(id);
    return row ? &m_groups[*row] : nullptr;
}

QList<const Peer *> PeerDirectory::peersNamed(const QString &name) const
{
    QList<const Peer *> named;
    for (const Workgroup &group : m_groups) {
        for (const Peer &p : group.peers) {
            if (p.name == name)
                named.append(&p);
        }
    }
    return named;
}

// One address can stand under several names or workgroups; the entry heard last wins.
const Peer *PeerDirectory::peerAt(const QString &address) const
{
    const Peer *found = nullptr;
    for (const Workgroup &group : m_groups) {
        for (const Peer &p : group.peers) {
            if (p.address == address && (!found || p.heard > found->heard))
                found = &p;
        }
    }
    return found;
}

std::optional<int> PeerDirectory::groupNamed(const QString &name) const
{
    for (int g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].name == name)
            return g;
    }
    return std::nullopt;
}

void PeerDirectory::addComputer(const QString &workgroup, const QString &computer,
                                const QString &senderIp)
{
    // A running count orders announcements without ties, even within one millisecond, and decides
    // who is dropped first; nowMs serves to measure silence.
    const quint64 now = ++m_heardCount;
    const qint64 nowMs = m_now();
    const QString ip = senderIp.left(16);
    // Known entries are refreshed before the limits are looked at, so an address at its limit
    // still keeps its computers current. A match needs workgroup, name and address alike: the same
    // computer announcing another workgroup gets a second entry.
    if (const std::optional<int> g = groupNamed(workgroup)) {
        QList<Peer> &peers = m_groups[*g].peers;
        for (Peer &p : peers) {
            if (p.name == computer && p.address == ip) {
                p.heard = now;
                p.heardAtMs = nowMs;
                m_groups[*g].heard = now;
                Q_EMIT peerHeard(p.id);
                dropSilentNamesakes(*g, p.id, nowMs);
                return;
            }
        }
    }
    // What one address may make this computer hold is bounded, and so is
    // the whole directory: a flood of new names from a few addresses never
    // crowds out a newcomer from another, and at the bound the computers
    // heard least recently make room.
    if (m_computersByAddress.value(ip) >= MaxComputersPerAddress)
        return;
    if (!groupNamed(workgroup) && m_groups.size() >= MaxWorkgroups)
        dropLeastRecentWorkgroup();
    while (m_computers >= MaxComputers)
        dropLeastRecentComputer();
    // Dropping may have taken the workgroup itself.
    std::optional<int> g = groupNamed(workgroup);
    if (!g) {
        // Workgroups and computers draw ids from the same counter, so an id never stands for both.
        m_groups.append({++m_lastId, workgroup, now, {}});
        g = int(m_groups.size()) - 1;
        Q_EMIT workgroupAdded(m_groups[*g].id, *g);
    }
    m_groups[*g].heard = now;
    Peer added{++m_lastId, computer, ip, now, nowMs, false};
    m_groups[*g].peers.append(added);
    ++m_computersByAddress[ip];
    ++m_computers;
    Q_EMIT peerAdded(added.id, *g, int(m_groups[*g].peers.size()) - 1);
    // Silent namesakes go before the marking, so an entry left behind by a computer that changed
    // its address long ago does not cause the new one to be marked.
    dropSilentNamesakes(*g, added.id, nowMs);
    markNamesakes(*g, computer);
}

void PeerDirectory::dropSilentNamesakes(int group, quint64 heard, qint64 nowMs)
{
    const Peer *heardPeer = peer(heard);
    if (!heardPeer)
        return;
    // Copied, because removing a row below shifts the list heardPeer points into.
    const QString name = heardPeer->name;
    bool dropped = false;
    // Runs from the last row up, so a removal does not move the rows still to be checked. The
    // computer just heard is kept, so the group is never emptied here.
    for (int r = int(m_groups[group].peers.size()) - 1; r >= 0; --r) {
        const Peer &p = m_groups[group].peers[r];
        if (p.id != heard && p.name == name && nowMs - p.heardAtMs > SilentAfterMs) {
            removePeerAt(group, r);
            dropped = true;
        }
    }
    if (dropped)
        markNamesakes(group, name);
}

// Sets the flag on all peers of that name in the group when there are two or more, and clears it
// when one is left. Only a flag that flips is signalled: a second namesake changes both entries, a
// third only its own.
void PeerDirectory::markNamesakes(int group, const QString &name)
{
    QList<Peer> &peers = m_groups[group].peers;
    int count = 0;
    for (const Peer &p : peers)
        count += p.name == name;
    for (int r = 0; r < peers.size(); ++r) {
        Peer &p = peers[r];
        if (p.name != name || p.namesake == (count > 1))
            continue;
        p.namesake = count > 1;
        Q_EMIT peerChanged(p.id, group, r);
    }
}

// Must be called once for each peer taken out. An address whose count reaches zero is erased, so
// the hash holds only addresses with peers.
void PeerDirectory::forgetAddress(const QString &address)
{
    --m_computers;
    auto it = m_computersByAddress.find(address);
    if (it != m_computersByAddress.end() && --*it <= 0)
        m_computersByAddress.erase(it);
}

// Leaves the workgroup in place even when its last computer goes, so the group index stays valid
// for the caller. The signal carries a copy, as the entry is already gone.
void PeerDirectory::removePeerAt(int group, int row)
{
    const Peer gone = m_groups[group].peers.takeAt(row);
    forgetAddress(gone.address);
    Q_EMIT peerRemoved(gone, m_groups[group].name, group, row);
}

// The computers go with their group under one signal; no peerRemoved is emitted for them, but the
// copy handed out still lists them.
void PeerDirectory::removeGroupAt(int group)
{
    const Workgroup gone = m_groups.takeAt(group);
    for (const Peer &p : gone.peers)
        forgetAddress(p.address);
    Q_EMIT workgroupRemoved(gone, group);
}

void PeerDirectory::dropLeastRecentComputer()
{
    int oldestGroup = -1, oldestRow = -1;
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<Peer> &peers = m_groups[g].peers;
        for (int r = 0; r < peers.size(); ++r) {
            if (oldestGroup < 0 || peers[r].heard < m_groups[oldestGroup].peers[oldestRow].heard) {
                oldestGroup = g;
                oldestRow = r;
            }
        }
    }
    // Reached when no group holds a peer. Zeroing the count ends the loop in addComputer(), which
    // would otherwise go on with nothing to drop.
    if (oldestGroup < 0) {
        m_computers = 0; // nothing left to drop
        return;
    }
    // A workgroup goes with its last computer.
    if (m_groups[oldestGroup].peers.size() == 1)
        removeGroupAt(oldestGroup);
    else
        removePeerAt(oldestGroup, oldestRow);
}

// Takes all of the group's computers with it, which may already bring m_computers below its limit.
void PeerDirectory::dropLeastRecentWorkgroup()
{
    int oldest = -1;
    for (int g = 0; g < m_groups.size(); ++g) {
        if (oldest < 0 || m_groups[g].heard < m_groups[oldest].heard)
            oldest = g;
    }
    if (oldest >= 0)
        removeGroupAt(oldest);
}

void PeerDirectory::removePeer(quint64 id)
{
    const std::optional<PeerPlace> at = placeOf(id);
    if (!at)
        return;
    const QString name = m_groups[at->group].peers[at->row].name;
    removePeerAt(at->group, at->row);
    // A namesake left alone is shown without its address again.
    markNamesakes(at->group, name);
}

void PeerDirectory::removeWorkgroup(quint64 id)
{
    if (const std::optional<int> row = groupRowOf(id))
        removeGroupAt(*row);
}

// Removes from the back so the remaining rows keep their numbers, with one workgroupRemoved per
// group before the single cleared(). m_lastId runs on, so ids from before do not come back.
void PeerDirectory::clear()
{
    while (!m_groups.isEmpty())
        removeGroupAt(int(m_groups.size()) - 1);
    m_computers = 0;
    m_computersByAddress.clear();
    Q_EMIT cleared();
}

// The handler keeps this and a copy of withinReach, so the directory must live as long as the
// handler can be called. The address comes from the datagram's sender, not from its text.
void PeerDirectory::registerHandlers(PeerDispatcher &dispatcher,
                                     std::function<bool(const QString &sender)> withinReach)
{
    // Taken on this thread, in the order they came.
    dispatcher.setEnvelopeHandler(Code::Presence, [this, withinReach](const PeerDatagram &d) {
        if (!withinReach(d.sender))
            return;
        const PresenceMessage presence = PresenceMessage::parse(d.text);
        addComputer(presence.workgroup, presence.computerName, d.sender);
    });
}

} // namespace corvina
