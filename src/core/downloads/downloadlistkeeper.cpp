#include "downloads/downloadlistkeeper.h"

#include "common/logging.h"
#include "downloads/downloadlistfile.h"
#include "downloads/downloadqueuemodel.h"

namespace corvina {

DownloadListKeeper::DownloadListKeeper(DownloadQueueModel &queue, QObject *parent)
    : QObject(parent), m_queue(queue)
{
    m_write.setSingleShot(true);
    connect(&m_write, &QTimer::timeout, this, &DownloadListKeeper::writeNow);
    const auto matters = [this] { changed(true); };
    connect(&m_queue, &QAbstractItemModel::rowsInserted, this, matters);
    connect(&m_queue, &QAbstractItemModel::rowsRemoved, this, matters);
    connect(&m_queue, &QAbstractItemModel::layoutChanged, this, matters);
    connect(&m_queue, &QAbstractItemModel::modelReset, this, matters);
    // A restart resumes a partial file only when the list knew it as its own.
    connect(&m_queue, &DownloadQueueModel::targetWrittenNoted, this, matters);
    connect(&m_queue, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // The received count alone changes many times a second.
                changed(from.column() != DownloadQueueModel::ReceivedColumn ||
                        to.column() != DownloadQueueModel::ProgressColumn);
            });
}

DownloadListKeeper::Restored
DownloadListKeeper::restore(const QString &path, QString *aside,
                            const std::function<bool(const QString &target)> &mayWrite)
{
    m_path = path;
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    Restored outcome = Restored::Nothing;
    switch (read.outcome) {
    case DownloadListFile::Reading::Missing:
        break;
    case DownloadListFile::Reading::Read:
        m_queue.restore(read.list.entries, read.list.lastId, mayWrite);
        m_refusedEntries = read.list.refusedEntries;
        outcome = Restored::Restored;
        if (m_refusedEntries > 0) {
            // What was left out is not lost with the next write.
            const QString copy = DownloadListFile::copyAside(path);
            if (aside)
                *aside = copy;
            outcome = Restored::Partly;
        }
        break;
    case DownloadListFile::Reading::Unreadable: {
        qCDebug(lcDownloads) << "download list unreadable:" << path << read.why;
        const QString movedTo = DownloadListFile::setAside(path);
        if (aside)
            *aside = movedTo;
        // A file that stays where it is is never overwritten.
        if (movedTo.isEmpty())
            return Restored::Stuck;
        outcome = Restored::SetAside;
        break;
    }
    }
    m_keeping = true;
    return outcome;
}

void DownloadListKeeper::changed(bool matters)
{
    if (!m_keeping)
        return;
    if (matters)
        m_write.start(0);
    else if (!m_write.isActive())
        m_write.start(ProgressWriteMs);
}

void DownloadListKeeper::writeNow()
{
    m_write.stop();
    DownloadListFile file;
    file.entries = m_queue.entries();
    file.lastId = m_queue.lastId();
    if (file.write(m_path)) {
        m_failureTold = false;
        return;
    }
    qCDebug(lcDownloads) << "cannot write the download list" << m_path;
    if (!std::exchange(m_failureTold, true))
        Q_EMIT writeFailed(m_path);
}

void DownloadListKeeper::finish()
{
    if (!m_keeping)
        return;
    if (m_write.isActive())
        writeNow();
    m_keeping = false;
}

} // namespace corvina
