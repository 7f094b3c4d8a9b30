/*
 * Presents the directory's workgroups and computers to Qt views as a one-column tree, three levels
 * deep, without copying any rows. An index carries just a position packed into its internal id:
 * index() and peerId() build it, parent() unpacks it, and choiceOf() turns it into a directory id
 * that data() looks up. Directory signals are passed on as model signals, while a timer finds
 * computers whose quiet state changed and has them redrawn. As ids hold rows, not identities, a
 * plain index must not be kept across an insertion or removal.
 */
#include "peertreemodel.h"

#include "common/commontexts.h"
#include "itemroles.h"
#include "peers/peerdirectory.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

namespace corvina {

namespace {

// An index's internal id: 0 the root, 1 + g a workgroup, and a computer
// its workgroup's row and its own, packed.
constexpr quintptr RootId = 0;
constexpr quintptr GroupBase = 1;
// The top bit marks a computer, so its id can never equal the root's 0 or a workgroup's small
// number.
constexpr quintptr PeerFlag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

// Group 2, row 5 becomes the flag plus 0x200005. The row has the low 20 bits to itself, so it must
// stay below 1,048,576 or it would spill into the group's bits.
quintptr peerId(int group, int row)
{
    return PeerFlag | (quintptr(group) << 20) | quintptr(row);
}

} // namespace

PeerTreeModel::PeerTreeModel(const PeerDirectory &peers, QObject *parent)
    : QAbstractItemModel(parent), m_peers(peers)
{
    // Going quiet is no event of the directory's: the time passing is.
    m_quietLook.setInterval(QuietLookMs);
    // The timer repeats, and m_quiet starts empty, so the first tick reports each computer that is
    // quiet by then.
    connect(&m_quietLook, &QTimer::timeout, this, &PeerTreeModel::lookForQuiet);
    m_quietLook.start();
    // The directory tells each change after it made it: the views are told
    // at once, before anything else can ask.
    connect(&peers, &PeerDirectory::workgroupAdded, this, [this](quint64, int row) {
        beginInsertRows(root(), row, row);
        endInsertRows();
    });
    connect(&peers, &PeerDirectory::workgroupRemoved, this, [this](const Workgroup &, int row) {
        beginRemoveRows(root(), row, row);
        endRemoveRows();
    });
    connect(&peers, &PeerDirectory::peerAdded, this, [this](quint64, int group, int row) {
        // index() checks the group against the directory as it is now, so the group must already
        // be in place when one of its computers is announced; otherwise the parent would come out
        // invalid, which means the top level.
        beginInsertRows(index(group, 0, root()), row, row);
        endInsertRows();
    });
    connect(&peers, &PeerDirectory::peerRemoved, this,
            [this](const Peer &, const QString &, int group, int row) {
                beginRemoveRows(index(group, 0, root()), row, row);
                endRemoveRows();
            });
    connect(&peers, &PeerDirectory::peerChanged, this, [this](quint64, int group, int row) {
        const QModelIndex changed = index(row, 0, index(group, 0, root()));
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    });
    connect(&peers, &PeerDirectory::cleared, this, [this] {
        // m_quiet keeps its old ids through the reset; the next look drops them, as indexOfPeer()
        // no longer finds a place for them.
        beginResetModel();
        endResetModel();
    });
}

// An invalid parent has the root as its one child, the root has the workgroups, a workgroup its
// computers, and a computer nothing. Rows past the end give an invalid index, not an error.
QModelIndex PeerTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, RootId) : QModelIndex();
    const quintptr id = parent.internalId();
    if (id == RootId)
        return row < m_peers.workgroups().size() ? createIndex(row, 0, GroupBase + quintptr(row))
                                                 : QModelIndex();
    if (id & PeerFlag)
        return {};
    const int group = int(id - GroupBase);
    if (group >= m_peers.workgroups().size() || row >= m_peers.workgroups()[group].peers.size())
        return {};
    return createIndex(row, 0, peerId(group, row));
}

// Works from the id alone, without asking the directory. The flag plus 0x200005 loses its flag, is
// shifted down to group 2, and yields the index with row 2 and id 3, the same one index() makes
// for that workgroup.
QModelIndex PeerTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == RootId)
        return {};
    const quintptr id = child.internalId();
    if (!(id & PeerFlag))
        return createIndex(0, 0, RootId);
    const int group = int((id & ~PeerFlag) >> 20);
    return createIndex(group, 0, GroupBase + quintptr(group));
}

int PeerTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return 1;
    const quintptr id = parent.internalId();
    if (id == RootId)
        return int(m_peers.workgroups().size());
    if (id & PeerFlag)
        return 0;
    const int group = int(id - GroupBase);
    return group < m_peers.workgroups().size() ? int(m_peers.workgroups()[group].peers.size()) : 0;
}

int PeerTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

int PeerTreeModel::imageIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const quintptr id = index.internalId();
    return id == RootId ? RootImage : (id & PeerFlag) ? ComputerImage : GroupImage;
}

// The model check matters because another model's internal ids, such as a proxy's, would be
// misread as positions here. Rows that no longer exist give the default choice, so callers get a
// directory id only for something still there.
PeerChoice PeerTreeModel::choiceOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const quintptr id = index.internalId();
    if (id == RootId)
        return {PeerChoice::Kind::Everyone, 0};
    if (!(id & PeerFlag)) {
        const int group = int(id - GroupBase);
        if (group >= m_peers.workgroups().size())
            return {};
        return {PeerChoice::Kind::Workgroup, m_peers.workgroups()[group].id};
    }
    const int group = int((id & ~PeerFlag) >> 20);
    // Keeps the low 20 bits, undoing the packing of peerId().
    const int row = int(id & ((quintptr(1) << 20) - 1));
    if (group >= m_peers.workgroups().size() || row >= m_peers.workgroups()[group].peers.size())
        return {};
    return {PeerChoice::Kind::Peer, m_peers.workgroups()[group].peers[row].id};
}

// The way back from choiceOf() for computers; an id the directory no longer places gives an
// invalid index.
QModelIndex PeerTreeModel::indexOfPeer(quint64 id) const
{
    const std::optional<PeerDirectory::PeerPlace> at = m_peers.placeOf(id);
    return at ? index(at->row, 0, index(at->group, 0, root())) : QModelIndex();
}

QVariant PeerTreeModel::data(const QModelIndex &index, int role) const
{
    // Every role passes through choiceOf() first, so an outdated position ends in an empty value
    // before any lookup.
    const PeerChoice choice = choiceOf(index);
    if (choice.kind == PeerChoice::Kind::Nothing)
        return {};
    if (role == ImageIndexRole)
        return imageIndex(index);
    if (choice.kind == PeerChoice::Kind::Everyone)
        return role == Qt::DisplayRole ? QVariant(CommonTexts::rootNode()) : QVariant();
    if (choice.kind == PeerChoice::Kind::Workgroup) {
        const Workgroup *group = m_peers.workgroup(choice.id);
        return role == Qt::DisplayRole && group ? QVariant(group->name) : QVariant();
    }
    const Peer *peer = m_peers.peer(choice.id);
    if (!peer)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return peer->namesake ? QString(peer->name + u" (" + peer->address + u')') : peer->name;
    case AddressRole:
        return peer->address;
    case Qt::ForegroundRole:
        // A computer not heard for a while is drawn as quiet.
        if (m_peers.isQuiet(*peer))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        // An empty value leaves the text in the view's own colour.
        return {};
    case Qt::ToolTipRole: {
        // heardAtMs is compared with the directory's clock, not the time of day, so the age is
        // worked out first and then taken off the present time: heard at 60000 with the clock at
        // 90000 is 30 seconds ago.
        const qint64 agoMs = m_peers.clockMs() - peer->heardAtMs;
        const QString heard = QDateTime::currentDateTime().addMSecs(-agoMs).toString(
            QLocale().timeFormat(QLocale::LongFormat));
        QString tip =
            m_peers.isQuiet(*peer)
                ? tr("%1: 한동안 알림이 없습니다(마지막으로 들은 때 %2)").arg(peer->address, heard)
                : tr("%1: 마지막으로 들은 때 %2").arg(peer->address, heard);
        if (m_channelTip) {
            if (const QString channel = m_channelTip(*peer); !channel.isEmpty())
                tip += u'\n' + channel;
        }
        return tip;
    }
    default:
        return {};
    }
}

void PeerTreeModel::lookForQuiet()
{
    // With 1 and 2 quiet last time and 2 and 3 now, the differences are 3, newly quiet, and 1,
    // heard again; 2 is not redrawn.
    QSet<quint64> quiet;
    for (const Workgroup &group : m_peers.workgroups()) {
        for (const Peer &peer : group.peers) {
            if (m_peers.isQuiet(peer))
                quiet.insert(peer.id);
        }
    }
    for (const QSet<quint64> &changed : {quiet - m_quiet, m_quiet - quiet}) {
        for (quint64 id : changed) {
            const QModelIndex at = indexOfPeer(id);
            // A computer that was quiet and has since been removed is in the difference too, but
            // has no index.
            if (at.isValid())
                Q_EMIT dataChanged(at, at, {Qt::ForegroundRole, Qt::ToolTipRole});
        }
    }
    m_quiet = std::move(quiet);
}

} // namespace corvina
