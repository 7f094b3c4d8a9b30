#include "persontreemodel.h"

#include "app/itemroles.h"

namespace corvina {

struct PersonTreeModel::Node
{
    TPersonInfo info;
    int image = 0;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

PersonTreeModel::PersonTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

PersonTreeModel::~PersonTreeModel() = default;

PersonTreeModel::Node *PersonTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex PersonTreeModel::indexOf(const Node *node) const
{
    if (!node)
        return {};
    const auto &siblings = node->parent ? node->parent->children : m_topLevel;
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == node)
            return createIndex(int(row), 0, const_cast<Node *>(node));
    }
    return {};
}

QModelIndex PersonTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *p = nodeOf(parent);
    const auto &children = p ? p->children : m_topLevel;
    if (size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex PersonTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int PersonTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node *p = nodeOf(parent);
    return int(p ? p->children.size() : m_topLevel.size());
}

int PersonTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant PersonTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->info.Name;
    case ImageIndexRole:
        return node->image;
    case AddressRole:
        return node->info.IP;
    case KindRole:
        return QChar::fromLatin1(node->info.Kind);
    default:
        return {};
    }
}

QModelIndex PersonTreeModel::appendChild(Node *parent, const TPersonInfo &info, int image)
{
    auto &siblings = parent ? parent->children : m_topLevel;
    const int row = int(siblings.size());
    beginInsertRows(indexOf(parent), row, row);
    auto node = std::make_unique<Node>();
    node->info = info;
    node->image = image;
    node->parent = parent;
    Node *raw = node.get();
    siblings.push_back(std::move(node));
    endInsertRows();
    return createIndex(row, 0, raw);
}

QModelIndex PersonTreeModel::addRoot()
{
    return appendChild(nullptr, {QString(), QString::fromUtf16(PersonRootText), 'G'},
                       PersonRootImage);
}

QModelIndex PersonTreeModel::root() const
{
    return index(0, 0);
}

void PersonTreeModel::AddPersonNode(const QString &workgroup, const QString &computer,
                                    const QString &senderIp)
{
    if (m_topLevel.empty())
        return;
    Node *root = m_topLevel.front().get();
    Node *group = nullptr;
    for (const auto &child : root->children) {
        if (child->info.Kind == 'G' && child->info.Name == workgroup) {
            group = child.get();
            break;
        }
    }
    if (!group)
        group = nodeOf(appendChild(root, {QString(), workgroup, 'G'}, PersonGroupImage));
    for (const auto &child : group->children) {
        if (child->info.Kind == 'U' && child->info.Name == computer)
            return;
    }
    appendChild(group, {senderIp.left(16), computer, 'U'}, PersonComputerImage);
}

void PersonTreeModel::removeNode(const QModelIndex &index)
{
    Node *node = nodeOf(index);
    if (!node || index.model() != this)
        return;
    auto &siblings = node->parent ? node->parent->children : m_topLevel;
    beginRemoveRows(index.parent(), index.row(), index.row());
    siblings.erase(siblings.begin() + index.row());
    endRemoveRows();
}

const TPersonInfo *PersonTreeModel::info(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? &node->info : nullptr;
}

int PersonTreeModel::imageIndex(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->image : -1;
}

} // namespace corvina
