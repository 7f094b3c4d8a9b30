#include "sharelistmodel.h"

#include "app/itemroles.h"

#include <algorithm>
#include <numeric>

namespace corvina {

const QString &ShareListModel::field(const ShareRecord &r, int column)
{
    switch (column) {
    case ShareListModel::NameColumn: return r.name;
    case ShareListModel::SizeColumn: return r.size;
    case ShareListModel::CommentColumn: return r.comment;
    case ShareListModel::DirectoryColumn: return r.directory;
    case ShareListModel::OwnerColumn: return r.owner;
    case ShareListModel::OwnerIpColumn: return r.ownerIp;
    default: return r.password;
    }
}

ShareListModel::ShareListModel(QObject *parent) : QAbstractTableModel(parent) {}

int ShareListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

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
            return r.password.trimmed().isEmpty() ? 0 : 1;
        return {};
    default:
        return {};
    }
}

QVariant ShareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char16_t *const captions[ColumnCount] = {
        u"파일명", u"크기", u"설명", u"디렉토리", u"소유자", u"소유자 IP", u"비밀번호"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf16(captions[section]);
}

void ShareListModel::appendRecords(const QList<ShareRecord> &records)
{
    if (records.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(records.size()) - 1);
    m_rows.append(records);
    endInsertRows();
}

void ShareListModel::sortRows(
    const std::function<bool(const ShareRecord &, const ShareRecord &)> &less)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(m_rows[a], m_rows[b]); });
    QList<ShareRecord> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(m_rows[order[i]]);
        newRowOf[order[i]] = i;
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[index.row()], index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ShareListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ShareListModel::removeRowList(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= m_rows.size(); });
    // Contiguous runs, from the bottom up, one removal each.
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
}

} // namespace corvina
