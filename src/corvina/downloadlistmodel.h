#pragma once

#include "downloads/downloadlist.h"

#include <QAbstractTableModel>
#include <QHash>

namespace corvina {

// The download list for its view: one row per entry, in queue order, with
// the list's columns, texts and state icons. It follows the list's
// signals; the entries stay the list's.
class DownloadListModel : public QAbstractTableModel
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
    // The state icons of the download state images.
    enum Icon { WaitingIcon, TransferringIcon, StoppedIcon, CompleteIcon, FailedIcon };
    // What a column sorts by.
    static DownloadSortKey sortKeyOf(int column);

    explicit DownloadListModel(const DownloadList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The icon an entry shows: its state's, and while it connects the one
    // it showed before (as the list always did).
    int iconOf(const DownloadEntry &entry) const;

private:
    void noteIcon(const DownloadEntry &entry);
    void rememberOrder();

    const DownloadList &m_list;
    int m_shown = 0;
    QList<quint64> m_rowIds;     // the ids of the rows the views know
    QHash<quint64, int> m_icons; // by id: the last icon shown
};

} // namespace corvina
