#include "peers/persontreemodel.h"
#include "common/commontexts.h"

#include "messaging/peerdispatcher.h"
#include "messaging/wiremessages.h"

#include "common/asciitext.h"

namespace corvina {

PersonTreeModel::PersonTreeModel(QObject *parent) : ImageTreeModel(parent)
{
    m_clock.start();
    m_now = [this] { return m_clock.elapsed(); };
}

QVariant PersonTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (node->payload.kind == 'U' && node->payload.namesake)
            return QString(node->payload.name + u" (" + node->payload.address + u')');
        return node->payload.name;
    case ImageIndexRole:
        return node->image;
    case AddressRole:
        return node->payload.address;
    case KindRole:
        return QChar::fromLatin1(node->payload.kind);
    default:
        return {};
    }
}

QModelIndex PersonTreeModel::addRoot()
{
    return indexOf(
        appendChild(nullptr, {QString(), CommonTexts::rootNode(), 'G'}, PersonRootImage));
}

void PersonTreeModel::addComputer(const QString &workgroup, const QString &computer,
                                  const QString &senderIp)
{
    Node *root = firstTopLevel();
    if (!root)
        return;
    Node *group = nullptr;
    for (const auto &child : root->children) {
        if (child->payload.kind == 'G' && child->payload.name == workgroup) {
            group = child.get();
            break;
        }
    }
    const quint64 now = ++m_heardCount;
    const qint64 nowMs = m_now();
    const QString ip = senderIp.left(16);
    if (group) {
        for (const auto &child : group->children) {
            if (child->payload.kind == 'U' && child->payload.name == computer &&
                child->payload.address == ip) {
                child->payload.heard = now;
                child->payload.heardAtMs = nowMs;
                group->payload.heard = now;
                dropSilentNamesakes(group, child.get(), nowMs);
                return;
            }
        }
    }
    // What one address may make this computer hold is bounded, and so is
    // the whole tree: a flood of new names from a few addresses never
    // crowds out a newcomer from another, and at the bound of the tree the
    // computers heard least recently make room.
    if (m_computersByAddress.value(ip) >= MaxComputersPerAddress)
        return;
    if (!group && int(root->children.size()) >= MaxWorkgroups)
        dropLeastRecentWorkgroup();
    while (m_computers >= MaxComputers)
        dropLeastRecentComputer();
    // Dropping may have taken the workgroup itself.
    group = nullptr;
    for (const auto &child : root->children) {
        if (child->payload.kind == 'G' && child->payload.name == workgroup) {
            group = child.get();
            break;
        }
    }
    if (!group)
        group = appendChild(root, {QString(), workgroup, 'G', now}, PersonGroupImage);
    group->payload.heard = now;
    const Node *added = appendChild(group, {ip, computer, 'U', now, nowMs}, PersonComputerImage);
    ++m_computersByAddress[ip];
    ++m_computers;
    dropSilentNamesakes(group, added, nowMs);
    markNamesakes(group, computer);
}

void PersonTreeModel::dropSilentNamesakes(Node *group, const Node *heard, qint64 nowMs)
{
    QList<const Node *> silent;
    for (const auto &child : group->children) {
        if (child.get() != heard && child->payload.kind == 'U' &&
            child->payload.name == heard->payload.name &&
            nowMs - child->payload.heardAtMs > SilentAfterMs)
            silent.append(child.get());
    }
    for (const Node *gone : std::as_const(silent))
        removeNode(indexOf(gone));
    if (!silent.isEmpty())
        markNamesakes(group, heard->payload.name);
}

void PersonTreeModel::markNamesakes(Node *group, const QString &name)
{
    int count = 0;
    for (const auto &child : group->children)
        count += child->payload.kind == 'U' && child->payload.name == name;
    for (const auto &child : group->children) {
        if (child->payload.kind != 'U' || child->payload.name != name ||
            child->payload.namesake == (count > 1))
            continue;
        child->payload.namesake = count > 1;
        const QModelIndex index = indexOf(child.get());
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole});
    }
}

void PersonTreeModel::dropLeastRecentComputer()
{
    Node *root = firstTopLevel();
    Node *oldest = nullptr;
    for (const auto &group : root->children) {
        for (const auto &computer : group->children) {
            if (!oldest || computer->payload.heard < oldest->payload.heard)
                oldest = computer.get();
        }
    }
    if (!oldest) {
        m_computers = 0; // nothing left to drop
        return;
    }
    Node *group = oldest->parent;
    // A workgroup goes with its last computer.
    removeNode(indexOf(group->children.size() == 1 ? group : oldest));
}

void PersonTreeModel::dropLeastRecentWorkgroup()
{
    Node *root = firstTopLevel();
    Node *oldest = nullptr;
    for (const auto &group : root->children) {
        if (!oldest || group->payload.heard < oldest->payload.heard)
            oldest = group.get();
    }
    if (oldest)
        removeNode(indexOf(oldest));
}

void PersonTreeModel::removeNode(const QModelIndex &index)
{
    const Node *node = nodeOf(index);
    if (!node || index.model() != this)
        return;
    const auto forget = [this](const Node *computer) { forgetComputer(computer); };
    forget(node);
    for (const auto &child : node->children)
        forget(child.get());
    if (!node->parent) { // the root: everything goes
        for (const auto &group : node->children) {
            for (const auto &computer : group->children)
                forget(computer.get());
        }
    }
    // A computer's namesake left alone is shown without its address again.
    Node *group = node->payload.kind == 'U' ? node->parent : nullptr;
    const QString name = node->payload.name;
    ImageTreeModel::removeNode(index);
    if (group)
        markNamesakes(group, name);
}

void PersonTreeModel::forgetComputer(const Node *computer)
{
    if (computer->payload.kind != 'U')
        return;
    --m_computers;
    auto it = m_computersByAddress.find(computer->payload.address);
    if (it != m_computersByAddress.end() && --*it <= 0)
        m_computersByAddress.erase(it);
}

const PersonInfo *PersonTreeModel::info(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? &node->payload : nullptr;
}

void PersonTreeModel::registerHandlers(PeerDispatcher &dispatcher,
                                       std::function<bool(const QString &sender)> withinReach)
{
    // Taken on this thread, in the order they came.
    dispatcher.setEnvelopeHandler(Code::Presence, [this, withinReach](const PeerDatagram &d) {
        if (!withinReach(d.sender))
            return;
        const PresenceMessage presence = PresenceMessage::parse(d.text);
        addComputer(presence.workgroup, presence.computerName, d.sender);
    });
}

} // namespace corvina
