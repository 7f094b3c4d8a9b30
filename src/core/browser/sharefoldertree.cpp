#include "browser/sharefoldertree.h"

#include "common/commontexts.h"

namespace corvina {

qint64 treeNodeBytes(QStringView text)
{
    return 2 * text.size() + 200; // the node, its text, its index entry and its view item
}

void ShareFolderTree::clear()
{
    m_nodes.clear();
    m_children.clear();
    m_nodeCount = 0;
}

ShareFolderTree::NodeId ShareFolderTree::addRoot()
{
    clear();
    return addChild(NoNode, CommonTexts::rootNode(), Kind::Root);
}

int ShareFolderTree::row(NodeId id) const
{
    const NodeId up = parent(id);
    return up == NoNode ? 0 : int(children(up).indexOf(id));
}

ShareFolderTree::NodeId ShareFolderTree::childWithText(NodeId parent, const QString &text) const
{
    return m_children.value({parent, text}, NoNode);
}

ShareFolderTree::NodeId ShareFolderTree::addChild(NodeId parent, const QString &text, Kind kind)
{
    const NodeId id = NodeId(m_nodes.size());
    m_nodes.push_back({text, kind, parent, {}, false});
    if (parent != NoNode) {
        m_nodes[size_t(parent)].children.append(id);
        m_children.insert({parent, text}, id);
    }
    ++m_nodeCount;
    return id;
}

QList<QStringView> ShareFolderTree::folderComponents(const QString &directory)
{
    QList<QStringView> components;
    for (QStringView part : QStringView(directory).split(u'\\')) {
        if (part.isEmpty())
            break;
        components.append(part);
    }
    return components;
}

int ShareFolderTree::newNodesFor(const QString &owner, const QString &directory,
                                 qint64 *bytes) const
{
    *bytes = 0;
    if (root() == NoNode)
        return 0;
    NodeId node = childWithText(root(), owner);
    int added = 0;
    if (node == NoNode) {
        ++added;
        *bytes += treeNodeBytes(owner);
    }
    for (QStringView component : folderComponents(directory)) {
        if (node != NoNode)
            node = childWithText(node, component.toString());
        if (node == NoNode) {
            ++added;
            *bytes += treeNodeBytes(component);
        }
    }
    return added;
}

QList<ShareFolderTree::NodeId> ShareFolderTree::addRecordPath(const QString &owner,
                                                              const QString &directory)
{
    QList<NodeId> made;
    if (root() == NoNode)
        return made;
    NodeId node = childWithText(root(), owner);
    if (node == NoNode) {
        node = addChild(root(), owner, Kind::Owner);
        made.append(node);
    }
    const QList<QStringView> components = folderComponents(directory);
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString component = components[i].toString();
        if (const NodeId existing = childWithText(node, component); existing != NoNode) {
            node = existing;
            continue;
        }
        const bool drive = component.size() >= 2 && component[1] == u':';
        const bool last = i + 1 == components.size();
        const Kind kind = last ? (drive ? Kind::SharedDrive : Kind::SharedFolder)
                               : (drive ? Kind::Drive : Kind::Folder);
        node = addChild(node, component, kind);
        made.append(node);
    }
    return made;
}

ShareFolderTree::NodeId ShareFolderTree::folderNode(const QString &owner,
                                                    const QString &folder) const
{
    if (root() == NoNode)
        return NoNode;
    NodeId node = childWithText(root(), owner);
    for (QStringView component : folderComponents(folder)) {
        if (node == NoNode)
            break;
        node = childWithText(node, component.toString());
    }
    return node;
}

QStringList ShareFolderTree::owners() const
{
    QStringList names;
    if (root() != NoNode) {
        for (NodeId id : children(root()))
            names.append(text(id));
    }
    return names;
}

ShareFolderTree::NodePath ShareFolderTree::nodePath(NodeId id) const
{
    NodePath result;
    if (!isNode(id))
        return result;
    if (kind(id) == Kind::Owner) {
        result.owner = text(id);
        return result;
    }
    NodeId node = id;
    for (; node != NoNode && kind(node) >= Kind::Drive; node = parent(node))
        result.path = text(node) + u'\\' + result.path;
    if (node != NoNode && kind(node) == Kind::Owner)
        result.owner = text(node);
    return result;
}

void ShareFolderTree::forget(NodeId id)
{
    Node &node = m_nodes[size_t(id)];
    for (NodeId child : std::as_const(node.children))
        forget(child);
    if (node.parent != NoNode)
        m_children.remove({node.parent, node.text});
    node.removed = true;
    node.children.clear();
    --m_nodeCount;
}

std::pair<ShareFolderTree::NodeId, int> ShareFolderTree::removeNode(NodeId id)
{
    if (!isNode(id))
        return {NoNode, -1};
    const NodeId up = parent(id);
    const int place = row(id);
    forget(id);
    if (up != NoNode)
        m_nodes[size_t(up)].children.removeAt(place);
    return {up, place};
}

} // namespace corvina
