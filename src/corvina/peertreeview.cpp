#include "peertreeview.h"

#include "imagelists.h"
#include "peertreemodel.h"
#include "pingwindow.h"
#include "prompter.h"
#include "viewhelpers.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace corvina {

PeerTreeView::PeerTreeView(CorvinaCore &core, Prompter &prompter, QWidget *parent)
    : QTreeView(parent), m_core(core), m_prompter(prompter)
{
    setObjectName(QStringLiteral("peerTree"));
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    m_model = new PeerTreeModel(m_core.peers(), this);
    m_model->setChannelTip([this](const Peer &peer) { return channelTip(peer); });
    m_proxy = new ImageListProxy(personImages(), this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);

    peerTreeMenu = new QMenu(this);
    peerTreeMenu->setObjectName(QStringLiteral("peerTreeMenu"));
    listSharesAction = makeAction(this, "listSharesAction", tr("공개한 파일목록 보기"),
                                  tr("선택한 컴퓨터의 공개된 파일목록을 가져옵니다."));
    chatAction = makeAction(this, "chatAction", tr("1:1 채팅 신청하기"),
                            tr("선택한 사용자에게 1:1 채팅을 신청합니다."));
    pingAction = makeAction(this, "pingAction", tr("사용자 컴퓨터 Ping"),
                            tr("선택한 사용자의 PC가 Up 상태인지 Down 상태인지를 검사합니다."));
    acceptIdentityAction =
        makeAction(this, "acceptIdentityAction", tr("바뀐 신원 받아들이기"),
                   tr("이 컴퓨터의 새 확인 코드를 그 컴퓨터에서 확인했을 때만 받아들이세요."));
    connect(acceptIdentityAction, &QAction::triggered, this, [this] {
        if (const Peer *peer = currentPeer(); peer && m_core.channels())
            m_core.channels()->forget(peer->name);
    });
    allowClearAction = makeAction(
        this, "allowClearAction", tr("채널이 없을 때 암호화 없이 받기"),
        tr("이 컴퓨터의 채널에 닿지 않을 때 파일을 예전 방식(암호화 없음)으로 받습니다."));
    allowClearAction->setCheckable(true);
    connect(allowClearAction, &QAction::toggled, this, [this](bool allowed) {
        if (const Peer *peer = currentPeer())
            m_core.allowInTheClear(peer->name, allowed);
    });
    removeNodeAction = makeAction(this, "removeNodeAction", tr("삭제"),
                                  tr("선택한 그룹 또는 컴퓨터를 삭제합니다."));
    connect(listSharesAction, &QAction::triggered, this, &PeerTreeView::onListSharesTriggered);
    connect(chatAction, &QAction::triggered, this, &PeerTreeView::onChatTriggered);
    connect(pingAction, &QAction::triggered, this, &PeerTreeView::onPingTriggered);
    removeNodeAction->setShortcut(QKeySequence::Delete);
    removeNodeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(removeNodeAction, &QAction::triggered, this, &PeerTreeView::onRemoveNodeTriggered);
    peerTreeMenu->addAction(listSharesAction);
    peerTreeMenu->addAction(chatAction);
    peerTreeMenu->addAction(pingAction);
    peerTreeMenu->addAction(acceptIdentityAction);
    peerTreeMenu->addAction(allowClearAction);
    peerTreeMenu->addSeparator();
    peerTreeMenu->addAction(removeNodeAction);
    addAction(removeNodeAction);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updatePeerTreeMenu();
        peerTreeMenu->popup(viewport()->mapToGlobal(pos));
    });
    // Double click or Enter on a computer lists its files; on a group it
    // opens or closes, as a tree does.
    connect(this, &QAbstractItemView::activated, this, [this] {
        updatePeerTreeMenu();
        if (currentPeer() && listSharesAction->isEnabled())
            onListSharesTriggered();
    });
    // The tree shows the computers as they come: each group opens when its
    // first computers arrive, the root when its first group does.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        if (!parent.isValid() || !isExpanded(parent))
            expand(parent.isValid() ? parent : m_proxy->index(0, 0));
    });

    m_selectionChangeDelay.setSingleShot(true);
    m_selectionChangeDelay.setInterval(50);
    connect(&m_selectionChangeDelay, &QTimer::timeout, this, &PeerTreeView::onPeerSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        updatePeerTreeMenu(); // keeps the Delete key off the root
        m_selectionChangeDelay.start();
    });
    updatePeerTreeMenu();
}

// Any mouse button selects the node under the pointer, so the popup acts on
// the node it was opened over.
void PeerTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        setCurrentIndex(index);
    QTreeView::mousePressEvent(event);
}

