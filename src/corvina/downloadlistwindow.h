#pragma once

#include "downloads/downloadlist.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace corvina {

class DownloadEngine;
class DownloadListModel;
class ImageListProxy;
class Prompter;

// The download list window: shows the queue of the core's download engine
// and forwards its buttons and commands. Escape hides it; the queue runs on.
class DownloadListWindow : public QWidget
{
    Q_OBJECT
public:
    DownloadListWindow(DownloadEngine &engine, Prompter &prompter, QWidget *parent = nullptr);

    // Shows the window in front of the others.
    void showInFront();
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
    void onSelectAllTriggered();
    void onRemoveFromListTriggered();
    void onDeleteFilesTriggered();
    void updateEntryMenu();

Q_SIGNALS:
    // The hint of the control under the mouse, for the main window's panel.
    void hint(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    // The captions of the five counters: total, complete, waiting, failed, stopped.
    static QStringList counterCaptions();
    QToolButton *addButton(const char *name, const char *icon, const QString &hint);
    void showCounters(const DownloadCounters &counters);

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
    QLabel *m_panels[5] = {};
};

} // namespace corvina
