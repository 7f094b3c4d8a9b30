#pragma once

#include "app/corvinacore.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class QLabel;
class QTabWidget;
class QToolButton;

namespace corvina {

class BrowsePage;
class DesktopPresence;
class NetworkCheckWindow;
class PeerTreeView;
class DownloadListWindow;
class ChatRequestDialog;
class ChatWindow;
class ChatWaitWindow;
class Prompter;

// The main window: the two pages, the menu, the status bar, and the
// windows of downloads and chat. Every rule lives in CorvinaCore; this only
// shows it and forwards the user's commands. The core outlives the window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Messages and questions of the core and of this window go to prompter.
    MainWindow(CorvinaCore &core, Prompter &prompter, QWidget *parent = nullptr);
    ~MainWindow() override;

    CorvinaCore &core() { return m_core; }
    DownloadListWindow &downloadListWindow() { return *m_downloadListWindow; }
    ChatWindow &chatWindow() { return *m_chatWindow; }
    ChatRequestDialog *requestDialog() const;
    // The network check window, made on first use.
    NetworkCheckWindow &networkCheckWindow();
    Prompter &prompter() { return m_prompter; }

    void showStatus(const QString &text);

Q_SIGNALS:
    // A text went into the status panel (hints included).
    void statusShown(const QString &text);

public:
    QString statusText() const;

    // Runs the start-up sequence once; later calls do nothing.
    void startUpOnce();
    bool startupFailed() const { return m_startupFailed; }

    // The page "공유검색" and the peer tree on it.
    BrowsePage &browsePage() { return *m_browsePage; }
    PeerTreeView &peerTree() { return *m_peerTree; }

    // How the program lives on the desktop: tray, notifications, login.
    DesktopPresence &presence() { return *m_presence; }
    // Ends the program, whatever the tray: "끝내기" and "프로그램 종료".
    void quit();
    void showInFront();
    // Started at login (--minimized): to the tray when there is one, else a
    // minimized window.
    void startInBackground();

    void onExpandAllTriggered();
    void onCollapseAllTriggered();
    void onNetworkCheckTriggered();
    void onFurtherAddressesTriggered();
    void onShareHereTriggered();
    void onShareEverywhereToggled(bool everywhere);
    // The program went quiet on a network it never shared on, or shares
    // again: the menu follows, and the user is asked once a network.
    void onSharingChanged(bool sharesHere);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    QWidget *buildSetSharePage();
    void buildStatusBar();
    void buildChatWindows();
    void shutDown();

    CorvinaCore &m_core;
    Prompter &m_prompter;
    std::unique_ptr<DownloadListWindow> m_downloadListWindow;
    std::unique_ptr<ChatWindow> m_chatWindow;
    std::unique_ptr<ChatWaitWindow> m_chatWaitWindow;
    std::unique_ptr<NetworkCheckWindow> m_networkCheckWindow;
    QPointer<ChatRequestDialog> m_requestDialog;
    bool m_startupBegun = false;
    bool m_startupFailed = false;
    bool m_closed = false;
    bool m_quitting = false;
    DesktopPresence *m_presence = nullptr;

    QTabWidget *pages = nullptr;
    QWidget *shareSettingsPage = nullptr;
    QLabel *m_statusPanels[3] = {};
    QToolButton *m_notSharingButton = nullptr; // shown while quiet on this network
    QAction *m_shareHereAction = nullptr;
    QAction *m_shareEverywhereAction = nullptr;
    QStringList m_networksAskedAbout;

    BrowsePage *m_browsePage = nullptr;
    PeerTreeView *m_peerTree = nullptr;
};

} // namespace corvina
