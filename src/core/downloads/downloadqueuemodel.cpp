#include "downloads/downloadqueuemodel.h"

#include "common/itemroles.h"
#include "downloads/downloadtexts.h"
#include "registry/columncompare.h"

#include <QDir>

namespace corvina {

namespace {

QString columnText(const DownloadEntry &e, int column)
{
    switch (column) {
    case DownloadQueueModel::NameColumn:
        return e.fileName;
    case DownloadQueueModel::SizeColumn:
        return downloadByteText(e.size);
    case DownloadQueueModel::ReceivedColumn:
        return downloadByteText(e.received);
    case DownloadQueueModel::ProgressColumn:
        return downloadProgressText(e);
    case DownloadQueueModel::StatusColumn:
        return downloadStateText(e);
    case DownloadQueueModel::TargetColumn:
        return e.localTarget;
    case DownloadQueueModel::OwnerColumn:
        return e.ownerName;
    case DownloadQueueModel::OwnerIpColumn:
        return e.ownerIp;
    case DownloadQueueModel::SourceColumn:
        return e.sourceFolder;
    default:
        return downloadModeText(e.overwrite);
    }
}

} // namespace

DownloadQueueModel::DownloadQueueModel(QObject *parent) : RowListModel(parent) {}

int DownloadQueueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadQueueModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DownloadEntry &e = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return columnText(e, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn || index.column() == ReceivedColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == ProgressColumn)
            return int(Qt::AlignCenter);
        return {};
    case ImageIndexRole:
        return index.column() == NameColumn ? QVariant(e.icon) : QVariant();
    case PercentRole:
        if (index.column() != ProgressColumn || e.percent() < 0)
            return {};
        return e.percent();
    default:
        return {};
    }
}

QVariant DownloadQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return downloadColumnText(section);
}

std::optional<int> DownloadQueueModel::rowOf(quint64 id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id)
            return row;
    }
    return std::nullopt;
}

const DownloadEntry *DownloadQueueModel::entryWithId(quint64 id) const
{
    const std::optional<int> row = rowOf(id);
    return row ? &m_rows[*row] : nullptr;
}

QList<quint64> DownloadQueueModel::idsOf(const QList<int> &rows) const
{
    QList<quint64> ids;
    for (int row : rows) {
        if (row >= 0 && row < m_rows.size())
            ids.append(m_rows[row].id);
    }
    return ids;
}

QList<int> DownloadQueueModel::rowsOf(const QList<quint64> &ids) const
{
    QList<int> rows;
    for (quint64 id : ids) {
        if (const std::optional<int> row = rowOf(id))
            rows.append(*row);
    }
    return rows;
}

std::optional<int> DownloadQueueModel::findActive(const QString &ownerIp, const QString &folder,
                                                  const QString &name) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].isActive() && m_rows[row].sameFile(ownerIp, folder, name))
            return row;
    }
    return std::nullopt;
}

void DownloadQueueModel::restore(const QList<DownloadEntry> &entries, quint64 lastId,
                                 const std::function<bool(const QString &target)> &mayWrite)
{
    beginResetModel();
    m_rows.clear();
    m_lastId = lastId;
    for (DownloadEntry e : entries) {
        m_lastId = qMax(m_lastId, e.id);
        if (mayWrite && !mayWrite(e.localTarget)) {
            // Whatever it was, it is never written: no start takes it up.
            e.state = DownloadState::Failed;
            e.failure = DownloadFailure::TargetRefused;
        } else if (e.isActive()) {
            e.state = DownloadState::Waiting;
            if (e.overwrite && e.writtenFile &&
                isRegularFileWithIdentity(e.localTarget, *e.writtenFile))
                e.overwrite = false; // the partial file is this list's own
            if (e.lacksPassword()) {
                e.state = DownloadState::Failed;
                e.failure = DownloadFailure::PasswordForgotten;
            }
        }
        e.icon = downloadIconFor(e.state);
        m_rows.append(e);
    }
    endResetModel();
    for (const DownloadEntry &e : std::as_const(m_rows))
        Q_EMIT entryAdded(e.id);
}

quint64 DownloadQueueModel::append(DownloadEntry entry)
{
    if (entry.id == 0 || entry.id <= m_lastId || rowOf(entry.id))
        entry.id = m_lastId + 1;
    m_lastId = entry.id;
    appendRows({entry});
    Q_EMIT entryAdded(entry.id);
    return entry.id;
}

void DownloadQueueModel::rowChanged(int row)
{
    emitRowChanged(row);
    Q_EMIT entryChanged(m_rows[row].id);
}

void DownloadQueueModel::setState(quint64 id, DownloadState state, DownloadFailure failure,
                                  std::optional<qint64> size)
{
    const std::optional<int> row = rowOf(id);
    if (!row)
        return;
    DownloadEntry &e = m_rows[*row];
    if (size)
        e.size = *size;
    if (state == DownloadState::Transferring)
        e.received = 0;
    e.icon = downloadIconFor(state);
    e.state = state;
    e.failure = state == DownloadState::Failed ? failure : DownloadFailure::None;
    rowChanged(*row);
}

void DownloadQueueModel::setReceived(quint64 id, qint64 received)
{
    const std::optional<int> row = rowOf(id);
    if (!row)
        return;
    m_rows[*row].received = qMax<qint64>(0, received);
    Q_EMIT dataChanged(index(*row, ReceivedColumn), index(*row, ProgressColumn));
    Q_EMIT entryChanged(id);
}

