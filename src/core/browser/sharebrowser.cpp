#include "browser/sharebrowser.h"
#include "common/commontexts.h"

#include "common/asciitext.h"
#include "common/rowruns.h"
#include "messaging/cp949codec.h"
#include "registry/columncompare.h"
#include "search/searchpatterns.h"
#include "sharelists/sharelistparser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>

namespace corvina {

namespace {

// What a row costs, roughly: its texts and the row around them.
qint64 recordBytes(const ShareRecord &record)
{
    qint64 bytes = 96;
    for (const QString *field : {&record.name, &record.size, &record.comment, &record.directory,
                                 &record.owner, &record.ownerIp, &record.password})
        bytes += 2 * field->size() + 24;
    return bytes;
}

std::atomic<quint64> lastBrowserId{0};

} // namespace

ShareBrowser::ShareBrowser(QObject *parent) : QObject(parent), m_id(++lastBrowserId)
{
    m_answerTimer.setObjectName(QStringLiteral("answerTimer"));
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(AnswerWait);
    connect(&m_answerTimer, &QTimer::timeout, this, &ShareBrowser::onAnswerTimeout);
    m_firstAnswersTimer.setSingleShot(true);
    m_firstAnswersTimer.setInterval(FirstAnswersMs);
    connect(&m_firstAnswersTimer, &QTimer::timeout, this, &ShareBrowser::firstAnswersWaitEnded);
    m_endWatch.setSingleShot(true);
    connect(&m_endWatch, &QTimer::timeout, this, &ShareBrowser::checkEnd);
    m_batchPause.setSingleShot(true);
    connect(&m_batchPause, &QTimer::timeout, this, &ShareBrowser::flushPending);
}

void ShareBrowser::startAwaiting()
{
    m_lastAnswer.clear();
    m_lastAnswerMs = -1;
    m_sinceAsked.start();
    m_endWatch.start(AnswerWait);
}

void ShareBrowser::endAnswers()
{
    if (!m_endWatch.isActive())
        return;
    m_endWatch.stop();
    m_batchPause.stop();
    if (!m_pending.isEmpty() || !m_staged.isEmpty())
        addShareListDatagrams(std::exchange(m_pending, {}));
    // The first answers' wait is over too: whoever waits for it goes on.
    if (m_firstAnswersTimer.isActive()) {
        m_firstAnswersTimer.stop();
        Q_EMIT firstAnswersWaitEnded();
    }
    Q_EMIT answersEnded();
}

// Answers end once the wait is over and no computer that answers has been
// heard within the gap.
void ShareBrowser::checkEnd()
{
    const qint64 now = m_sinceAsked.elapsed();
    const qint64 end =
        qMax<qint64>(AnswerWait, m_lastAnswerMs < 0 ? 0 : m_lastAnswerMs + AnswerGapMs);
    if (now < end) {
        m_endWatch.start(int(end - now) + 1);
        return;
    }
    m_batchPause.stop();
    if (!m_pending.isEmpty() || !m_staged.isEmpty()) // the last rows before the end is told
        addShareListDatagrams(std::exchange(m_pending, {}));
    Q_EMIT answersEnded();
}

void ShareBrowser::restart()
{
    m_pending.clear();
    m_staged.clear();
    m_madeNodes.clear();
    m_batchStarted.invalidate();
    m_batchPause.stop();
    m_fullTold = false;
    m_fileCount = 0;
    m_heldBytes = 0;
    Q_EMIT fileCountChanged(0);
    m_records.clear();
    Q_EMIT recordsReset();
    m_tree.addRoot();
    Q_EMIT treeReset();
}

void ShareBrowser::startWait()
{
    m_answerTimer.start();
    m_firstAnswersTimer.start();
}

void ShareBrowser::expectListFrom(const QString &address)
{
    m_searchPatterns.clear();
    m_searchFound.clear();
    m_siftedOwners.clear();
    m_asked = Asked::OneComputer;
    m_askedAddress = address;
    startAwaiting();
}

void ShareBrowser::joinListOf(const ShareBrowser &other)
{
    if (other.m_records.isEmpty() && other.m_staged.isEmpty() && other.m_pending.isEmpty())
        return; // nothing came yet: this request's own wait covers the answer
    // What the other holds, then what it read but has not shown yet.
    m_staged = other.m_records + other.m_staged;
    for (const ShareRecord &record : std::as_const(m_staged)) {
        m_heldBytes += recordBytes(record);
        m_madeNodes += m_tree.addRecordPath(record.owner, record.directory);
    }
    insertStaged();
    m_answerTimer.stop();
    m_pending = other.m_pending;
    if (!m_pending.isEmpty())
        flushPending();
    // The computer answers: heard now, its next datagrams within the gap.
    const qint64 now = m_sinceAsked.elapsed();
    m_lastAnswer.insert(m_askedAddress, now);
    m_lastAnswerMs = now;
}

void ShareBrowser::expectSearchAnswers(const QString &query)
{
    m_asked = Asked::Anyone;
    m_askedAddress.clear();
    m_searchPatterns = query.isNull() ? SearchPatternList()
                                      : buildSearchPatterns(cp949::decode(cp949::encode(query)));
    m_searchFound.clear();
    m_siftedOwners.clear();
    startAwaiting();
}

bool ShareBrowser::answersTheSearch(const ShareRecord &record)
{
    if (m_searchPatterns.isEmpty())
        return true;
    if (!matchAnyPattern(record.name, m_searchPatterns) &&
        !matchAnyPattern(record.owner, m_searchPatterns) &&
        (record.comment.isEmpty() || !matchAnyPattern(record.comment, m_searchPatterns)))
        return false;
    // Each file once: the computer may have answered the search itself
    // before (those rows are looked at once, when its list first comes in).
    return isNewHere(record);
}

bool ShareBrowser::isNewHere(const ShareRecord &record)
{
    const auto keyOf = [](const ShareRecord &r) -> QString {
        return r.ownerIp + QChar(0) + r.directory + QChar(0) + r.name;
    };
    if (!m_siftedOwners.contains(record.ownerIp)) {
        m_siftedOwners.insert(record.ownerIp);
        const std::array<const QList<ShareRecord> *, 2> heldRows{&m_records, &m_staged};
        for (const QList<ShareRecord> *held : heldRows) {
            for (const ShareRecord &r : *held) {
                if (r.ownerIp == record.ownerIp)
                    m_searchFound.insert(keyOf(r));
            }
        }
    }
    const QString key = keyOf(record);
    if (m_searchFound.contains(key))
        return false;
    m_searchFound.insert(key);
    return true;
}

bool ShareBrowser::takesRecordsFrom(const QString &sender)
{
    if (!(m_asked == Asked::Anyone || (m_asked == Asked::OneComputer && sender == m_askedAddress)))
        return false;
    const qint64 now = m_sinceAsked.elapsed();
    const auto last = m_lastAnswer.constFind(sender);
    const bool awaited =
        last == m_lastAnswer.constEnd() ? now <= AnswerWait : now - *last <= AnswerGapMs;
    if (!awaited)
        return false;
    // Everyone who answers within the wait is heard; a flood of made-up
    // senders is not.
    if (last == m_lastAnswer.constEnd() && m_lastAnswer.size() >= 4096)
        return false;
    m_lastAnswer.insert(sender, now);
    m_lastAnswerMs = now;
    return true;
}

bool ShareBrowser::takesNoShareFrom(const QString &sender) const
{
    return m_asked == Asked::OneComputer && sender == m_askedAddress;
}

void ShareBrowser::addShareListRecords(const QString &text)
{
    addShareListDatagrams({{text, false}});
}

void ShareBrowser::takeShareListDatagram(const QString &text, bool sift)
{
    // A sifted datagram ends a search's wait only with a record it keeps
    // (another caller's list may hold none that matches).
    if (!sift)
        m_answerTimer.stop();
    m_pending.append({text, sift});
    if (!m_batchPause.isActive())
        flushPending();
}

void ShareBrowser::flushPending()
{
    if (m_pending.isEmpty())
        return;
    // Hundreds of computers answering in the same second leave more than
    // one turn of the event loop should take: the datagrams are read a slice
    // a turn, and their rows go into the views together once the batch is
    // read, or once reading has taken a batch's interval, so that a stream
    // faster than the reading still shows. What comes meanwhile waits for
    // the next batch.
    if (!m_batchStarted.isValid())
        m_batchStarted.start();
    const qsizetype taken = qMin<qsizetype>(m_pending.size(), MaxDatagramsPerTurn);
    stageDatagrams(m_pending.first(taken));
    m_pending.remove(0, taken);
    if (!m_pending.isEmpty() && m_batchStarted.elapsed() < BatchIntervalMs) {
        m_batchPause.start(0);
        return;
    }
    insertStaged();
    // Each update of a view costs in proportion to the rows it holds: a
    // long list is updated less often.
    const int interval =
        m_records.size() < LongListRows ? BatchIntervalMs : LongListBatchIntervalMs;
    m_batchPause.start(m_pending.isEmpty() ? interval : 0);
}

void ShareBrowser::addShareListDatagrams(const QList<PendingDatagram> &datagrams)
{
    stageDatagrams(datagrams);
    insertStaged();
}

void ShareBrowser::stageDatagrams(const QList<PendingDatagram> &datagrams)
{
    // Other computers decide how much arrives: the views hold a bounded
    // number of rows, bytes and folders, and say so once they are full.
    // The records of an answer mostly share their folder: one that was just
    // filed needs no look at the tree.
    QString filedOwner, filedDirectory;
    for (const PendingDatagram &datagram : datagrams) {
        const bool sift = datagram.sift && m_asked == Asked::Anyone;
        // While a search is under way the computer listed answers it too,
        // with rows its list holds anyway: the list keeps each file once.
        const bool siftList = datagram.sift && m_asked == Asked::OneComputer;
        if (!sift)
            m_answerTimer.stop();
        const QList<ShareRecord> records = parseShareList(datagram.text);
        for (const ShareRecord &record : records) {
            // A computer's own answer that comes after its list was sifted
            // in (the list ended first) keeps each file once too.
            const bool seenListed =
                m_asked == Asked::Anyone && !sift && m_siftedOwners.contains(record.ownerIp);
            if ((sift && !answersTheSearch(record)) || (siftList && !isNewHere(record)) ||
                (seenListed && !isNewHere(record)))
                continue;
            const bool filed = !filedDirectory.isNull() && filedDirectory == record.directory &&
                               filedOwner == record.owner;
            if (!filed &&
                ShareFolderTree::folderComponents(record.directory).size() > MaxFolderDepth)
                continue; // deeper than any folder a computer really has
            qint64 treeBytes = 0;
            const int nodes =
                filed ? 0 : m_tree.newNodesFor(record.owner, record.directory, &treeBytes);
            const qint64 cost = recordBytes(record) + treeBytes;
            const int rowsHeld = int(m_records.size() + m_staged.size());
            if (rowsHeld >= MaxRows || m_heldBytes + cost > MaxHeldBytes ||
                m_tree.nodeCount() + nodes > MaxTreeNodes) {
                tellFull(rowsHeld);
                break;
            }
            m_heldBytes += cost;
            if (!filed) {
                m_madeNodes += m_tree.addRecordPath(record.owner, record.directory);
                filedOwner = record.owner;
                filedDirectory = record.directory;
            }
            m_staged.append(record);
            m_answerTimer.stop();
        }
    }
}

void ShareBrowser::insertStaged()
{
    m_batchStarted.invalidate();
    // The folders first, then the rows that lie in them.
    if (!m_madeNodes.isEmpty())
        Q_EMIT treeNodesAdded(std::exchange(m_madeNodes, {}));
    const int first = int(m_records.size());
    const int count = int(m_staged.size());
    m_records.append(std::exchange(m_staged, {}));
    m_fileCount += count;
    if (count > 0)
        Q_EMIT rowsAdded(first, count);
    Q_EMIT recordsAdded();
    Q_EMIT fileCountChanged(m_fileCount);
}

void ShareBrowser::tellFull(int rowsHeld)
{
    if (m_fullTold)
        return;
    m_fullTold = true;
    Q_EMIT rowsLimited(rowsHeld);
}

void ShareBrowser::noShareAnswer()
{
    m_answerTimer.stop();
    Q_EMIT noSharesAnswered();
}

void ShareBrowser::onAnswerTimeout()
{
    m_answerTimer.stop();
    Q_EMIT nothingFound(); // told while the views still show what they held
    m_records.clear();
    Q_EMIT recordsReset();
    m_madeNodes.clear();
    m_tree.clear();
    Q_EMIT treeReset();
}

RowMarking ShareBrowser::rowsForNode(ShareFolderTree::NodeId node) const
{
    using Kind = ShareFolderTree::Kind;
    if (!m_tree.isNode(node) || m_records.isEmpty())
        return {};
    const Kind kind = m_tree.kind(node);
    if (kind == Kind::Root)
        return markRows(m_records, CommonTexts::rootNode(),
                        [](const ShareRecord &) { return true; });
    const ShareFolderTree::NodePath where = m_tree.nodePath(node);
    if (kind == Kind::Owner)
        return markRows(m_records, where.owner,
                        [&](const ShareRecord &r) { return r.owner == where.owner; });
    // A drive or folder on the way down takes everything below it; one
    // that holds shared files itself takes only those.
    const bool below = kind == Kind::Drive || kind == Kind::Folder;
    return markRows(m_records, where.owner + u'<' + where.path.chopped(1) + u'>',
                    [&](const ShareRecord &r) {
                        return r.owner == where.owner && (below ? r.directory.startsWith(where.path)
                                                                : r.directory == where.path);
                    });
}

void ShareBrowser::sortByField(int field)
{
    if (m_records.isEmpty() || field < 0 || field >= ShareRecordFieldCount)
        return;
    const bool descending = m_descending[field];
    QList<ColumnSortKey> keys;
    keys.reserve(m_records.size());
    for (const ShareRecord &r : std::as_const(m_records))
        keys.append(columnSortKey(field, r.field(field)));
    QList<int> order(m_records.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareSortKeys(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    QList<ShareRecord> sorted;
    sorted.reserve(m_records.size());
    for (int row : std::as_const(order))
        sorted.append(m_records[row]);
    m_records = std::move(sorted);
    m_descending[field] = !descending;
    Q_EMIT recordsSorted(order);
}

void ShareBrowser::removeRecords(const QList<int> &rows)
{
    // Contiguous runs from the bottom up, one removal each.
    const QList<RowRun> runs = rowRunsFromBottom(rows, m_records.size());
    for (const RowRun &run : runs) {
        m_records.remove(run.first, run.count);
        Q_EMIT rowsRemoved(run.first, run.count);
    }
}

void ShareBrowser::removeTreeNode(ShareFolderTree::NodeId node)
{
    const auto [parent, row] = m_tree.removeNode(node);
    if (row >= 0)
        Q_EMIT treeNodeRemoved(parent, row);
}

} // namespace corvina
