#include "peers/persontreemodel.h"

#include "common/asciitext.h"

namespace corvina {

PersonTreeModel::PersonTreeModel(QObject *parent) : ImageTreeModel(parent) {}

QVariant PersonTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->payload.Name;
    case ImageIndexRole:
        return node->image;
    case AddressRole:
        return node->payload.IP;
    case KindRole:
        return QChar::fromLatin1(node->payload.Kind);
    default:
        return {};
    }
}

QModelIndex PersonTreeModel::addRoot()
{
    return indexOf(
        appendChild(nullptr, {QString(), QString::fromUtf16(RootNodeText), 'G'}, PersonRootImage));
}

void PersonTreeModel::AddPersonNode(const QString &workgroup, const QString &computer,
                                    const QString &senderIp)
{
    Node *root = firstTopLevel();
    if (!root)
        return;
    Node *group = nullptr;
    for (const auto &child : root->children) {
        if (child->payload.Kind == 'G' && child->payload.Name == workgroup) {
            group = child.get();
            break;
        }
    }
    if (!group)
        group = appendChild(root, {QString(), workgroup, 'G'}, PersonGroupImage);
    for (const auto &child : group->children) {
        if (child->payload.Kind == 'U' && child->payload.Name == computer)
            return;
    }
    appendChild(group, {senderIp.left(16), computer, 'U'}, PersonComputerImage);
}

const TPersonInfo *PersonTreeModel::info(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? &node->payload : nullptr;
}

} // namespace corvina