void DownloadQueueModel::setRowState(int row, DownloadState state, std::optional<int> icon,
                                     DownloadFailure failure)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].state = state;
    m_rows[row].failure = state == DownloadState::Failed ? failure : DownloadFailure::None;
    if (icon)
        m_rows[row].icon = *icon;
    rowChanged(row);
}

void DownloadQueueModel::noteTargetWritten(quint64 id, const FileIdentity &file)
{
    if (const std::optional<int> row = rowOf(id)) {
        m_rows[*row].writtenFile = file;
        Q_EMIT targetWrittenNoted(id);
    }
}

std::optional<int> DownloadQueueModel::findTarget(const QString &localTarget) const
{
    const QString wanted = QDir::cleanPath(localTarget);
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].isActive() && QDir::cleanPath(m_rows[row].localTarget) == wanted)
            return row;
    }
    return std::nullopt;
}

bool DownloadQueueModel::clashesWithActive(int row) const
{
    const DownloadEntry &entry = m_rows.at(row);
    const QString target = QDir::cleanPath(entry.localTarget);
    for (int other = 0; other < m_rows.size(); ++other) {
        const DownloadEntry &e = m_rows[other];
        if (other == row || !e.isActive())
            continue;
        if (e.sameFile(entry.ownerIp, entry.sourceFolder, entry.fileName) ||
            QDir::cleanPath(e.localTarget) == target)
            return true;
    }
    return false;
}

void DownloadQueueModel::swapRows(int a, int b)
{
    std::swap(m_rows[a], m_rows[b]);
    emitRowChanged(a);
    emitRowChanged(b);
}

namespace {

QList<bool> selectionFlags(const QList<int> &selected, qsizetype rows)
{
    QList<bool> flags(rows, false);
    for (int row : selected) {
        if (row >= 0 && row < rows)
            flags[row] = true;
    }
    return flags;
}

QList<int> selectedRows(const QList<bool> &flags)
{
    QList<int> rows;
    for (int row = 0; row < flags.size(); ++row) {
        if (flags[row])
            rows.append(row);
    }
    return rows;
}

} // namespace

// From the top down: each selected entry that is not being fetched changes
// places with the one above; the selection moves up with it. The first
// entry selected ends the whole move.
QList<int> DownloadQueueModel::moveUp(const QList<int> &selected)
{
    QList<bool> flags = selectionFlags(selected, m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!flags[row] || m_rows[row].isBusy())
            continue;
        if (row == 0 || m_rows.size() == 1)
            break;
        swapRows(row - 1, row);
        flags[row - 1] = true;
        flags[row] = false;
    }
    return selectedRows(flags);
}

// From the bottom up, whatever the entries' state; the last entry selected
// ends the whole move.
QList<int> DownloadQueueModel::moveDown(const QList<int> &selected)
{
    QList<bool> flags = selectionFlags(selected, m_rows.size());
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!flags[row])
            continue;
        if (row == m_rows.size() - 1 || m_rows.size() == 1)
            break;
        swapRows(row, row + 1);
        flags[row + 1] = true;
        flags[row] = false;
    }
    return selectedRows(flags);
}

QList<int> DownloadQueueModel::removeEntries(const QList<int> &selected)
{
    QList<int> removable;
    for (int row : selected) {
        if (row >= 0 && row < m_rows.size() && !m_rows[row].isBusy())
            removable.append(row);
    }
    std::sort(removable.begin(), removable.end());
    removable.erase(std::unique(removable.begin(), removable.end()), removable.end());
    const QList<quint64> removed = idsOf(removable);
    removeRowList(removable);
    for (quint64 id : removed)
        Q_EMIT entryRemoved(id);
    // What stays selected: the busy ones, at their new places.
    QList<int> kept;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].isBusy())
            kept.append(row);
    }
    return kept;
}

int compareDownloadEntries(const DownloadEntry &a, const DownloadEntry &b, int column,
                           bool descending)
{
    const bool number =
        column == DownloadQueueModel::SizeColumn || column == DownloadQueueModel::ReceivedColumn;
    const int ruleColumn = number ? 1 : 0; // the share lists' rule: 1 numbers, others text
    const int result = compareSortKeys(columnSortKey(ruleColumn, columnText(a, column)),
                                       columnSortKey(ruleColumn, columnText(b, column)));
    return descending ? -result : result;
}

void DownloadQueueModel::sortByColumn(int column, bool descending)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const bool number = column == SizeColumn || column == ReceivedColumn;
    sortRowsBy(
        [column, number](const DownloadEntry &e) {
            return columnSortKey(number ? 1 : 0, columnText(e, column));
        },
        [descending](const ColumnSortKey &x, const ColumnSortKey &y) {
            const int order = compareSortKeys(x, y);
            return descending ? order > 0 : order < 0;
        });
}

DownloadCounters DownloadQueueModel::counters() const
{
    DownloadCounters c;
    c.total = int(m_rows.size());
    for (const DownloadEntry &e : m_rows) {
        if (e.state == DownloadState::Complete)
            ++c.complete;
        else if (e.state == DownloadState::Waiting)
            ++c.waiting;
        else if (e.state == DownloadState::Stopped)
            ++c.stopped;
        else if (e.state == DownloadState::Failed)
            ++c.failed;
    }
    return c;
}

std::optional<int> DownloadQueueModel::firstWaiting() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].state == DownloadState::Waiting)
            return row;
    }
    return std::nullopt;
}

bool DownloadQueueModel::anyBusy() const
{
    for (const DownloadEntry &e : m_rows) {
        if (e.isBusy())
            return true;
    }
    return false;
}

} // namespace corvina
