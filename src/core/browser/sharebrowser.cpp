#include "browser/sharebrowser.h"

#include "common/asciitext.h"
#include "registry/columncompare.h"
#include "sharelists/sharelistparser.h"

namespace corvina {

ShareBrowser::ShareBrowser(ShareListModel &list, ShareTreeModel &tree, QObject *parent)
    : QObject(parent), m_list(list), m_tree(tree)
{
    Timer_FileShare.setObjectName(QStringLiteral("Timer_FileShare"));
    Timer_FileShare.setSingleShot(true);
    Timer_FileShare.setInterval(AnswerWait);
    connect(&Timer_FileShare, &QTimer::timeout, this, &ShareBrowser::Timer_FileShareTimer);
}

void ShareBrowser::restart()
{
    m_fullTold = false;
    m_fileCount = 0;
    Q_EMIT fileCountChanged(0);
    m_list.clear();
    m_tree.clear();
    m_tree.addRoot();
}

void ShareBrowser::startWait()
{
    Timer_FileShare.stop();
    Timer_FileShare.start();
}

void ShareBrowser::expectListFrom(const QString &address)
{
    m_asked = Asked::OneComputer;
    m_askedAddress = address;
}

void ShareBrowser::expectSearchAnswers()
{
    m_asked = Asked::Anyone;
    m_askedAddress.clear();
}

bool ShareBrowser::takesRecordsFrom(const QString &sender) const
{
    return m_asked == Asked::Anyone || (m_asked == Asked::OneComputer && sender == m_askedAddress);
}

bool ShareBrowser::takesNoShareFrom(const QString &sender) const
{
    return m_asked == Asked::OneComputer && sender == m_askedAddress;
}

void ShareBrowser::AddShareListRecords(const QString &text)
{
    Timer_FileShare.stop();
    if (!m_fullTold)
        Q_EMIT statusMessage(QString());
    QList<ShareRecord> records = parseShareList(text);
    // Other computers decide how much arrives: the views hold a bounded
    // number of rows, and say so once they are full.
    const qsizetype room = MaxRows - m_list.rowCount();
    if (records.size() > room) {
        records.resize(qMax<qsizetype>(room, 0));
        if (!m_fullTold) {
            m_fullTold = true;
            Q_EMIT statusMessage(QString::fromUtf16(u"파일이 너무 많아 ") +
                                 QString::number(MaxRows) +
                                 QString::fromUtf16(u"개까지만 보여 줍니다."));
        }
    }
    for (const ShareRecord &record : records)
        m_tree.addRecordPath(record.owner, record.directory);
    m_list.appendRecords(records);
    m_fileCount += int(records.size());
    Q_EMIT recordsAdded();
    Q_EMIT fileCountChanged(m_fileCount);
}

void ShareBrowser::noShareAnswer()
{
    Timer_FileShare.stop();
    Q_EMIT statusMessage(QString());
    // The box waits in a nested event loop where more answers arrive; a
    // stream of them from one peer must not stack box upon box.
    if (m_noShareShown)
        return;
    m_noShareShown = true;
    Q_EMIT information(QString::fromUtf16(u"공개한 파일이 하나도 없습니다"));
    m_noShareShown = false;
}

void ShareBrowser::Timer_FileShareTimer()
{
    Timer_FileShare.stop();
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
