#pragma once

#include "registry/shareregistry.h"

#include "sortabletablemodel.h"

namespace corvina {

// The share registry for the settings page's list: one row per entry, with
// the page's columns and the padlock and kind images. It follows the
// registry's signals; the entries stay the registry's.
class ShareRegistryModel : public SortableTableModel
{
    Q_OBJECT
public:
    enum Column {
        NameColumn = CaptionField,
        SizeColumn = SizeTextField,
        CommentColumn = CommentTextField,
        DirectoryColumn = DirectoryTextField,
        PasswordColumn = PasswordTextField,
        ColumnCount = ShareEntryFieldCount
    };
    // Image indexes (padlock) and state indexes (kind) of the share entry images.
    enum Image { OpenPadlockImage, ClosedPadlockImage, FileImage, FolderImage };
    static int imageIndex(const ShareEntry &entry);
    static int stateIndex(const ShareEntry &entry);

    explicit ShareRegistryModel(const ShareRegistry &registry, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const ShareRegistry &m_registry;
    int m_shown = 0;
};

} // namespace corvina
