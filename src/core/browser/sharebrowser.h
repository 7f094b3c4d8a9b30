#pragma once

#include "browser/rowmarking.h"
#include "browser/sharefoldertree.h"
#include "sharelists/answerwait.h"
#include "sharelists/sharelistpacker.h"
#include "sharelists/sharerecord.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <QObject>
#include <QTimer>

namespace corvina {

// One caller's list request or search and what its answers brought, as
// values: the records, the folder tree, the count of rows taken since it
// was cleared, and the answer wait. Each caller (the window's browse page,
// a script on the bus) holds requests of its own; the core hands every
// answer to each request that awaits it. Every change is told by a signal,
// so that a view follows without reading everything again.
class ShareBrowser : public QObject
{
    Q_OBJECT
public:
    // The answer wait; the page stays disabled for (wait - 2000) ms and the
    // status text states it in whole seconds.
    static constexpr int AnswerWait = AnswerWaitMs;
    // What other computers can make the browser hold, whatever they send:
    // rows (a real LAN: 150 computers answering a search with 1,000 files
    // each), bytes (rows of long names and comments), folder nodes, and
    // folder depth (a record deeper than any real folder is dropped).
    static constexpr int MaxRows = 150000;
    static constexpr qint64 MaxHeldBytes = 96 * 1024 * 1024;
    static constexpr int MaxTreeNodes = 100000;
    static constexpr int MaxFolderDepth = 64;
    // An answer spreads over datagrams paced by the packing pause: a
    // computer that answers goes on being heard while its datagrams keep
    // coming at that pace.
    static constexpr int AnswerGapMs = ShareListPauseMs + 3000;

    // The first answers are awaited this long after the request went out.
    static constexpr int FirstAnswersMs = AnswerWait - 2000;

    explicit ShareBrowser(QObject *parent = nullptr);

    // Never the same for two requests of one run.
    quint64 id() const { return m_id; }
    const QList<ShareRecord> &records() const { return m_records; }
    const ShareRecord &record(int row) const { return m_records.at(row); }
    int recordCount() const { return int(m_records.size()); }
    const ShareFolderTree &tree() const { return m_tree; }
    int fileCount() const { return m_fileCount; }
    bool isWaiting() const { return m_answerTimer.isActive(); }

    // Empties both views and the count, then adds the root "전체".
    void restart();
    // Starts the answer wait afresh.
    void startWait();
    // What the request asked for: nothing yet, one computer's list, or a
    // search of everyone's.
    enum class Asked { Nobody, OneComputer, Anyone };
    Asked asked() const { return m_asked; }
    const QString &askedAddress() const { return m_askedAddress; }

    // Whose answers the views take: nobody's until the user asks; after a
    // list request only the computer asked, after a search anyone's; and
    // only while the answers are awaited: a computer's first datagram
    // within the answer wait, each further one within the answer gap of
    // its last. Taking a datagram counts it as heard.
    void expectListFrom(const QString &address);
    // This list request joins another caller's request for the same list,
    // still under way: the rows that one took so far, and the rest as they
    // come (the computer is not asked twice, so nobody gets its list twice).
    void joinListOf(const ShareBrowser &other);
    // A search takes every computer's answers within its wait; of what a
    // computer sends while another caller lists it, the search keeps only
    // the records its query matches (by name, owner or comment, as the
    // answerers match), each file once. A null query keeps all.
    void expectSearchAnswers(const QString &query = QString());
    bool takesRecordsFrom(const QString &sender);
    bool takesNoShareFrom(const QString &sender) const;
    // Answers are still taken from someone (asked, and within the wait or
    // the gap of a computer that answers).
    bool awaitsAnswers() const { return m_endWatch.isActive(); }

    // The bytes the views hold, as estimated for the bound.
    qint64 heldBytes() const { return m_heldBytes; }
    bool isFullTold() const { return m_fullTold; }

