#include "browser/sharebrowser.h"

#include "common/asciitext.h"
#include "registry/columncompare.h"
#include "sharelists/sharelistparser.h"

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

} // namespace

ShareBrowser::ShareBrowser(ShareListModel &list, ShareTreeModel &tree, QObject *parent)
    : QObject(parent), m_list(list), m_tree(tree)
{
    m_answerTimer.setObjectName(QStringLiteral("answerTimer"));
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(AnswerWait);
    connect(&m_answerTimer, &QTimer::timeout, this, &ShareBrowser::onAnswerTimeout);
    m_endWatch.setSingleShot(true);
    connect(&m_endWatch, &QTimer::timeout, this, &ShareBrowser::checkEnd);
    m_batchPause.setSingleShot(true);
    m_batchPause.setInterval(BatchIntervalMs);
    connect(&m_batchPause, &QTimer::timeout, this, &ShareBrowser::flushPending);
}

void ShareBrowser::startAwaiting()
{
    m_lastAnswer.clear();
    m_lastAnswerMs = -1;
    m_sinceAsked.start();
    m_endWatch.start(AnswerWait);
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
    flushPending(); // the last rows are in before the end is told
    Q_EMIT answersEnded();
}

void ShareBrowser::restart()
{
    m_pending.clear();
    m_batchPause.stop();
    m_fullTold = false;
    m_fileCount = 0;
    m_heldBytes = 0;
    Q_EMIT fileCountChanged(0);
    m_list.clear();
    m_tree.clear();
    m_tree.addRoot();
}

void ShareBrowser::startWait()
{
    m_answerTimer.stop();
    m_answerTimer.start();
}

void ShareBrowser::expectListFrom(const QString &address)
{
    m_asked = Asked::OneComputer;
    m_askedAddress = address;
    startAwaiting();
}

void ShareBrowser::expectSearchAnswers()
{
    m_asked = Asked::Anyone;
    m_askedAddress.clear();
    startAwaiting();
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
    addShareListDatagrams({text});
}

void ShareBrowser::takeShareListDatagram(const QString &text)
{
    m_answerTimer.stop();
    m_pending.append(text);
    if (!m_batchPause.isActive())
        flushPending();
}

void ShareBrowser::flushPending()
{
    if (m_pending.isEmpty())
        return;
    addShareListDatagrams(std::exchange(m_pending, {}));
    m_batchPause.start(); // what comes meanwhile waits for the next batch
}

void ShareBrowser::addShareListDatagrams(const QStringList &texts)
{
    m_answerTimer.stop();
    if (!m_fullTold)
        Q_EMIT statusMessage(QString());
    // Other computers decide how much arrives: the views hold a bounded
    // number of rows, bytes and folders, and say so once they are full.
    QList<ShareRecord> records;
    for (const QString &text : texts) {
        for (const ShareRecord &record : parseShareList(text)) {
            if (ShareTreeModel::folderComponents(record.directory).size() > MaxFolderDepth)
                continue; // deeper than any folder a computer really has
            qint64 treeBytes = 0;
            const int nodes = m_tree.newNodesFor(record.owner, record.directory, &treeBytes);
            const qint64 cost = recordBytes(record) + treeBytes;
            if (m_list.rowCount() + records.size() >= MaxRows ||
                m_heldBytes + cost > MaxHeldBytes || m_tree.nodeCount() + nodes > MaxTreeNodes) {
                tellFull(m_list.rowCount() + int(records.size()));
                break;
            }
            m_heldBytes += cost;
            m_tree.addRecordPath(record.owner, record.directory);
            records.append(record);
        }
    }
    const int first = m_list.rowCount();
    m_list.appendRecords(records);
    m_fileCount += int(records.size());
    if (!records.isEmpty())
        Q_EMIT rowsAdded(first, int(records.size()));
    Q_EMIT recordsAdded();
    Q_EMIT fileCountChanged(m_fileCount);
}

void ShareBrowser::tellFull(int rowsHeld)
{
    if (m_fullTold)
        return;
    m_fullTold = true;
    Q_EMIT statusMessage(QString::fromUtf16(u"파일이 너무 많아 ") + QString::number(rowsHeld) +
                         QString::fromUtf16(u"개까지만 보여 줍니다."));
}

void ShareBrowser::noShareAnswer()
{
    m_answerTimer.stop();
    Q_EMIT statusMessage(QString());
    // The box waits in a nested event loop where more answers arrive; a
    // stream of them from one peer must not stack box upon box.
    if (m_noShareShown)
        return;
    m_noShareShown = true;
    Q_EMIT information(QString::fromUtf16(u"공개한 파일이 하나도 없습니다"));
    m_noShareShown = false;
}

void ShareBrowser::onAnswerTimeout()
{
    m_answerTimer.stop();
    Q_EMIT statusMessage(QString());
    Q_EMIT information(QString::fromUtf16(u"조건에 맞는 공개된 파일이 없습니다"));
    m_list.clear();
    m_tree.clear();
}

RowMarking ShareBrowser::rowsForNode(const QModelIndex &node) const
{
    if (!node.isValid() || m_list.rowCount() == 0)
        return {};
    const int image = m_tree.imageIndex(node);
    if (image == ShareTreeModel::RootImage)
        return markRows(m_list, QString::fromUtf16(RootNodeText),
                        [](const ShareRecord &) { return true; });
    const ShareTreeModel::NodePath where = m_tree.nodePath(node);
    if (image == ShareTreeModel::OwnerImage)
        return markRows(m_list, where.owner,
                        [&](const ShareRecord &r) { return r.owner == where.owner; });
    // A drive or folder on the way down takes everything below it; one
    // that holds shared files itself takes only those.
    const bool below = image == ShareTreeModel::DriveImage || image == ShareTreeModel::FolderImage;
    return markRows(m_list, where.owner + u'<' + where.path.chopped(1) + u'>',
                    [&](const ShareRecord &r) {
                        return r.owner == where.owner && (below ? r.directory.startsWith(where.path)
                                                                : r.directory == where.path);
                    });
}

void ShareBrowser::sortByColumn(int column)
{
    if (m_list.rowCount() == 0 || column < 0 || column >= ShareListModel::ColumnCount)
        return;
    m_list.sortByColumn(column, m_descending[column]);
    m_descending[column] = !m_descending[column];
}

} // namespace corvina
