#pragma once

#include "sharelists/sharerecord.h"

#include "common/rowlistmodel.h"

#include <QList>

#include <functional>

namespace corvina {

// The rows of the remote file list, one per received record, in arrival
// order: name, size, comment, directory, owner, owner address, password.
class ShareListModel : public RowListModel<ShareRecord>
{
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        SizeColumn,
        CommentColumn,
        DirectoryColumn,
        OwnerColumn,
        OwnerIpColumn,
        PasswordColumn,
        ColumnCount
    };

    explicit ShareListModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void appendRecords(const QList<ShareRecord> &records);
    void clear();
    // Removes the given rows (any order, duplicates allowed).
    void removeRowList(const QList<int> &rows);

    // Sorts by a column's rule (compareByColumn), keeping equal rows in order.
    void sortByColumn(int column, bool descending);

    static const QString &field(const ShareRecord &record, int column);
    const ShareRecord &record(int row) const { return m_rows.at(row); }
    const QList<ShareRecord> &records() const { return m_rows; }
};

} // namespace corvina
