#pragma once

#include "common/imagetreemodel.h"

#include <QElapsedTimer>
#include <QHash>

#include <functional>

namespace corvina {

class PeerDispatcher;

// The record behind every node of the peer tree.
struct PersonInfo
{
    QString address; // dotted address of a computer node, empty otherwise
    QString name;    // the node's text
    char kind = 'G'; // 'G' root and workgroups, 'U' computers
    // When the computer, or the latest computer of the workgroup, was last
    // heard: a count that grows with every announcement.
    quint64 heard = 0;
    // The same on the tree's clock, in milliseconds.
    qint64 heardAtMs = 0;
    // Another computer of the workgroup has the same name: the address is
    // shown beside it.
    bool namesake = false;
};

enum PersonImage { PersonRootImage = 0, PersonGroupImage = 1, PersonComputerImage = 2 };

// The tree of workgroups and computers heard from: root "전체", workgroups
// under it, computers under their workgroup, in the order first heard.
class PersonTreeModel : public ImageTreeModel<PersonInfo>
{
    Q_OBJECT
public:
    explicit PersonTreeModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex addRoot();

    // Files an announcement. Does nothing without a root. A computer is its
    // workgroup, name and address: heard again, it counts as heard now.
    // Two addresses that claim one name are both listed, told apart by the
    // address beside the name, so no computer can hide another by taking
    // its name first. A name moves (its other address leaves the tree) only
    // once that other address has stopped announcing itself. At the bounds
    // the computer (or the workgroup) heard least recently makes room, so a
    // newcomer always appears.
    void addComputer(const QString &workgroup, const QString &computer, const QString &senderIp);
    // Takes the presence announcements of the computers withinReach accepts.
    void registerHandlers(PeerDispatcher &dispatcher,
                          std::function<bool(const QString &sender)> withinReach);
    // Deletes a node with everything below it.
    void removeNode(const QModelIndex &index);

    // Bounds on what announcements can make the tree hold.
    static constexpr int MaxComputersPerAddress = 8;
    static constexpr int MaxComputers = 4096;
    static constexpr int MaxWorkgroups = 512;
    // A computer announces itself every 30 s: an address not heard for two
    // announcements and a few seconds has stopped announcing itself.
    static constexpr qint64 SilentAfterMs = 65000;
    // The clock of heardAtMs (milliseconds, steady); a clock of the
    // model's own by default.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    qint64 clockMs() const { return m_now(); }
    int computerCount() const { return m_computers; }

    const PersonInfo *info(const QModelIndex &index) const;

private:
    // The computer heard least recently, and its workgroup's, goes.
    void dropLeastRecentComputer();
    void dropLeastRecentWorkgroup();
    void forgetComputer(const Node *computer);
    // Other addresses of the name that have fallen silent leave the tree.
    void dropSilentNamesakes(Node *group, const Node *heard, qint64 nowMs);
    // Marks the computers of the name in the group as namesakes or not,
    // telling the views of every change.
    void markNamesakes(Node *group, const QString &name);

    int m_computers = 0;
    quint64 m_heardCount = 0;
    QHash<QString, int> m_computersByAddress;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
};

} // namespace corvina
