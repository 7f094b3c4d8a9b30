/*
 * Presents the folder tree of a ShareBrowser as a one-column Qt item model without copying its
 * nodes. An index carries the tree's node id as its internal id, so every lookup leads straight
 * back to the tree. The model itself keeps only what the views have been told: a child count per
 * node and whether the root is shown. Row counts are answered from that record, and the signal
 * handlers change it between the matching begin and end calls.
 */
#include "sharetreemodel.h"

#include "browser/sharebrowser.h"
#include "itemroles.h"
#include "userinterface.h"

#include <QFont>

namespace corvina {

ShareTreeModel::ShareTreeModel(const ShareBrowser &request, QObject *parent)
    : QAbstractItemModel(parent), m_request(request)
{
    reset();
    connect(&request, &ShareBrowser::treeReset, this, [this] {
        beginResetModel();
        reset();
        endResetModel();
    });
    connect(&request, &ShareBrowser::treeNodesAdded, this, [this](const QList<int> &nodes) {
        // The tree may already hold the whole batch, so nodes are announced one by one, each as
        // the next row of its parent. With 2 children shown and two more added, rows 2 and then 3
        // are inserted. This needs new children to stand at the end of their parent, in the order
        // of the list.
        for (ShareFolderTree::NodeId node : nodes) {
            if (!tree().isNode(node))
                continue;
            const ShareFolderTree::NodeId up = tree().parent(node);
            const int row = m_shown.value(up);
            beginInsertRows(indexOf(up), row, row);
            m_shown[up] = row + 1;
            endInsertRows();
        }
    });
    connect(&request, &ShareBrowser::treeNodeRemoved, this, [this](int up, int row) {
        // No parent means that the root itself went, which is the single top-level row.
        if (up == ShareFolderTree::NoNode) {
            beginRemoveRows({}, 0, 0);
            m_rootShown = false;
            endRemoveRows();
            return;
        }
        beginRemoveRows(indexOf(up), row, row);
        m_shown[up] = m_shown.value(up) - 1;
        endRemoveRows();
    });
}

const ShareFolderTree &ShareTreeModel::tree() const
{
    return m_request.tree();
}

void ShareTreeModel::reset()
{
    // Runs in the constructor and inside a model reset, so no row signals are needed here. Ids
    // below idBound() need not all be nodes, hence the test in the loop.
    m_shown.clear();
    m_rootShown = tree().root() != ShareFolderTree::NoNode;
    // What the tree holds now is shown at once.
    for (int id = 0; id < tree().idBound(); ++id) {
        if (tree().isNode(id))
            m_shown[id] = int(tree().children(id).size());
    }
}

ShareFolderTree::NodeId ShareTreeModel::nodeOf(const QModelIndex &index) const
{
    // An index of another model, such as a proxy's, holds an internal id that means nothing here.
    // An id that is no longer a node also gives NoNode.
    if (!index.isValid() || index.model() != this)
        return ShareFolderTree::NoNode;
    const ShareFolderTree::NodeId id = ShareFolderTree::NodeId(index.internalId());
    return tree().isNode(id) ? id : ShareFolderTree::NoNode;
}

QModelIndex ShareTreeModel::indexOf(ShareFolderTree::NodeId node) const
{
    if (!tree().isNode(node))
        return {};
    return createIndex(tree().row(node), 0, quintptr(node));
}

QModelIndex ShareTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row != 0 || !m_rootShown)
            return {};
        return createIndex(0, 0, quintptr(tree().root()));
    }
    const ShareFolderTree::NodeId up = nodeOf(parent);
    // The shown count holds back children not yet announced; the second bound keeps at() in range
    // should the tree hold fewer than were announced.
    if (up == ShareFolderTree::NoNode || row >= m_shown.value(up) ||
        row >= tree().children(up).size())
        return {};
    return createIndex(row, 0, quintptr(tree().children(up).at(row)));
}

QModelIndex ShareTreeModel::parent(const QModelIndex &child) const
{
    const ShareFolderTree::NodeId node = nodeOf(child);
    if (node == ShareFolderTree::NoNode)
        return {};
    return indexOf(tree().parent(node));
}

int ShareTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children. The invalid index passes this test, as its column is -1.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return m_rootShown ? 1 : 0;
    const ShareFolderTree::NodeId node = nodeOf(parent);
    return node == ShareFolderTree::NoNode ? 0 : m_shown.value(node);
}

int ShareTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

int ShareTreeModel::imageIndex(const QModelIndex &index) const
{
    const ShareFolderTree::NodeId node = nodeOf(index);
    return node == ShareFolderTree::NoNode ? -1 : int(tree().kind(node));
}

QVariant ShareTreeModel::data(const QModelIndex &index, int role) const
{
    const ShareFolderTree::NodeId node = nodeOf(index);
    if (node == ShareFolderTree::NoNode)
        return {};
    // A label cut by a narrow tree is read whole in its tooltip.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return tree().text(node);
    if (role == Qt::FontRole)
        return pathFont(QFont());
    if (role == ImageIndexRole)
        return int(tree().kind(node));
    return {};
}

} // namespace corvina
