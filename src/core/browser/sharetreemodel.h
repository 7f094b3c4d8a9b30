#pragma once

#include "common/imagetreemodel.h"

namespace corvina {

// The folder tree of the remote share browser: the root "전체", owners
// below it, then drives and folders by the path components of the records.
// A node's image is its kind and is fixed when the node is made.
class ShareTreeModel : public ImageTreeModel<QString>
{
    Q_OBJECT
public:
    enum Image {
        RootImage,
        OwnerImage,
        DriveImage,
        SharedDriveImage,
        FolderImage,
        SharedFolderImage
    };

    struct NodePath
    {
        QString owner;
        QString path; // e.g. "C:\Data\Music\"; empty for the root and owners
    };

    explicit ShareTreeModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void clear();
    QModelIndex addRoot();

    // Files a record's owner and directory (as received, '\'-separated).
    // Does nothing while the tree has no root.
    void addRecordPath(const QString &owner, const QString &directory);

    NodePath nodePath(const QModelIndex &index) const;

private:
    Node *childWithText(Node *parent, const QString &text) const;
};

} // namespace corvina
