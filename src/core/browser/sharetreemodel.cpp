#include "browser/sharetreemodel.h"
#include "common/commontexts.h"

#include "common/asciitext.h"

#include <QList>

namespace corvina {

ShareTreeModel::ShareTreeModel(QObject *parent) : ImageTreeModel(parent) {}

QVariant ShareTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    if (role == Qt::DisplayRole)
        return node->payload;
    if (role == ImageIndexRole)
        return node->image;
    return {};
}

qint64 treeNodeBytes(QStringView text)
{
    return 2 * text.size() + 200; // the node, its text, its index entry and its view item
}

void ShareTreeModel::clear()
{
    removeAllNodes();
    m_children.clear();
    m_nodeCount = 0;
}

QModelIndex ShareTreeModel::addRoot()
{
    return indexOf(addChild(nullptr, CommonTexts::rootNode(), RootImage));
}

ShareTreeModel::Node *ShareTreeModel::childWithText(const Node *parent, const QString &text) const
{
    return m_children.value({parent, text});
}

ShareTreeModel::Node *ShareTreeModel::addChild(Node *parent, const QString &text, int image)
{
    Node *node = appendChild(parent, text, image);
    if (parent)
        m_children.insert({parent, text}, node);
    ++m_nodeCount;
    return node;
}

QList<QStringView> ShareTreeModel::folderComponents(const QString &directory)
{
    QList<QStringView> components;
    for (QStringView part : QStringView(directory).split(u'\\')) {
        if (part.isEmpty())
            break;
        components.append(part);
    }
    return components;
}

int ShareTreeModel::newNodesFor(const QString &owner, const QString &directory, qint64 *bytes) const
{
    *bytes = 0;
    const Node *node = firstTopLevel();
    if (!node)
        return 0;
    node = childWithText(node, owner);
    int added = 0;
    if (!node) {
        ++added;
        *bytes += treeNodeBytes(owner);
    }
    for (QStringView component : folderComponents(directory)) {
        if (node)
            node = childWithText(node, component.toString());
        if (!node) {
            ++added;
            *bytes += treeNodeBytes(component);
        }
    }
    return added;
}

void ShareTreeModel::addRecordPath(const QString &owner, const QString &directory)
{
    Node *node = firstTopLevel();
    if (!node)
        return;
    Node *ownerNode = childWithText(node, owner);
    node = ownerNode ? ownerNode : addChild(node, owner, OwnerImage);

    const QList<QStringView> components = folderComponents(directory);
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
        node = addChild(node, component, image);
    }
}

QModelIndex ShareTreeModel::indexOfFolder(const QString &owner, const QString &folder) const
{
    const Node *root = firstTopLevel();
    const Node *node = root ? childWithText(root, owner) : nullptr;
    for (QStringView component : folderComponents(folder)) {
        if (!node)
            break;
        node = childWithText(node, component.toString());
    }
    return indexOf(node);
}

ShareTreeModel::NodePath ShareTreeModel::nodePath(const QModelIndex &index) const
{
    NodePath result;
    const Node *node = nodeOf(index);
    if (!node)
        return result;
    if (node->image == OwnerImage) {
        result.owner = node->payload;
        return result;
    }
    for (; node && node->image >= DriveImage; node = node->parent)
        result.path = node->payload + u'\\' + result.path;
    if (node && node->image == OwnerImage)
        result.owner = node->payload;
    return result;
}

} // namespace corvina
