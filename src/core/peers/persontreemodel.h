#pragma once

#include "common/imagetreemodel.h"

namespace corvina {

// The record behind every node of the peer tree.
struct TPersonInfo
{
    QString IP;      // dotted address of a computer node, empty otherwise
    QString Name;    // the node's text
    char Kind = 'G'; // 'G' root and workgroups, 'U' computers
};

enum PersonImage { PersonRootImage = 0, PersonGroupImage = 1, PersonComputerImage = 2 };

// The tree of workgroups and computers heard from: root "전체", workgroups
// under it, computers under their workgroup, in the order first heard.
class PersonTreeModel : public ImageTreeModel<TPersonInfo>
{
    Q_OBJECT
public:
    explicit PersonTreeModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex addRoot();

    // Files an announcement. Does nothing without a root or when the
    // workgroup already lists a computer of that name (the first address
    // heard under a name stays).
    void AddPersonNode(const QString &workgroup, const QString &computer, const QString &senderIp);

    const TPersonInfo *info(const QModelIndex &index) const;
};

} // namespace corvina
