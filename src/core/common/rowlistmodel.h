#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <algorithm>
#include <functional>
#include <numeric>

namespace corvina {

// A table whose rows are values of one type, kept in list order: the base
// of the share registry, the remote file list and the download queue.
template <typename Row>
class RowListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    void appendRows(const QList<Row> &rows)
    {
        if (rows.isEmpty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.append(rows);
        endInsertRows();
    }

    // Removes the given rows (any order, duplicates and rows out of range
    // allowed) in contiguous runs from the bottom up, one removal each.
    // Returns how many rows went.
    qsizetype removeRowList(QList<int> rows)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        rows.removeIf([this](int row) { return row < 0 || row >= m_rows.size(); });
        qsizetype end = rows.size();
        while (end > 0) {
            qsizetype begin = end - 1;
            while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
                --begin;
            const int first = rows[begin];
            const int last = rows[end - 1];
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            end = begin;
        }
        return rows.size();
    }

    // False when there was nothing to clear.
    bool clearRows()
    {
        if (m_rows.isEmpty())
            return false;
        beginResetModel();
        m_rows.clear();
        endResetModel();
        return true;
    }

    // Reorders the rows by a strict weak ordering, keeping equal rows in
    // order; selections and other persistent indexes follow their rows.
    void sortRows(const std::function<bool(const Row &, const Row &)> &less)
    {
        QList<int> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(m_rows[a], m_rows[b]); });
        applyOrder(order);
    }

    // The same, comparing a key that is computed once per row.
    template <typename KeyOf, typename Less>
    void sortRowsBy(KeyOf keyOf, Less less)
    {
        using Key = decltype(keyOf(m_rows.front()));
        QList<Key> keys;
        keys.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            keys.append(keyOf(row));
        QList<int> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[a], keys[b]); });
        applyOrder(order);
    }

    // order[i]: the row that goes to place i.
    void applyOrder(const QList<int> &order)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<Row> sorted;
        sorted.reserve(m_rows.size());
        QList<int> newRowOf(m_rows.size());
        for (int i = 0; i < order.size(); ++i) {
            sorted.append(m_rows[order[i]]);
            newRowOf[order[i]] = i;
        }
        m_rows = std::move(sorted);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after.append(this->index(newRowOf[index.row()], index.column()));
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void emitRowChanged(int row)
    {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    QList<Row> m_rows;
};

} // namespace corvina
