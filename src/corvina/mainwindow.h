#pragma once

#include "app/corvinacore.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace corvina {

class ImageListProxy;
class NetworkCheckWindow;
class DownloadListWindow;
class ChatRequestDialog;
class ChatWindow;
class ChatWaitWindow;
class Prompter;

// The main window: the two pages, the menu, the status bar, and the peer
// tree's handlers. Every rule lives in CorvinaCore; this only shows it and
// forwards the user's commands. The core outlives the window.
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
    QString statusText() const;

    // Runs the start-up sequence once; later calls do nothing.
    void startUpOnce();
    bool startupFailed() const { return m_startupFailed; }

    void onRemoveNodeTriggered();
    void onPeerSelectionChanged();
    void updatePeerTreeMenu();
    void onExpandAllTriggered();
    void onCollapseAllTriggered();

    void onListSharesTriggered();
    void onSearchClicked();
    void onFolderSelectionChanged();
    void updateFolderTreeMenu();
    void onRemoveFolderRowsTriggered();
    void onRemoveRowsTriggered(); // removes the selected rows from the file list
    void onSelectAllFilesTriggered();
    void onInvertSelectionTriggered();
    void onDownloadFilesTriggered();
    void onDownloadFolderTriggered(int tag);
    void onDownloadListClicked();
    void onChatTriggered();
    void onPingTriggered();
    void onDownloadFolderClicked();
    void onNetworkCheckTriggered();
    void onFurtherAddressesTriggered();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    QWidget *buildFileSharePage();
    QWidget *buildSetSharePage();
    void buildStatusBar();
    void buildPersonTree();
    void buildShareViews();
    void selectNodeUnderMouse(QTreeView *tree, QEvent *event);
    void removeSelectedFileRows();
    void lockBrowsePage(bool locked);
    void buildChatWindows();
    QList<int> selectedFileRows() const;
    // The confirmation dialog for several files or a folder: the folder and
    // the mode, or nothing when the user closed it.
    std::optional<DownloadDestination> confirmDestination();
    void shutDown();

    CorvinaCore &m_core;
    Prompter &m_prompter;
    std::unique_ptr<DownloadListWindow> m_downloadListWindow;
    std::unique_ptr<ChatWindow> m_chatWindow;
    std::unique_ptr<ChatWaitWindow> m_chatWaitWindow;
    std::unique_ptr<NetworkCheckWindow> m_networkForm;
    QPointer<ChatRequestDialog> m_requestDialog;
    bool m_startupBegun = false;
    bool m_startupFailed = false;
    bool m_closed = false;

    QTabWidget *pages = nullptr;
    QWidget *browsePage = nullptr;
    QWidget *shareSettingsPage = nullptr;
    QLabel *m_statusPanels[3] = {};

    QLineEdit *searchEdit = nullptr;
    QToolButton *searchButton = nullptr;
    QToolButton *downloadFolderButton = nullptr;
    QToolButton *downloadListButton = nullptr;
    QLabel *browseTitleLabel = nullptr;
    QLabel *fileCountLabel = nullptr;
    QTreeView *folderTree = nullptr;
    QTreeView *fileList = nullptr;
    QTreeView *peerTree = nullptr;
    ImageListProxy *m_personProxy = nullptr;
    ImageListProxy *m_shareListProxy = nullptr;

    QMenu *peerTreeMenu = nullptr;
    QAction *listSharesAction = nullptr;
    QAction *chatAction = nullptr;
    QAction *pingAction = nullptr;
    QAction *removeNodeAction = nullptr;
    QTimer m_personChangeDelay;
    ImageListProxy *m_shareTreeProxy = nullptr;
    QMenu *entryMenu = nullptr;
    QAction *downloadFilesAction = nullptr;
    QMenu *folderTreeMenu = nullptr;
    QAction *downloadFolderAction = nullptr;
    QAction *downloadFolderTreeAction = nullptr;
    QAction *removeFolderRowsAction = nullptr;
    QTimer m_shareTreeChangeDelay;
};

} // namespace corvina
