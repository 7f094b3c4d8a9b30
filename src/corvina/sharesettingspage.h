#pragma once

#include "registry/sharesnapshot.h"

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QUrl;

namespace corvina {

class Prompter;
class ShareEntryIconProxy;
class ShareRegistry;
class ShareRegistryModel;

// The page "공유설정": the share registry in shareList, its buttons and
// its popup menu fileListMenu.
class ShareSettingsPage : public QWidget
{
    Q_OBJECT
public:
    ShareSettingsPage(ShareRegistry &registry, Prompter &prompter, QWidget *parent = nullptr);

    void onAddFileTriggered();
    void onAddFolderTriggered();
    void onUnshareTriggered();
    void onSelectAllTriggered();
    void onSetCommentTriggered();
    void onSetPasswordTriggered();
    void onImportSambaClicked();
    void onPropertiesTriggered(); // properties of the selected entry
    void onOpenTriggered();       // opens the selected entry
    void updateFileListMenu();
    void onShareListHeaderClicked(int column);
    // Counts the shared folders' files again and shows the status text;
    // only while this page is the one shown.
    void showShareStatus();
    // Files and folders dropped from a file manager: added as the buttons
    // add them (a file as a file entry, a folder as a folder entry). A drop
    // with anything but local files and folders is refused whole and told.
    void dropUrls(const QList<QUrl> &urls);

Q_SIGNALS:
    void statusText(const QString &text);
    // importSambaButton: the computer's own shares join the registry.
    void importSystemSharesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildList();
    void buildMenu();
    QWidget *buildButtons();
    QAction *makeAction(const char *name, const QString &caption, const QString &hint,
                        void (ShareSettingsPage::*handler)());
    // Registry rows of the selection, ascending.
    QList<int> selectedRows() const;
    // Adds entries of one kind as one change; says so when the registry is full.
    void addEntries(const QStringList &paths, ShareKind kind);
    bool isShownPage() const;

    ShareRegistry &m_registry;
    ShareRegistryModel *m_model = nullptr;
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
    QAction *propertiesAction = nullptr;
    QAction *openAction = nullptr;
};

} // namespace corvina
