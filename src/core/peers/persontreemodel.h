#pragma once

#include "common/imagetreemodel.h"

#include <QHash>

namespace corvina {

// The record behind every node of the peer tree.
struct PersonInfo
{
    QString address; // dotted address of a computer node, empty otherwise
    QString name;    // the node's text
    char kind = 'G'; // 'G' root and workgroups, 'U' computers
    // When the computer, or the latest computer of the workgroup, was last
    // heard: a count that grows with every announcement.
    quint64 heard = 0;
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

    // Files an announcement. Does nothing without a root; when the
    // workgroup already lists a computer of that name, that computer counts
    // as heard now (the first address heard under a name stays). At the
    // bounds the computer (or the workgroup) heard least recently makes
    // room, so a newcomer always appears.
    void addComputer(const QString &workgroup, const QString &computer, const QString &senderIp);
    // A computer of the tree moves to another address (its computer said
    // so, or its old address fell silent); false when that address holds
    // as many computers as one may.
    bool moveComputer(const QString &workgroup, const QString &computer, const QString &address);
    // Deletes a node with everything below it.
    void removeNode(const QModelIndex &index);

    // Bounds on what announcements can make the tree hold.
    static constexpr int MaxComputersPerAddress = 8;
    static constexpr int MaxComputers = 4096;
    static constexpr int MaxWorkgroups = 512;
    int computerCount() const { return m_computers; }

    const PersonInfo *info(const QModelIndex &index) const;

Q_SIGNALS:
    // A computer of the tree announced itself from another address: moved,
    // or a second computer of the same name. The tree keeps the first
    // address until told to move.
    void computerHeardElsewhere(const QString &workgroup, const QString &computer,
                                const QString &knownAddress, const QString &newAddress);

private:
    // The computer heard least recently, and its workgroup's, goes.
    void dropLeastRecentComputer();
    void dropLeastRecentWorkgroup();
    void forgetComputer(const Node *computer);

    int m_computers = 0;
    quint64 m_heardCount = 0;
    QHash<QString, int> m_computersByAddress;
};

} // namespace corvina
