#pragma once

#include <functional>

#include "common/rowlistmodel.h"
#include "downloads/downloadentry.h"

#include <optional>

namespace corvina {

struct DownloadCounters
{
    int total = 0;
    int complete = 0;
    int waiting = 0;
    int failed = 0;
    int stopped = 0;
};

// The column sort of the download list: sizes and received counts as
// numbers (unknown counts as 0), every other column by its text with the
// letters A to Z folded. Negated when descending.
int compareDownloadEntries(const DownloadEntry &a, const DownloadEntry &b, int column,
                           bool descending);

// The download queue (entryList): one row per file, in queue order.
class DownloadQueueModel : public RowListModel<DownloadEntry>
{
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        SizeColumn,
        ReceivedColumn,
        ProgressColumn,
        StatusColumn,
        TargetColumn,
        OwnerColumn,
        OwnerIpColumn,
        SourceColumn,
        ModeColumn,
        ColumnCount
    };
    // The per cent of ProgressColumn as a number, for a progress bar.
    static constexpr int PercentRole = Qt::UserRole + 10;

    explicit DownloadQueueModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const DownloadEntry &entry(int row) const { return m_rows.at(row); }
    const QList<DownloadEntry> &entries() const { return m_rows; }
    // The row of the entry with that id, or nothing once it left the list.
    std::optional<int> rowOf(quint64 id) const;
    const DownloadEntry *entryWithId(quint64 id) const;
    QList<quint64> idsOf(const QList<int> &rows) const;
    QList<int> rowsOf(const QList<quint64> &ids) const;

    // The row of the entry for that file that waits or runs, or nothing:
    // an entry that ended never stands in the way of asking again.
    std::optional<int> findActive(const QString &ownerIp, const QString &folder,
                                  const QString &name) const;
    // The list kept from an earlier run takes the place of this one, ids
    // and order as they were; no id up to lastId is given again. Entries
    // that waited or were under way wait again; one that had begun writing
    // its file resumes from the file's length while the file there is
    // still the very file it wrote. A protected entry that would run again
    // fails instead: its password was not kept.
    // Entries that waited or ran wait again. An entry whose local target
    // mayWrite refuses fails (TargetRefused), whatever it was, and is never
    // written.
    void restore(const QList<DownloadEntry> &entries, quint64 lastId,
                 const std::function<bool(const QString &target)> &mayWrite = {});
    // The last id given, here or in the run the list was restored from.
    quint64 lastId() const { return m_lastId; }
    // Appends the entry with an id of its own (the next one of this list,
    // or the entry's own when it has one never given here); returns it.
    quint64 append(DownloadEntry entry);

    // The entry's state (and the size when given), with the icon the state
    // stands for; receiving also starts the count at 0.
    void setState(quint64 id, DownloadState state, DownloadFailure failure = DownloadFailure::None,
                  std::optional<qint64> size = {});
    void setReceived(quint64 id, qint64 received);
    // Sets the state and the icon of one row directly (connecting keeps the
    // icon, as the scheduler wants it).
    void setRowState(int row, DownloadState state, std::optional<int> icon,
                     DownloadFailure failure = DownloadFailure::None);

    // Marks that the transfer of this entry opened its local target, which
    // is the file with that identity.
    void noteTargetWritten(quint64 id, const FileIdentity &file);
    // The row of another entry that waits or runs and writes the same local
    // file, or nothing.
    std::optional<int> findTarget(const QString &localTarget) const;
    // Another entry that waits or runs fetches the same file or writes the
    // same local file as this row's.
    bool clashesWithActive(int row) const;

    // The list's own commands. Each takes the selected rows (any order) and
    // returns the rows selected afterwards.
    QList<int> moveUp(const QList<int> &selected);
    QList<int> moveDown(const QList<int> &selected);
    // Removes the selected entries that are not connecting or transferring.
    QList<int> removeEntries(const QList<int> &selected);
    void sortByColumn(int column, bool descending);

    DownloadCounters counters() const;
    std::optional<int> firstWaiting() const;
    bool anyBusy() const;

Q_SIGNALS:
    void entryAdded(quint64 id);
    void entryChanged(quint64 id);
    void entryRemoved(quint64 id);
    // The local file an entry writes is known (no column shows it).
    void targetWrittenNoted(quint64 id);

private:
    void swapRows(int a, int b);
    void rowChanged(int row);

    quint64 m_lastId = 0;
};

} // namespace corvina
