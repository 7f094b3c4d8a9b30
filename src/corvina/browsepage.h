#pragma once

#include "app/corvinacore.h"
#include "downloadpicker.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeView;

namespace corvina {

class DownloadConfirmDialog;

class ImageListProxy;
class Prompter;
class ShareListModel;
class ShareTreeModel;

// The page "공유검색": the search bar, the remote folder tree and the file
// list with their menus, and the download commands that start from them.
// The peer tree is placed on the page below the folder tree.
class BrowsePage : public QWidget
{
    Q_OBJECT
public:
    BrowsePage(CorvinaCore &core, Prompter &prompter, QWidget *peerTree, QWidget *parent = nullptr);

    // The page's own list request or search, and what it brought.
    ShareBrowser &browser() { return m_browser; }
    DownloadPicker &picker() { return m_picker; }
    ShareListModel &listModel() { return *m_listModel; }
    ShareTreeModel &treeModel() { return *m_treeModel; }
    QTreeView *folderTree() const { return m_folderTree; }
    // Asks a computer for its list; the page takes no input while the
    // first answers come in.
    void listShares(const QString &computerName, const QString &address);
    QTreeView *fileList() const { return m_fileList; }
    // Before another computer's list comes in: the search text goes.
    void clearSearch();
    // Ctrl+F: the search box, its text chosen.
    void focusSearch();
    // F5: the last listing or search once more; false when there was none.
    bool refresh();
    // Marks the rows in the file list (the peer tree chose an owner).
    void markRows(const QList<int> &rows);

    void onSearchClicked();
    void onFolderSelectionChanged();
    void updateFolderTreeMenu();
    void onRemoveFolderRowsTriggered();
    void onRemoveRowsTriggered(); // removes the selected rows from the file list
    void onSelectAllFilesTriggered();
    void onInvertSelectionTriggered();
    void onDownloadFilesTriggered();
    void onDownloadFolderTriggered(int tag);

Q_SIGNALS:
    void statusMessage(const QString &text);
    // A listing or search ended in an outcome that is no error, told on the
    // page (nothing shared, nothing found, no answer).
    void outcomeTold(const QString &text);
    void downloadListRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildSearchBar();
    void buildFolderTree();
    void buildFileList();
    void lock(bool locked);
    // The status text while the first answers are awaited.
    void tellWaiting(const QString &what);
    void onNoSharesAnswered();
    void onNothingFound();
    void tellOutcome(const QString &text);
    void removeSelectedFileRows();
    QList<int> selectedFileRows() const;
    // The confirmation dialog for several files or a folder: the folder and
    // the mode, or nothing when the user closed it. describe tells the
    // dialog what is chosen.
    std::optional<DownloadDestination>
    confirmDestination(const std::function<void(DownloadConfirmDialog &)> &describe = {});
    void openDownloadFolder();
    // While the listing still streams: how many rows came, and a folder
    // chosen meanwhile that waits for the whole list.
    void tellStreaming();
    void plannedFolderListed();

    CorvinaCore &m_core;
    Prompter &m_prompter;
    ShareBrowser m_browser;
    DownloadPicker m_picker;
    ShareListModel *m_listModel = nullptr;
    ShareTreeModel *m_treeModel = nullptr;
    // A folder chosen for download while its listing streamed: planned
    // once the listing ended, from all its rows.
    struct FolderAwaitingList
    {
        ShareFolderTree::NodeId node;
        int tag = 0;
        DownloadDestination destination;
    };
    std::optional<FolderAwaitingList> m_folderAwaitingList;
    bool m_streamingShown = false; // the status tells the rows so far

    QLineEdit *searchEdit = nullptr;
    QToolButton *searchButton = nullptr;
    QToolButton *downloadFolderButton = nullptr;
    QToolButton *downloadListButton = nullptr;
    QLabel *browseTitleLabel = nullptr;
    QLabel *fileCountLabel = nullptr;
    QLabel *outcomeLabel = nullptr;
    QTreeView *m_folderTree = nullptr;
    QTreeView *m_fileList = nullptr;
    ImageListProxy *m_shareListProxy = nullptr;
    ImageListProxy *m_shareTreeProxy = nullptr;
    QMenu *fileListMenu = nullptr;
    QAction *downloadFilesAction = nullptr;
    QMenu *folderTreeMenu = nullptr;
    QAction *downloadFolderAction = nullptr;
    QAction *downloadFolderTreeAction = nullptr;
    QAction *removeFolderRowsAction = nullptr;
    QTimer m_folderChangeDelay;
    QString m_listedName; // the computer last listed, for F5
    QString m_searched;   // the last search, for F5
};

} // namespace corvina
