#include "sharetreemodel.h"

#include "app/itemroles.h"

#include <QList>

namespace corvina {

struct ShareTreeModel::Node
{
    QString text;
    int image = 0;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    int row = 0; // position among the siblings, kept up to date
};

ShareTreeModel::ShareTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

ShareTreeModel::~ShareTreeModel() = default;

ShareTreeModel::Node *ShareTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex ShareTreeModel::indexOf(const Node *node) const
{
    return node ? createIndex(node->row, 0, const_cast<Node *>(node)) : QModelIndex();
}

QModelIndex ShareTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *p = nodeOf(parent);
    const auto &children = p ? p->children : m_topLevel;
    if (size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex ShareTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int ShareTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node *p = nodeOf(parent);
    return int(p ? p->children.size() : m_topLevel.size());
}

int ShareTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ShareTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    if (role == Qt::DisplayRole)
        return node->text;
    if (role == ImageIndexRole)
        return node->image;
    return {};
}

void ShareTreeModel::clear()
{
    if (m_topLevel.empty())
        return;
    beginResetModel();
    m_topLevel.clear();
    endResetModel();
}

ShareTreeModel::Node *ShareTreeModel::appendChild(Node *parent, const QString &text, int image)
{
    auto &siblings = parent ? parent->children : m_topLevel;
    const int row = int(siblings.size());
    beginInsertRows(indexOf(parent), row, row);
    auto node = std::make_unique<Node>();
    node->text = text;
    node->image = image;
    node->parent = parent;
    node->row = row;
    Node *raw = node.get();
    siblings.push_back(std::move(node));
    endInsertRows();
    return raw;
}

QModelIndex ShareTreeModel::addRoot()
{
    return indexOf(appendChild(nullptr, QString::fromUtf16(u"전체"), RootImage));
}

QModelIndex ShareTreeModel::root() const
{
    return index(0, 0);
}

ShareTreeModel::Node *ShareTreeModel::childWithText(Node *parent, const QString &text) const
{
    for (const auto &child : parent->children) {
        if (child->text == text)
            return child.get();
    }
    return nullptr;
}

void ShareTreeModel::addRecordPath(const QString &owner, const QString &directory)
{
    if (m_topLevel.empty())
        return;
    Node *node = m_topLevel.front().get();
    Node *ownerNode = childWithText(node, owner);
    node = ownerNode ? ownerNode : appendChild(node, owner, OwnerImage);

    // Components up to the first empty one; a directory that starts with
    // '\' (a network path) has none.
    QList<QStringView> components;
    for (QStringView part : QStringView(directory).split(u'\\')) {
        if (part.isEmpty())
            break;
        components.append(part);
    }
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString component = components[i].toString();
        if (Node *existing = childWithText(node, component)) {
            node = existing;
            continue;
        }
        const bool drive = component.size() >= 2 && component[1] == u':';
        const bool last = i + 1 == components.size();
        const int image = last ? (drive ? SharedDriveImage : SharedFolderImage)
                               : (drive ? DriveImage : FolderImage);
        node = appendChild(node, component, image);
    }
}

int ShareTreeModel::imageIndex(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->image : -1;
}

ShareTreeModel::NodePath ShareTreeModel::nodePath(const QModelIndex &index) const
{
    NodePath result;
    const Node *node = nodeOf(index);
    if (!node)
        return result;
    if (node->image == OwnerImage) {
        result.owner = node->text;
        return result;
    }
    for (; node && node->image >= DriveImage; node = node->parent)
        result.path = node->text + u'\\' + result.path;
    if (node && node->image == OwnerImage)
        result.owner = node->text;
    return result;
}

void ShareTreeModel::removeNode(const QModelIndex &index)
{
    Node *node = nodeOf(index);
    if (!node || index.model() != this)
        return;
    auto &siblings = node->parent ? node->parent->children : m_topLevel;
    const int row = node->row;
    beginRemoveRows(index.parent(), row, row);
    siblings.erase(siblings.begin() + row);
    for (size_t r = size_t(row); r < siblings.size(); ++r)
        siblings[r]->row = int(r);
    endRemoveRows();
}

} // namespace corvina
