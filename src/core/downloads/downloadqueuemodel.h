#pragma once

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
// numbers (text that is no number counts as 0), every other column as text
// with the letters A to Z folded. Negated when descending.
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

    // The row of the entry for that file, or nothing.
    std::optional<int> find(const QString &ownerIp, const QString &folder,
                            const QString &name) const;
    void append(const DownloadEntry &entry);

    // The first matching entry gets the status (and the size when given),
    // with the icon the status stands for; "전송중" also starts the counts
    // at 0. Nothing when no entry matches.
    void setEntryStatus(const QString &ownerIp, const QString &folder, const QString &name,
                        const QString &status, const std::optional<QString> &size = {});
    void setEntryProgress(const QString &ownerIp, const QString &folder, const QString &name,
                          qint64 received, int percent);
    // Sets the status and the icon of one row directly ("접속중" keeps the
    // icon, as the scheduler wants it).
    void setRowState(int row, const QString &status, std::optional<int> icon);

    // Marks that the transfer of this entry opened its local target, which
    // is the file with that identity.
    void noteTargetWritten(const QString &ownerIp, const QString &folder, const QString &name,
                           const FileIdentity &file);
    // The row of another entry that writes the same local file, or nothing.
    std::optional<int> findTarget(const QString &localTarget) const;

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

    static int iconFor(const QString &status);

private:
    void swapRows(int a, int b);
};

} // namespace corvina
