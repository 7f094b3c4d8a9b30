#pragma once

#include "downloads/downloadqueuemodel.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace corvina {

class DownloadEngine;
class ImageListProxy;
class Prompter;

// The download list window: shows the queue of the core's download engine
// and forwards its buttons and commands. Escape hides it; the queue runs on.
class TDownForm : public QWidget
{
    Q_OBJECT
public:
    TDownForm(DownloadEngine &engine, QWidget *parent = nullptr);

    // Shows the window in front of the others.
    void showInFront();
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);

    void BB_UpwardClick();
    void BB_DownwardClick();
    void BB_OpenClick();
    void BB_OpenFolderClick();
    void MI_SelectAllClick();
    void MI_DeleteListClick();
    void MI_DeleteFileClick();
    void PopupMenu1Popup();

Q_SIGNALS:
    // The hint of the control under the mouse, for the main window's panel.
    void hint(const QString &text);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addButton(const char *name, const char *icon, const char16_t *hint);
    void UpdateCounters(const DownloadCounters &counters);

    DownloadEngine &m_engine;
    QTableView *LV_File = nullptr;
    ImageListProxy *m_proxy = nullptr;
    QToolButton *BB_Stop = nullptr;
    QToolButton *BB_StartAll = nullptr;
    QToolButton *BB_Start = nullptr;
    QToolButton *BB_Upward = nullptr;
    QToolButton *BB_Downward = nullptr;
    QToolButton *BB_Open = nullptr;
    QToolButton *BB_OpenFolder = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MI_SelectAll = nullptr;
    QAction *MI_DeleteList = nullptr;
    QAction *MI_DeleteFile = nullptr;
    QLabel *m_panels[5] = {};
};

} // namespace corvina
