#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace corvina {

// The folder tree of the remote share browser: the root "전체", owners
// below it, then drives and folders by the path components of the records.
// A node's image is its kind and is fixed when the node is made.
class ShareTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Image { RootImage, OwnerImage, DriveImage, SharedDriveImage, FolderImage,
                 SharedFolderImage };

    struct NodePath
    {
        QString owner;
        QString path; // e.g. "C:\Data\Music\"; empty for the root and owners
    };

    explicit ShareTreeModel(QObject *parent = nullptr);
    ~ShareTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void clear();
    QModelIndex addRoot();
    QModelIndex root() const;

    // Files a record's owner and directory (as received, '\'-separated).
    // Does nothing while the tree has no root.
    void addRecordPath(const QString &owner, const QString &directory);

    int imageIndex(const QModelIndex &index) const;
    NodePath nodePath(const QModelIndex &index) const;
    void removeNode(const QModelIndex &index);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    Node *childWithText(Node *parent, const QString &text) const;
    Node *appendChild(Node *parent, const QString &text, int image);

    std::vector<std::unique_ptr<Node>> m_topLevel;
};

} // namespace corvina
