#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace corvina {

// The folder tree of a list request or a search, as values: the root
// "전체", owners below it, then drives and folders by the path components of
// the records. A node's kind is fixed when the node is made; its id stays
// its own until the tree is cleared (a removed node's id is never reused).
class ShareFolderTree
{
public:
    enum class Kind { Root, Owner, Drive, SharedDrive, Folder, SharedFolder };
    using NodeId = int;
    static constexpr NodeId NoNode = -1;

    struct NodePath
    {
        QString owner;
        QString path; // e.g. "C:\Data\Music\"; empty for the root and owners
    };

    void clear();
    NodeId addRoot();
    NodeId root() const { return m_nodes.empty() || m_nodes[0].removed ? NoNode : 0; }
    bool isNode(NodeId id) const
    {
        return id >= 0 && size_t(id) < m_nodes.size() && !m_nodes[size_t(id)].removed;
    }
    const QString &text(NodeId id) const { return m_nodes[size_t(id)].text; }
    Kind kind(NodeId id) const { return m_nodes[size_t(id)].kind; }
    NodeId parent(NodeId id) const { return m_nodes[size_t(id)].parent; }
    const QList<NodeId> &children(NodeId id) const { return m_nodes[size_t(id)].children; }
    // The node's place among its siblings.
    int row(NodeId id) const;
    // The nodes that hold a value, the removed ones not counted.
    int nodeCount() const { return m_nodeCount; }
    // Every id given since the tree was cleared lies below this.
    int idBound() const { return int(m_nodes.size()); }

    // The folders of a directory as the tree files them: its components up
    // to the first empty one (a network path that starts with '\' has none).
    static QList<QStringView> folderComponents(const QString &directory);

    // Files a record's owner and directory (as received, '\'-separated);
    // the nodes it made, parents before children. Nothing while the tree
    // has no root.
    QList<NodeId> addRecordPath(const QString &owner, const QString &directory);
    // How many nodes filing it would add, and what they would hold in bytes
    // (an estimate).
    int newNodesFor(const QString &owner, const QString &directory, qint64 *bytes) const;

    NodePath nodePath(NodeId id) const;
    // The node of an owner's folder ("C:\\Share\\"; empty: the owner's own
    // node), or NoNode.
    NodeId folderNode(const QString &owner, const QString &folder) const;
    // The owners' names, in the tree's order.
    QStringList owners() const;

    // Removes the node with everything below it; the parent it had and its
    // place there (NoNode for a node that was not there).
    std::pair<NodeId, int> removeNode(NodeId id);

private:
    struct Node
    {
        QString text;
        Kind kind = Kind::Root;
        NodeId parent = NoNode;
        QList<NodeId> children;
        bool removed = false;
    };
    NodeId childWithText(NodeId parent, const QString &text) const;
    NodeId addChild(NodeId parent, const QString &text, Kind kind);
    void forget(NodeId id);

    // Every node's children by parent and text, in one index: filing a
    // path never scans a wide folder, and a node costs one entry.
    struct ChildKey
    {
        NodeId parent;
        QString text;
        bool operator==(const ChildKey &) const = default;
        friend size_t qHash(const ChildKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.parent, key.text);
        }
    };
    std::vector<Node> m_nodes;
    QHash<ChildKey, NodeId> m_children;
    int m_nodeCount = 0;
};

// What a node of the tree holding the text costs, roughly, in bytes.
qint64 treeNodeBytes(QStringView text);

} // namespace corvina
