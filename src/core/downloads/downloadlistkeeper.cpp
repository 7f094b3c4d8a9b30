#include "downloads/downloadlistkeeper.h"

#include "common/logging.h"
#include "downloads/downloadlist.h"
#include "downloads/downloadlistfile.h"

namespace corvina {

DownloadListKeeper::DownloadListKeeper(DownloadList &list, QObject *parent)
    : QObject(parent), m_list(list)
{
    m_writer.setMaxThreadCount(1); // the writes land in the order made
    m_write.setSingleShot(true);
    connect(&m_write, &QTimer::timeout, this, &DownloadListKeeper::writeNow);
    const auto matters = [this] { changed(true); };
    connect(&m_list, &DownloadList::entryAdded, this, matters);
    connect(&m_list, &DownloadList::entryRemoved, this, matters);
    connect(&m_list, &DownloadList::orderChanged, this, matters);
    connect(&m_list, &DownloadList::listReset, this, matters);
    connect(&m_list, &DownloadList::entryChanged, this, matters);
    // A restart resumes a partial file only when the list knew it as its own.
    connect(&m_list, &DownloadList::targetWrittenNoted, this, matters);
    // The received count alone changes many times a second.
    connect(&m_list, &DownloadList::receivedChanged, this, [this] { changed(false); });
}

DownloadListKeeper::~DownloadListKeeper()
{
    m_writer.waitForDone();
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
        m_list.restore(read.list.entries, read.list.lastId, mayWrite);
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
    if (outcome == Restored::Partly) {
        // The readable entries are written back at once: the copy aside
        // keeps the rest, and the next start reads a whole list.
        writeNow();
    }
    return outcome;
}

void DownloadListKeeper::changed(bool matters)
{
    if (!m_keeping)
        return;
    if (m_writing) {
        m_writeAgain = true;
        return;
    }
    // A long list takes long to write: the writes are spaced so that they
    // take at most a quarter of the writer's time.
    const qint64 spacing = qMax<qint64>(WriteSpacingMs, 3 * m_lastWriteMs);
    const qint64 since = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : spacing;
    const int due =
        int(matters ? qMax<qint64>(0, spacing - since) : qMax<qint64>(ProgressWriteMs, spacing));
    if (!m_write.isActive() || m_write.remainingTime() > due)
        m_write.start(due);
}

void DownloadListKeeper::writeNow()
{
    m_write.stop();
    if (m_writing) {
        m_writeAgain = true;
        return;
    }
    m_writing = true;
    m_writeAgain = false;
    m_sinceWrite.start();
    ++m_writesMade;
    // A copy shares the entries' data: the write reads it while the list
    // goes on changing its own.
    DownloadListFile file;
    file.entries = m_list.entries();
    file.lastId = m_list.lastId();
    // The destructor waits for the write, so the keeper outlives it.
    m_writer.start([this, file = std::move(file), path = m_path] {
        QElapsedTimer took;
        took.start();
        const bool ok = file.write(path);
        qCDebug(lcDownloads) << "list of" << file.entries.size() << "entries written in"
                             << took.elapsed() << "ms";
        QMetaObject::invokeMethod(
            this, [this, ok, ms = took.elapsed()] { written(ok, ms); }, Qt::QueuedConnection);
    });
}

void DownloadListKeeper::written(bool ok, qint64 tookMs)
{
    m_writing = false;
    m_lastWriteMs = tookMs;
    if (ok) {
        m_failureTold = false;
    } else {
        qCDebug(lcDownloads) << "cannot write the download list" << m_path;
        if (!std::exchange(m_failureTold, true))
            Q_EMIT writeFailed(m_path);
    }
    if (std::exchange(m_writeAgain, false) && m_keeping)
        changed(true);
}

void DownloadListKeeper::finish()
{
    if (!m_keeping)
        return;
    m_writer.waitForDone();
    const bool due = m_write.isActive() || m_writing || m_writeAgain;
    m_write.stop();
    m_writing = m_writeAgain = false;
    if (due) {
        DownloadListFile file;
        file.entries = m_list.entries();
        file.lastId = m_list.lastId();
        if (!file.write(m_path) && !std::exchange(m_failureTold, true))
            Q_EMIT writeFailed(m_path);
    }
    m_keeping = false;
}

} // namespace corvina
