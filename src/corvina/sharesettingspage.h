#pragma once

#include "registry/sharesnapshot.h"

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QTableView;

namespace corvina {

class Prompter;
class ShareEntryIconProxy;
class ShareRegistryModel;

// The page "공유설정": the share registry in shareList, its buttons and
// its popup menu fileListMenu.
class ShareSettingsPage : public QWidget
{
    Q_OBJECT
public:
    ShareSettingsPage(ShareRegistryModel &registry, Prompter &prompter, QWidget *parent = nullptr);

    void onAddFileTriggered();
    void onAddFolderTriggered();
    void onUnshareTriggered();
    void onSelectAllTriggered();
    void onSetCommentTriggered();
    void onSetPasswordTriggered();
    void onImportSambaClicked();
    void N2Click(); // properties of the selected entry
    void N3Click(); // opens the selected entry
    void updateFileListMenu();
    void onShareListHeaderClicked(int column);
    // Counts the shared folders' files again and shows the status text;
    // only while this page is the one shown.
    void showShareStatus();

Q_SIGNALS:
    void statusText(const QString &text);
    // importSambaButton: the computer's own shares join the registry.
    void importSystemSharesRequested();

private:
    void buildList();
    void buildMenu();
    QWidget *buildButtons();
    QAction *makeAction(const char *name, const char16_t *caption, const char16_t *hint,
                        void (ShareSettingsPage::*handler)());
    // Registry rows of the selection, ascending.
    QList<int> selectedRows() const;
    // Adds entries of one kind as one change; says so when the registry is full.
    void addEntries(const QStringList &paths, ShareKind kind);
    bool isShownPage() const;

    ShareRegistryModel &m_registry;
    Prompter &m_prompter;
    QString m_fileDialogFolder;

    QTableView *shareList = nullptr;
    ShareEntryIconProxy *m_iconProxy = nullptr;
    QPushButton *addFileButton = nullptr;
    QPushButton *addFolderButton = nullptr;
    QPushButton *importSambaButton = nullptr;
    QPushButton *unshareButton = nullptr;
    QMenu *fileListMenu = nullptr;
    QAction *addFileAction = nullptr;
    QAction *addFolderAction = nullptr;
    QAction *unshareAction = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *setCommentAction = nullptr;
    QAction *setPasswordAction = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
};

} // namespace corvina
