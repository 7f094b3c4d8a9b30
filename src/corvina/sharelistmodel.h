#pragma once

#include "sharelists/sharerecord.h"

#include "sortabletablemodel.h"

namespace corvina {

class ShareBrowser;

// The rows of the remote file list, one per record of a request, in the
// request's order: name, size, comment, directory, owner, owner address,
// password. It follows the request's signals; the records stay the
// request's.
class ShareListModel : public SortableTableModel
{
    Q_OBJECT
public:
    enum Column {
        NameColumn = NameField,
        SizeColumn = SizeField,
        CommentColumn = CommentField,
        DirectoryColumn = DirectoryField,
        OwnerColumn = OwnerField,
        OwnerIpColumn = OwnerIpField,
        PasswordColumn = PasswordField,
        ColumnCount = ShareRecordFieldCount
    };

    explicit ShareListModel(const ShareBrowser &request, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const ShareBrowser &m_request;
    // The rows this model has told its views of: the request may hold
    // more for a moment, until its signal comes.
    int m_shown = 0;
};

} // namespace corvina
