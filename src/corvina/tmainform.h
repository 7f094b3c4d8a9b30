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
class NetworkCheckForm;
class TDownForm;
class TRepCht_Form;
class TV_Chat;
class TWait_Form;
class Prompter;

// The main window: the two pages, the menu, the status bar, and the peer
// tree's handlers. Every rule lives in CorvinaCore; this only shows it and
// forwards the user's commands. The core outlives the window.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Messages and questions of the core and of this window go to prompter.
    TMainForm(CorvinaCore &core, Prompter &prompter, QWidget *parent = nullptr);
    ~TMainForm() override;

    CorvinaCore &core() { return m_core; }
    TDownForm &downForm() { return *m_downForm; }
    TV_Chat &chatForm() { return *m_chatForm; }
    TRepCht_Form *requestDialog() const;
    // The network check window, made on first use.
    NetworkCheckForm &networkCheckForm();
    Prompter &prompter() { return m_prompter; }

    void ShowStatus(const QString &text);
    QString statusText() const;

    // Runs the start-up sequence once; later calls do nothing.
    void FormActivate();
    bool startupFailed() const { return m_startupFailed; }

    void TVMI_DeleteNodeClick();
    void TV_PersonChange();
    void PM_PersonPopup();
    void MnuExpandAllClick();
    void MnuCollapseAllClick();

    void TVMI_ShareFileClick();
    void SB_SearchFileClick();
    void TV_ShareFileChange();
    void PM_DownFolderPopup();
    void MI_DeleteFolderClick();
    void MenuItem2Click(); // removes the selected rows from the file list
    void MI_SelectAllFileClick();
    void MI_InvertSelectFileClick();
    void MI_FileGetClick();
    void MI_DownFolderClick(int tag);
    void SB_DownloadListClick();
    void TVMI_VChatClick();
    void TVMI_PingClick();
    void SB_FileFolderOpenClick();
    void MnuNetworkCheckClick();
    void MnuFurtherAddressClick();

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
    void FormCloseQuery();

    CorvinaCore &m_core;
    Prompter &m_prompter;
    std::unique_ptr<TDownForm> m_downForm;
    std::unique_ptr<TV_Chat> m_chatForm;
    std::unique_ptr<TWait_Form> m_waitForm;
    std::unique_ptr<NetworkCheckForm> m_networkForm;
    QPointer<TRepCht_Form> m_requestDialog;
    bool m_startupBegun = false;
    bool m_startupFailed = false;
    bool m_closed = false;

    QTabWidget *PC_Message = nullptr;
    QWidget *TabSheet_FileShare = nullptr;
    QWidget *TabSheet_SetShare = nullptr;
    QLabel *m_statusPanels[3] = {};

    QLineEdit *E_SearchFileName = nullptr;
    QToolButton *SB_SearchFile = nullptr;
    QToolButton *SB_FileFolderOpen = nullptr;
    QToolButton *SB_DownloadList = nullptr;
    QLabel *L_SearchFileName = nullptr;
    QLabel *L_SearchFileCnt = nullptr;
    QTreeView *TV_ShareFile = nullptr;
    QTreeView *LV_ShareFile = nullptr;
    QTreeView *TV_Person = nullptr;
    ImageListProxy *m_personProxy = nullptr;
    ImageListProxy *m_shareListProxy = nullptr;

    QMenu *PM_Person = nullptr;
    QAction *TVMI_ShareFile = nullptr;
    QAction *TVMI_VChat = nullptr;
    QAction *TVMI_Ping = nullptr;
    QAction *TVMI_DeleteNode = nullptr;
    QTimer m_personChangeDelay;
    ImageListProxy *m_shareTreeProxy = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MI_FileGet = nullptr;
    QMenu *PM_DownFolder = nullptr;
    QAction *MI_DownFolder = nullptr;
    QAction *MI_DownFolderSub = nullptr;
    QAction *MI_DeleteFolder = nullptr;
    QTimer m_shareTreeChangeDelay;
};

} // namespace corvina
