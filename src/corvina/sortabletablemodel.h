#pragma once

#include <QAbstractTableModel>
#include <QList>

namespace corvina {

// A table over values the core keeps in order: when the core puts them in
// another order, the views' selections and current rows move with them.
class SortableTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // The row now at i was at previousRows[i].
    void followSortedRows(const QList<int> &previousRows)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<int> rowNow(previousRows.size(), -1);
        for (int i = 0; i < previousRows.size(); ++i) {
            if (previousRows[i] >= 0 && previousRows[i] < rowNow.size())
                rowNow[previousRows[i]] = i;
        }
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &i : before) {
            const int row = rowNow.value(i.row(), -1);
            after.append(row >= 0 ? index(row, i.column()) : QModelIndex());
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
};

} // namespace corvina
