#include "browser/sharelistmodel.h"
#include "browser/browsertexts.h"

#include "common/asciitext.h"
#include "common/itemroles.h"
#include "registry/columncompare.h"

namespace corvina {

const QString &ShareListModel::field(const ShareRecord &r, int column)
{
    switch (column) {
    case ShareListModel::NameColumn:
        return r.name;
    case ShareListModel::SizeColumn:
        return r.size;
    case ShareListModel::CommentColumn:
        return r.comment;
    case ShareListModel::DirectoryColumn:
        return r.directory;
    case ShareListModel::OwnerColumn:
        return r.owner;
    case ShareListModel::OwnerIpColumn:
        return r.ownerIp;
    default:
        return r.password;
    }
}

ShareListModel::ShareListModel(QObject *parent) : RowListModel(parent) {}

int ShareListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShareListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ShareRecord &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return field(r, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ImageIndexRole:
        if (index.column() == NameColumn)
            return trimBlanks(r.password).isEmpty() ? 0 : 1;
        return {};
    default:
        return {};
    }
}

QVariant ShareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return BrowserTexts::column(section);
}

void ShareListModel::appendRecords(const QList<ShareRecord> &records)
{
    appendRows(records);
}

void ShareListModel::clear()
{
    clearRows();
}

void ShareListModel::removeRowList(const QList<int> &rows)
{
    RowListModel::removeRowList(rows);
}

void ShareListModel::sortByColumn(int column, bool descending)
{
    sortRowsBy([column](const ShareRecord &r) { return columnSortKey(column, field(r, column)); },
               [descending](const ColumnSortKey &a, const ColumnSortKey &b) {
                   const int order = compareSortKeys(a, b);
                   return descending ? order > 0 : order < 0;
               });
}

} // namespace corvina
