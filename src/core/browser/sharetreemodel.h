#pragma once

#include "common/imagetreemodel.h"

#include <QHash>
#include <QStringList>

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

    // The folders of a directory as the tree files them: its components up
    // to the first empty one (a network path that starts with '\' has none).
    static QList<QStringView> folderComponents(const QString &directory);

    // Files a record's owner and directory (as received, '\'-separated).
    // Does nothing while the tree has no root.
    void addRecordPath(const QString &owner, const QString &directory);
    // How many nodes filing it would add, and what they would hold in
    // bytes (an estimate).
    int newNodesFor(const QString &owner, const QString &directory, qint64 *bytes) const;
    int nodeCount() const { return m_nodeCount; }

    NodePath nodePath(const QModelIndex &index) const;
    // The node of an owner's folder ("C:\\Share\\"; empty: the owner's own
    // node), or an invalid index.
    QModelIndex indexOfFolder(const QString &owner, const QString &folder) const;

private:
    Node *childWithText(const Node *parent, const QString &text) const;
    Node *addChild(Node *parent, const QString &text, int image);

    // Every node's children by parent and text, in one index: filing a
    // path never scans a wide folder, and a node costs one entry.
    struct ChildKey
    {
        const Node *parent;
        QString text;
        bool operator==(const ChildKey &) const = default;
        friend size_t qHash(const ChildKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.parent, key.text);
        }
    };
    QHash<ChildKey, Node *> m_children;
    int m_nodeCount = 0;
};

// What a node of the tree holding the text costs, roughly, in bytes.
qint64 treeNodeBytes(QStringView text);

} // namespace corvina
