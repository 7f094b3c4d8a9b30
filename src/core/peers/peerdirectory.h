#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace corvina {

class PeerDispatcher;

// A computer heard from: its workgroup, name and address, and when it was
// last heard. Its id is its own for the run.
struct Peer
{
    quint64 id = 0;
    QString name;
    QString address; // dotted
    // When it was last heard: a count that grows with every announcement.
    quint64 heard = 0;
    // The same on the directory's clock, in milliseconds.
    qint64 heardAtMs = 0;
    // Another computer of the workgroup has the same name: the address is
    // shown beside it.
    bool namesake = false;
};

struct Workgroup
{
    quint64 id = 0;
    QString name;
    quint64 heard = 0; // its latest computer's
    QList<Peer> peers; // in the order first heard
};

// The workgroups and computers heard from, as values, in the order first
// heard. Every change is told by a signal that names the workgroup or the
// peer and its place, so that a view follows without reading it all again.
class PeerDirectory : public QObject
{
    Q_OBJECT
public:
    explicit PeerDirectory(QObject *parent = nullptr);

    const QList<Workgroup> &workgroups() const { return m_groups; }
    int computerCount() const { return m_computers; }
    // The peer or workgroup with that id, with its place; nothing once it
    // has gone.
    struct PeerPlace
    {
        int group = -1;
        int row = -1;
    };
    std::optional<PeerPlace> placeOf(quint64 peerId) const;
    const Peer *peer(quint64 id) const;
    std::optional<int> groupRowOf(quint64 groupId) const;
    const Workgroup *workgroup(quint64 id) const;
    // The computers of that name (every address that claims it).
    QList<const Peer *> peersNamed(const QString &name) const;
    // The computer heard last at that address, or nothing.
    const Peer *peerAt(const QString &address) const;

    // Files an announcement. A computer is its workgroup, name and
    // address: heard again, it counts as heard now. Two addresses that
    // claim one name are both listed, told apart by the address beside the
    // name, so no computer can hide another by taking its name first. A
    // name moves (its other address leaves) only once that other address
    // has stopped announcing itself. At the bounds the computer (or the
    // workgroup) heard least recently makes room, so a newcomer always
    // appears.
    void addComputer(const QString &workgroup, const QString &computer, const QString &senderIp);
    // Takes the presence announcements of the computers withinReach accepts.
    void registerHandlers(PeerDispatcher &dispatcher,
                          std::function<bool(const QString &sender)> withinReach);
    // What the user deletes: a computer, a workgroup with its computers,
    // or everything.
    void removePeer(quint64 id);
    void removeWorkgroup(quint64 id);
    void clear();

    // Bounds on what announcements can make the directory hold.
    static constexpr int MaxComputersPerAddress = 8;
    static constexpr int MaxComputers = 4096;
    static constexpr int MaxWorkgroups = 512;
    // A computer announces itself every 30 s: an address not heard for two
    // announcements and a few seconds has stopped announcing itself.
    static constexpr qint64 SilentAfterMs = 65000;
    // The clock of heardAtMs (milliseconds, steady); a clock of the
    // directory's own by default.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    qint64 clockMs() const { return m_now(); }
    // Not heard for two announcements: off, or gone from the network (the
    // directory keeps it all the same).
    bool isQuiet(const Peer &peer) const { return clockMs() - peer.heardAtMs > SilentAfterMs; }

Q_SIGNALS:
    void workgroupAdded(quint64 id, int row);
    // The workgroup as it was, its computers with it.
    void workgroupRemoved(const corvina::Workgroup &group, int row);
    void peerAdded(quint64 id, int group, int row);
    // Its namesake mark changed (what is shown of it).
    void peerChanged(quint64 id, int group, int row);
    // It was heard again.
    void peerHeard(quint64 id);
    // The peer as it was, and its workgroup's name.
    void peerRemoved(const corvina::Peer &peer, const QString &workgroup, int group, int row);
    void cleared();

private:
    std::optional<int> groupNamed(const QString &name) const;
    // The computer heard least recently, and its workgroup's, goes.
    void dropLeastRecentComputer();
    void dropLeastRecentWorkgroup();
    void removePeerAt(int group, int row);
    void removeGroupAt(int group);
    // Other addresses of the name that have fallen silent leave.
    void dropSilentNamesakes(int group, quint64 heard, qint64 nowMs);
    // Marks the computers of the name in the group as namesakes or not,
    // telling every change.
    void markNamesakes(int group, const QString &name);
    void forgetAddress(const QString &address);

    QList<Workgroup> m_groups;
    int m_computers = 0;
    quint64 m_heardCount = 0;
    quint64 m_lastId = 0;
    QHash<QString, int> m_computersByAddress;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
};

} // namespace corvina

Q_DECLARE_METATYPE(corvina::Peer)
Q_DECLARE_METATYPE(corvina::Workgroup)