PeerChoice PeerTreeView::currentChoice() const
{
    return m_model->choiceOf(m_proxy->mapToSource(currentIndex()));
}

const Peer *PeerTreeView::currentPeer() const
{
    const PeerChoice choice = currentChoice();
    return choice.kind == PeerChoice::Kind::Peer ? m_core.peers().peer(choice.id) : nullptr;
}

void PeerTreeView::updatePeerTreeMenu()
{
    const PeerMenuState state =
        peerMenuState(m_core.peers(), currentChoice(), m_core.env().localIp);
    listSharesAction->setEnabled(state.shareFile);
    chatAction->setEnabled(state.chat);
    pingAction->setEnabled(state.ping);
    removeNodeAction->setEnabled(state.deleteNode);
    const Peer *peer = currentPeer();
    const std::optional<ChannelDirectory::Status> channel =
        peer && m_core.channels() ? m_core.channels()->status(peer->address) : std::nullopt;
    acceptIdentityAction->setVisible(channel && channel->computer == peer->name &&
                                     channel->state == ChannelDirectory::State::IdentityChanged);
    // Only for a computer known by its identity: the others come the
    // described way anyway.
    const QSignalBlocker quiet(allowClearAction);
    allowClearAction->setVisible(channel && channel->computer == peer->name &&
                                 !channel->pinned.isEmpty());
    allowClearAction->setChecked(peer && m_core.allowsInTheClear(peer->name));
}

QString PeerTreeView::channelTip(const Peer &peer) const
{
    ChannelDirectory *channels = m_core.channels();
    const std::optional<ChannelDirectory::Status> channel =
        channels ? channels->status(peer.address) : std::nullopt;
    if (!channel || channel->computer != peer.name)
        return tr("Corvina 채널 없음(예전 방식으로 주고받습니다)");
    switch (channel->state) {
    case ChannelDirectory::State::Verified:
        return tr("Corvina 신원 확인됨, 확인 코드 %1: 목록과 파일은 암호화된 채널로 받습니다")
            .arg(verificationCode(channel->proven));
    case ChannelDirectory::State::IdentityChanged:
        return tr("신원이 바뀌었습니다! 예전 확인 코드 %1, 지금 %2")
            .arg(verificationCode(channel->pinned), verificationCode(channel->proven));
    case ChannelDirectory::State::Unreachable:
        return m_core.allowsInTheClear(peer.name)
                   ? tr("Corvina 채널에 닿지 않습니다(방화벽?): 파일은 암호화 없이 받습니다")
                   : tr("Corvina 채널에 닿지 않습니다(방화벽?): 허락 없이는 파일을 받지 않습니다");
    case ChannelDirectory::State::Offered:
        return tr("Corvina 신원을 확인하고 있습니다");
    }
    return {};
}

void PeerTreeView::onPeerSelectionChanged()
{
    if (!m_request)
        return;
    const RowMarking marking = markOwnerRows(m_core.peers(), currentChoice(), m_request->records());
    Q_EMIT ownerRowsMarked(marking.rows);
    Q_EMIT statusMessage(marking.status);
}

void PeerTreeView::onRemoveNodeTriggered()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !removeNodeAction->isEnabled())
        return;
    const QPersistentModelIndex above = indexAbove(current);
    if (m_proxy->rowCount(current) > 0 &&
        !m_prompter.question(tr("선택한 그룹에 포함된 컴퓨터가 있습니다") + u'\n' +
                             tr("삭제하시겠습니까?")))
        return;
    setUpdatesEnabled(false);
    const PeerChoice choice = currentChoice();
    if (choice.kind == PeerChoice::Kind::Peer)
        m_core.peers().removePeer(choice.id);
    else if (choice.kind == PeerChoice::Kind::Workgroup)
        m_core.peers().removeWorkgroup(choice.id);
    if (above.isValid())
        setCurrentIndex(above);
    setUpdatesEnabled(true);
}

void PeerTreeView::onListSharesTriggered()
{
    const Peer *peer = currentPeer();
    if (!peer)
        return;
    const Peer chosen = *peer; // the directory may change while answers arrive
    Q_EMIT listSharesRequested(chosen.name, chosen.address);
}

void PeerTreeView::onChatTriggered()
{
    if (const Peer *peer = currentPeer())
        m_core.chat().request(peer->address);
}

void PeerTreeView::onPingTriggered()
{
    const Peer *peer = currentPeer();
    if (!peer)
        return;
    // Beside the program, not over it: it goes when it is closed.
    auto *ping =
        new PingWindow(m_core.createPingRun(), peer->name, peer->address, m_prompter, window());
    connect(ping, &QDialog::finished, ping, &QObject::deleteLater);
    ping->show();
}

} // namespace corvina