    // A "@_+G" datagram: every record becomes a row and a path in the tree.
    void addShareListRecords(const QString &text);
    // A "@_+G" datagram as it arrives: the first of a stream goes in at
    // once, what follows in batches at most every BatchIntervalMs (every
    // LongListBatchIntervalMs once the list holds LongListRows), each batch
    // one insert into the views, so that thousands of rows a second never
    // hold up the window.
    // sift: the datagram may answer another caller's request (a search
    // keeps only what matches its query, a list each file once) (its
    // sender is being listed): a search keeps only what its query matches
    // of it, each file once.
    void takeShareListDatagram(const QString &text, bool sift = false);
    static constexpr int BatchIntervalMs = 250;
    static constexpr int LongListRows = 20000;
    static constexpr int LongListBatchIntervalMs = 1000;
    static constexpr int MaxDatagramsPerTurn = 64;
    // A "@_+N" answer.
    void noShareAnswer();
    // Everything asked for came (a list whose end was told): the answers
    // end now, the last rows in first.
    void endAnswers();

    // The rows that belong to a node of the folder tree, with the status text.
    RowMarking rowsForNode(ShareFolderTree::NodeId node) const;

    // Sorts the records by a field (ShareRecordField), flipping that
    // field's direction.
    void sortByField(int field);
    // Whether the next sort by that field puts it in descending order.
    bool sortsDescendingNext(int field) const
    {
        return field >= 0 && field < ShareRecordFieldCount && m_descending[field];
    }
    // Removes the given rows (any order, duplicates allowed) and the node
    // with everything below it: what the user takes out of the views.
    void removeRecords(const QList<int> &rows);
    void removeTreeNode(ShareFolderTree::NodeId node);

Q_SIGNALS:
    // No answer will be taken any more for the last list request or search.
    void answersEnded();
    // The time for the first answers is over (later ones are still taken).
    void firstAnswersWaitEnded();
    // Records went into the list (the rows from first on).
    void rowsAdded(int first, int count);
    // These rows went (from the last run to the first).
    void rowsRemoved(int first, int count);
    // The records were emptied.
    void recordsReset();
    // The records were put in another order: the row now at i was at
    // previousRows[i].
    void recordsSorted(const QList<int> &previousRows);
    // Nodes went into the tree, parents before children.
    void treeNodesAdded(const QList<int> &nodes);
    // The node at that place of the parent went, with everything below it.
    void treeNodeRemoved(int parent, int row);
    // The tree was emptied (or holds only a new root).
    void treeReset();
    void fileCountChanged(int count);
    // A datagram was taken in.
    void recordsAdded();
    // The computer asked has nothing shared.
    void noSharesAnswered();
    // Nobody answered within the wait: the views were emptied.
    void nothingFound();
    // The views are full: rowsHeld rows are kept, the rest is dropped.
    void rowsLimited(int rowsHeld);

private:
    void onAnswerTimeout();
    void tellFull(int rowsHeld);
    void flushPending();
    struct PendingDatagram
    {
        QString text;
        bool sift = false;
    };
    void addShareListDatagrams(const QList<PendingDatagram> &datagrams);
    void stageDatagrams(const QList<PendingDatagram> &datagrams);
    void insertStaged();
    void startAwaiting();
    void checkEnd();
    bool answersTheSearch(const ShareRecord &record);
    // The file is not held yet (each file once, per owner).
    bool isNewHere(const ShareRecord &record);

    const quint64 m_id;
    QList<ShareRecord> m_records;
    ShareFolderTree m_tree;
    int m_fileCount = 0;
    bool m_descending[ShareRecordFieldCount] = {};
    bool m_fullTold = false;
    Asked m_asked = Asked::Nobody;
    QString m_askedAddress;
    QElapsedTimer m_sinceAsked;
    QHash<QString, qint64> m_lastAnswer; // sender -> ms since asked
    qint64 m_heldBytes = 0;
    QTimer m_answerTimer;
    QTimer m_firstAnswersTimer;
    QTimer m_endWatch; // runs while answers are taken
    QTimer m_batchPause;
    QList<PendingDatagram> m_pending; // datagrams waiting for the next batch
    QList<ShareRecord> m_staged;      // rows of the batch being read
    QList<int> m_madeNodes;           // tree nodes of the batch being read
    QElapsedTimer m_batchStarted;
    qint64 m_lastAnswerMs = -1;
    QList<QByteArray> m_searchPatterns;
    QSet<QString> m_searchFound;  // files kept of computers being listed
    QSet<QString> m_siftedOwners; // whose held rows are in m_searchFound
};

} // namespace corvina
