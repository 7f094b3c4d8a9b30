#pragma once

#include "browser/sharefoldertree.h"

#include <QAbstractItemModel>
#include <QHash>

namespace corvina {

class ShareBrowser;

// The folder tree of a request for its view: the root "전체", owners below
// it, then drives and folders. A node's image is its kind. It follows the
// request's signals; the tree stays the request's.
class ShareTreeModel : public QAbstractItemModel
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

    explicit ShareTreeModel(const ShareBrowser &request, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The request's node behind an index, or NoNode.
    ShareFolderTree::NodeId nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(ShareFolderTree::NodeId node) const;
    int imageIndex(const QModelIndex &index) const;
    QModelIndex root() const { return index(0, 0); }

private:
    void reset();
    const ShareFolderTree &tree() const;

    const ShareBrowser &m_request;
    // How many children of each node the views have been told of; the
    // tree may hold more for a moment, until its signal comes.
    QHash<ShareFolderTree::NodeId, int> m_shown;
    bool m_rootShown = false;
};

} // namespace corvina
