#pragma once

#include "common/itemroles.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace corvina {

// A tree of nodes that each carry a payload and an image index (the node's
// kind for the views and the handlers), shared by the peer tree and the
// remote folder tree.
template <typename Payload>
class ImageTreeModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (column != 0 || row < 0)
            return {};
        const auto &children = childrenOf(nodeOf(parent));
        if (size_t(row) >= children.size())
            return {};
        return createIndex(row, 0, children[size_t(row)].get());
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        const Node *node = nodeOf(child);
        return node ? indexOf(node->parent) : QModelIndex();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.column() > 0)
            return 0;
        return int(childrenOf(nodeOf(parent)).size());
    }

    int columnCount(const QModelIndex & = {}) const override { return 1; }

    // The image index of a node; -1 for an invalid index.
    int imageIndex(const QModelIndex &index) const
    {
        const Node *node = nodeOf(index);
        return node ? node->image : -1;
    }

    // The first top-level node, or an invalid index when there is none.
    QModelIndex root() const { return index(0, 0); }

    // Deletes the node with everything below it.
    void removeNode(const QModelIndex &index)
    {
        Node *node = nodeOf(index);
        if (!node || index.model() != this)
            return;
        auto &siblings = childrenOf(node->parent);
        const int row = node->row;
        beginRemoveRows(index.parent(), row, row);
        siblings.erase(siblings.begin() + row);
        for (size_t r = size_t(row); r < siblings.size(); ++r)
            siblings[r]->row = int(r);
        endRemoveRows();
    }

protected:
    struct Node
    {
        Payload payload;
        int image = 0;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        int row = 0; // position among the siblings
    };

    Node *nodeOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
    }

    QModelIndex indexOf(const Node *node) const
    {
        return node ? createIndex(node->row, 0, const_cast<Node *>(node)) : QModelIndex();
    }

    std::vector<std::unique_ptr<Node>> &childrenOf(Node *node)
    {
        return node ? node->children : m_topLevel;
    }
    const std::vector<std::unique_ptr<Node>> &childrenOf(const Node *node) const
    {
        return node ? node->children : m_topLevel;
    }

    // Adds a node as the last child of parent (a top-level node for nullptr).
    Node *appendChild(Node *parent, Payload payload, int image)
    {
        auto &siblings = childrenOf(parent);
        const int row = int(siblings.size());
        beginInsertRows(indexOf(parent), row, row);
        auto node = std::make_unique<Node>();
        node->payload = std::move(payload);
        node->image = image;
        node->parent = parent;
        node->row = row;
        Node *raw = node.get();
        siblings.push_back(std::move(node));
        endInsertRows();
        return raw;
    }

    void removeAllNodes()
    {
        if (m_topLevel.empty())
            return;
        beginResetModel();
        m_topLevel.clear();
        endResetModel();
    }

    Node *firstTopLevel() const { return m_topLevel.empty() ? nullptr : m_topLevel.front().get(); }

private:
    std::vector<std::unique_ptr<Node>> m_topLevel;
};

} // namespace corvina
