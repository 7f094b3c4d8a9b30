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

// The page "공유설정": the share registry in LV_EnrollFile, its buttons and
// its popup menu PM_ShareFile.
class ShareSettingsPage : public QWidget
{
    Q_OBJECT
public:
    ShareSettingsPage(ShareRegistryModel &registry, Prompter &prompter, QWidget *parent = nullptr);

    void MI_AddFileClick();
    void MI_AddDirClick();
    void MI_DeleteFileClick();
    void MI_SelectAllClick();
    void MI_SetCommentClick();
    void MI_SetPasswordClick();
    void BB_AddWindowsClick();
    void N2Click(); // properties of the selected entry
    void N3Click(); // opens the selected entry
    void PM_ShareFilePopup();
    void LV_EnrollFileColumnClick(int column);
    // Counts the shared folders' files again and shows the status text;
    // only while this page is the one shown.
    void PC_MessageChange();

Q_SIGNALS:
    void statusText(const QString &text);
    // BB_AddWindows: the computer's own shares join the registry.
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

    QTableView *LV_EnrollFile = nullptr;
    ShareEntryIconProxy *m_iconProxy = nullptr;
    QPushButton *BB_AddFile = nullptr;
    QPushButton *BB_AddDir = nullptr;
    QPushButton *BB_AddWindows = nullptr;
    QPushButton *BB_DeleteFile = nullptr;
    QMenu *PM_ShareFile = nullptr;
    QAction *MI_AddFile = nullptr;
    QAction *MI_AddDir = nullptr;
    QAction *MI_DeleteFile = nullptr;
    QAction *MI_SelectAll = nullptr;
    QAction *MI_SetComment = nullptr;
    QAction *MI_SetPassword = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
};

} // namespace corvina
