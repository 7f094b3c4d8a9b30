/*
 * Shows a DownloadList as a table, reading each cell from the list's entries and turning the
 * list's signals into the model's insert, remove, change, layout and reset notices. Beside the
 * list it keeps the number of rows the views were told of, the ids behind those rows, and the last
 * icon of each entry. After construction the row count and ids change only between the matching
 * begin and end notices, so views never see a row they have not been told about. The list is held
 * by reference and must outlive the model's use of it.
 */
#include "downloadlistmodel.h"

#include "downloads/downloadtexts.h"
#include "itemroles.h"
#include "viewhelpers.h"

namespace corvina {

namespace {

// The default case serves ModeColumn. The same text is reused as the tool tip of columns without a
// special one.
QString columnText(const DownloadEntry &e, int column)
{
    switch (column) {
    case DownloadListModel::NameColumn:
        return e.fileName;
    case DownloadListModel::SizeColumn:
        return downloadByteText(e.size);
    case DownloadListModel::ReceivedColumn:
        return downloadByteText(e.received);
    case DownloadListModel::ProgressColumn:
        return downloadProgressText(e);
    case DownloadListModel::StatusColumn:
        return downloadStateText(e);
    case DownloadListModel::TargetColumn:
        return e.localTarget;
    case DownloadListModel::OwnerColumn:
        return e.ownerName;
    case DownloadListModel::OwnerIpColumn:
        return e.ownerIp;
    case DownloadListModel::SourceColumn:
        return e.sourceFolder;
    default:
        return downloadModeText(e.overwrite);
    }
}

// Connecting has no icon of its own and ends at FailedIcon here; noteIcon handles that state
// before asking. With no default case, the compiler can warn when a new state is not listed.
int iconForState(DownloadState state)
{
    switch (state) {
    case DownloadState::Waiting:
        return DownloadListModel::WaitingIcon;
    case DownloadState::Transferring:
        return DownloadListModel::TransferringIcon;
    case DownloadState::Stopped:
        return DownloadListModel::StoppedIcon;
    case DownloadState::Complete:
        return DownloadListModel::CompleteIcon;
    case DownloadState::Connecting:
    case DownloadState::Failed:
        break;
    }
    return DownloadListModel::FailedIcon;
}

} // namespace

// The column number is cast straight to a sort key, so the first columns and DownloadSortKey must
// keep the same order. A column outside the keys, such as -1, sorts by name.
DownloadSortKey DownloadListModel::sortKeyOf(int column)
{
    return column >= 0 && column < DownloadSortKeyCount ? DownloadSortKey(column)
                                                        : DownloadSortKey::Name;
}

DownloadListModel::DownloadListModel(const DownloadList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_shown(list.count())
{
    for (const DownloadEntry &e : list.entries())
        noteIcon(e);
    // The list already holds the new entry when this runs, but m_shown grows only after
    // beginInsertRows, so views still get the old row count while they prepare.
    connect(&list, &DownloadList::entryAdded, this, [this](quint64 id, int row) {
        beginInsertRows({}, row, row);
        noteIcon(m_list.entry(row));
        m_rowIds.insert(row, id);
        ++m_shown;
        endInsertRows();
    });
    connect(&list, &DownloadList::entryRemoved, this, [this](quint64 id, int row) {
        beginRemoveRows({}, row, row);
        m_icons.remove(id);
        m_rowIds.removeAt(row);
        --m_shown;
        endRemoveRows();
    });
    // The icon is noted before dataChanged, since views may read the cells again during that
    // signal.
    connect(&list, &DownloadList::entryChanged, this, [this](quint64, int row) {
        noteIcon(m_list.entry(row));
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
    // Progress touches just two neighbouring columns, so the rest of the row need not be
    // repainted.
    connect(&list, &DownloadList::receivedChanged, this, [this](quint64, int row) {
        Q_EMIT dataChanged(index(row, ReceivedColumn), index(row, ProgressColumn));
    });
    // Selections and other persistent indexes follow their entries: the
    // ids behind the rows the views know are kept here, since the list tells
    // of a new order once it has it.
    connect(&list, &DownloadList::orderChanged, this, [this] {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        // With the ids 7, 8, 9 known and a new order 9, 7, 8, an index on row 0 stands for id 7
        // and moves to row 1. An id the list no longer has gives an invalid index.
        for (const QModelIndex &i : before) {
            const std::optional<int> row = m_list.rowOf(m_rowIds.value(i.row()));
            after.append(row ? index(*row, i.column()) : QModelIndex());
        }
        changePersistentIndexList(before, after);
        // Only now may the ids be renewed; earlier, the loop above would look up the new order
        // instead of the old.
        rememberOrder();
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
    connect(&list, &DownloadList::listReset, this, [this] {
        beginResetModel();
        m_icons.clear();
        for (const DownloadEntry &e : m_list.entries())
            noteIcon(e);
        m_shown = m_list.count();
        rememberOrder();
        endResetModel();
    });
    rememberOrder();
}

void DownloadListModel::rememberOrder()
{
    m_rowIds.clear();
    for (const DownloadEntry &e : m_list.entries())
        m_rowIds.append(e.id);
}

// A stopped entry that connects keeps the stopped icon until its next state. One first met while
// connecting has no earlier icon and gets the waiting one.
void DownloadListModel::noteIcon(const DownloadEntry &entry)
{
    if (entry.state != DownloadState::Connecting || !m_icons.contains(entry.id))
        m_icons.insert(entry.id, entry.state == DownloadState::Connecting
                                     ? int(WaitingIcon)
                                     : iconForState(entry.state));
}

int DownloadListModel::iconOf(const DownloadEntry &entry) const
{
    return m_icons.value(entry.id, iconForState(entry.state));
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int DownloadListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    // Both limits are needed: the rows told to the views and the list's entries can differ while a
    // change is being announced.
    if (!index.isValid() || index.row() >= m_shown || index.row() >= m_list.count())
        return {};
    const DownloadEntry &e = m_list.entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return columnText(e, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn || index.column() == ReceivedColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == ProgressColumn)
            return int(Qt::AlignCenter);
        return {};
    case Qt::ToolTipRole:
        // A cut text whole, and byte counts as a person reads them.
        if (index.column() == SizeColumn && e.size >= 0)
            return QStringLiteral("%1 (%2)").arg(readableSize(e.size), QString::number(e.size));
        if (index.column() == ReceivedColumn && e.received >= 0)
            return QStringLiteral("%1 (%2)").arg(readableSize(e.received),
                                                 QString::number(e.received));
        // Other columns, and a size or received count below zero, show the cell's own text.
        return columnText(e, index.column());
    case ImageIndexRole:
        return index.column() == NameColumn ? QVariant(iconOf(e)) : QVariant();
    case PercentRole:
        // A negative percentage gives an invalid value, which makes the progress delegate paint an
        // ordinary cell instead of a bar.
        if (index.column() != ProgressColumn || e.percent() < 0)
            return {};
        return e.percent();
    default:
        return {};
    }
}

QVariant DownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return downloadColumnText(section);
}

} // namespace corvina
