#pragma once

#include "downloads/downloadlist.h"

#include <QWidget>

class QAction;
class QCloseEvent;
class QHideEvent;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace corvina {

class DownloadEngine;
class DownloadListModel;
class ImageListProxy;
class Prompter;
class QueueProgress;

// The download list window: shows the queue of the core's download engine
// and forwards its buttons and commands. Escape hides it; the queue runs on.
class DownloadListWindow : public QWidget
{
    Q_OBJECT
public:
    DownloadListWindow(DownloadEngine &engine, Prompter &prompter, QWidget *parent = nullptr);
    ~DownloadListWindow() override;

    // Shows the window in front of the others.
    void showInFront();
    // Where the window keeps its size and its columns between runs; read
    // now, written when the window hides or goes.
    void setLayoutFile(const QString &path);
    // Shows and chooses an entry (one that stood in the way of a request).
    void pointOut(quint64 id);
    DownloadListModel &listModel() { return *m_model; }
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);
    QList<quint64> selectedIds() const;
    void selectIds(const QList<quint64> &ids);

    void onMoveUpClicked();
    void onMoveDownClicked();
    void onOpenClicked();
    void onOpenFolderClicked();
    // The folder of the chosen entry's file (of the latest download when
    // none is chosen).
    void onOpenEntryFolderTriggered();
    void onSelectAllTriggered();
    void onRemoveFromListTriggered();
    void onDeleteFilesTriggered();
    void updateEntryMenu();

Q_SIGNALS:
    // The hint of the control under the mouse, for the main window's panel.
    void hint(const QString &text);

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The captions of the five counters: total, complete, waiting, failed, stopped.
    static QStringList counterCaptions();
    QToolButton *addButton(const char *name, const char *icon, const QString &hint);
    void showCounters(const DownloadCounters &counters);
    void showProgress();
    // Opens a file or a folder; without a program to open it with, says so
    // in the window.
    void openLocal(const QString &path);
    void saveLayout() const;

    DownloadEngine &m_engine;
    Prompter &m_prompter;
    QTableView *entryList = nullptr;
    DownloadListModel *m_model = nullptr;
    ImageListProxy *m_proxy = nullptr;
    bool m_descending[10] = {};
    QToolButton *stopButton = nullptr;
    QToolButton *startAllButton = nullptr;
    QToolButton *startSelectedButton = nullptr;
    QToolButton *moveUpButton = nullptr;
    QToolButton *moveDownButton = nullptr;
    QToolButton *openButton = nullptr;
    QToolButton *openFolderButton = nullptr;
    QMenu *entryMenu = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *removeFromListAction = nullptr;
    QAction *deleteFilesAction = nullptr;
    QAction *startOverAction = nullptr;
    QAction *openAction = nullptr;
    QAction *openFolderAction = nullptr;
    QAction *startAction = nullptr;
    QAction *stopAction = nullptr;
    QLabel *m_panels[5] = {};
    QLabel *m_progressLabel = nullptr; // the rate and the times left
    QLabel *m_noticeLabel = nullptr;   // what an action could not do
    QueueProgress *m_progress = nullptr;
    QString m_layoutFile;
};

} // namespace corvina
