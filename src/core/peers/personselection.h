#pragma once

#include "browser/rowmarking.h"

#include <QList>
#include <QString>

class QModelIndex;

namespace corvina {

class PersonTreeModel;
class ShareListModel;

struct PersonMenuState
{
    bool shareFile = false;
    bool chat = false;
    bool ping = false;
    bool deleteNode = false;
};

// Enabling of the peer tree's popup: list, chat and ping for another
// computer; deletion for anything but the root.
PersonMenuState personMenuState(const PersonTreeModel &tree, const QModelIndex &selected,
                                const QString &localIp);

// The rows of the file list that belong to the chosen node (the root: all
// rows; a workgroup: those of its computers; a computer: its own), with the
// status text that reports them.
RowMarking markOwnerRows(const PersonTreeModel &tree, const QModelIndex &selected,
                         const ShareListModel &list);

} // namespace corvina
