#pragma once

#include "browser/rowmarking.h"
#include "browser/sharelistmodel.h"
#include "browser/sharetreemodel.h"
#include "sharelists/answerwait.h"

#include <QObject>
#include <QTimer>

namespace corvina {

// What the remote share browser holds between a list request (or a search)
// and its answers: the file list, the folder tree, the count of rows taken
// since the views were cleared, and the answer wait.
class ShareBrowser : public QObject
{
    Q_OBJECT
public:
    // The answer wait; the page stays disabled for (wait - 2000) ms and the
    // status text states it in whole seconds.
    static constexpr int AnswerWait = AnswerWaitMs;
    // The most rows the file list holds (a list request or a search).
    static constexpr int MaxRows = 100000;

    ShareBrowser(ShareListModel &list, ShareTreeModel &tree, QObject *parent = nullptr);

    ShareListModel &list() { return m_list; }
    ShareTreeModel &tree() { return m_tree; }
    int fileCount() const { return m_fileCount; }
    bool isWaiting() const { return Timer_FileShare.isActive(); }

    // Empties both views and the count, then adds the root "전체".
    void restart();
    // Starts the answer wait afresh.
    void startWait();

    // Whose answers the views take: nobody's until the user asks; after a
    // list request only the computer asked, after a search anyone's.
    void expectListFrom(const QString &address);
    void expectSearchAnswers();
    bool takesRecordsFrom(const QString &sender) const;
    bool takesNoShareFrom(const QString &sender) const;

    // A "@_+G" datagram: every record becomes a row and a path in the tree.
    void AddShareListRecords(const QString &text);
    // A "@_+N" answer.
    void noShareAnswer();

    // The rows that belong to a node of the folder tree, with the status text.
    RowMarking rowsForNode(const QModelIndex &node) const;

    // Sorts the file list by a column, flipping that column's direction.
    void sortByColumn(int column);

Q_SIGNALS:
    void fileCountChanged(int count);
    void statusMessage(const QString &text);
    void information(const QString &text);
    // A datagram was taken in (the GUI expands the tree).
    void recordsAdded();

private:
    void Timer_FileShareTimer();

    ShareListModel &m_list;
    ShareTreeModel &m_tree;
    int m_fileCount = 0;
    bool m_descending[ShareListModel::ColumnCount] = {};
    bool m_noShareShown = false;
    bool m_fullTold = false;
    enum class Asked { Nobody, OneComputer, Anyone } m_asked = Asked::Nobody;
    QString m_askedAddress;
    QTimer Timer_FileShare;
};

} // namespace corvina
