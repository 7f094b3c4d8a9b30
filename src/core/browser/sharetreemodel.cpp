#include "browser/sharetreemodel.h"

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

void ShareTreeModel::clear()
{
    removeAllNodes();
}

QModelIndex ShareTreeModel::addRoot()
{
    return indexOf(appendChild(nullptr, QString::fromUtf16(RootNodeText), RootImage));
}

ShareTreeModel::Node *ShareTreeModel::childWithText(Node *parent, const QString &text) const
{
    for (const auto &child : parent->children) {
        if (child->payload == text)
            return child.get();
    }
    return nullptr;
}

void ShareTreeModel::addRecordPath(const QString &owner, const QString &directory)
{
    Node *node = firstTopLevel();
    if (!node)
        return;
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
