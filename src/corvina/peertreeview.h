#pragma once

#include "app/corvinacore.h"
#include "peers/peerselection.h"

#include <QTimer>
#include <QTreeView>

class QAction;
class QMenu;

namespace corvina {

class ImageListProxy;
class PeerTreeModel;
class Prompter;
class ShareBrowser;

// The tree of workgroups and computers heard, with its commands: list a
// computer's shares, ask it for a chat, ping it, remove a node.
class PeerTreeView : public QTreeView
{
    Q_OBJECT
public:
    PeerTreeView(CorvinaCore &core, Prompter &prompter, QWidget *parent = nullptr);

    void updatePeerTreeMenu();
    // The tooltip's line of the computer's encrypted channel.
    QString channelTip(const Peer &peer) const;
    void onPeerSelectionChanged();
    void onListSharesTriggered();
    void onChatTriggered();
    void onPingTriggered();
    void onRemoveNodeTriggered();

Q_SIGNALS:
    void statusMessage(const QString &text);
    // The rows of the chosen computer's files in the file list.
    void ownerRowsMarked(const QList<int> &rows);
    // A computer's list is about to be asked for: the browse page comes up.
    // The user asked for a computer's list.
    void listSharesRequested(const QString &computerName, const QString &address);

protected:
    void mousePressEvent(QMouseEvent *event) override;

public:
    // The browse page's request, whose rows an owner's choice marks.
    void setShareList(const ShareBrowser *request) { m_request = request; }
    PeerTreeModel &peerModel() { return *m_model; }

private:
    const ShareBrowser *m_request = nullptr;
    PeerChoice currentChoice() const;
    const Peer *currentPeer() const;
    PeerTreeModel *m_model = nullptr;

    CorvinaCore &m_core;
    Prompter &m_prompter;
    ImageListProxy *m_proxy = nullptr;
    QMenu *peerTreeMenu = nullptr;
    QAction *listSharesAction = nullptr;
    QAction *chatAction = nullptr;
    QAction *pingAction = nullptr;
    QAction *removeNodeAction = nullptr;
    QAction *acceptIdentityAction = nullptr;
    QAction *allowClearAction = nullptr;
    QTimer m_selectionChangeDelay;
};

} // namespace corvina
