/*
 * Turns the received counts of a DownloadList into a rate and remaining times. Each report adds
 * its growth to one running total and stores a timed sample of that total. figures() divides the
 * growth between the oldest and newest sample by the elapsed time and walks the list afresh, so
 * its result is a snapshot to fetch again after changed().
 */
#include "queueprogress.h"

#include "downloadlist.h"

namespace corvina {

QueueProgress::QueueProgress(const DownloadList &list, std::function<qint64()> clock,
                             QObject *parent)
    : QObject(parent), m_list(list), m_clock(std::move(clock))
{
    m_elapsed.start();
    connect(&list, &DownloadList::receivedChanged, this, &QueueProgress::takeReceived);
    connect(&list, &DownloadList::entryChanged, this, [this](quint64 id, int) {
        // A transfer that begins may first tell where it resumes: that is
        // no byte received now. The next count is its baseline.
        m_lastReceived.remove(id);
        Q_EMIT changed();
    });
    for (auto signal : {&DownloadList::entryAdded, &DownloadList::entryRemoved})
        connect(&list, signal, this, &QueueProgress::changed);
    connect(&list, &DownloadList::listReset, this, [this] {
        m_lastReceived.clear();
        Q_EMIT changed();
    });
}

qint64 QueueProgress::now() const
{
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

void QueueProgress::takeReceived(quint64 id, int row)
{
    const DownloadEntry &entry = m_list.entry(row);
    const qint64 received = qMax<qint64>(entry.received, 0);
    const auto last = m_lastReceived.constFind(id);
    // Only growth over a known baseline counts: 4000 after 1000 adds 3000, while a first report of
    // 4000 adds nothing.
    if (last != m_lastReceived.cend() && received > *last &&
        entry.state == DownloadState::Transferring)
        m_counted += received - *last;
    // Stored even when the count fell, so a transfer restarting from 0 is measured from there and
    // not against the old, higher value.
    m_lastReceived.insert(id, received);
    const qint64 ms = now();
    m_samples.append({ms, m_counted});
    // Keeps one sample at least a window old as the starting point. With samples at 0, 3000, 5000
    // and 8000 ms, only the first goes, leaving a span of 5000.
    while (m_samples.size() > 2 && ms - m_samples.at(1).ms >= RateWindowMs)
        m_samples.removeFirst();
    Q_EMIT changed();
}

QueueProgress::Figures QueueProgress::figures() const
{
    Figures f;
    const DownloadEntry *current = nullptr;
    for (const DownloadEntry &e : m_list.entries()) {
        if (e.state != DownloadState::Waiting && !e.isBusy())
            continue;
        ++f.filesLeft;
        if (e.state == DownloadState::Transferring && !current)
            current = &e;
        if (e.size < 0) {
            f.allSizesKnown = false;
            continue;
        }
        f.bytesLeft += qMax<qint64>(e.size - qMax<qint64>(e.received, 0), 0);
    }
    if (!current)
        return f; // nothing flows: no rate to tell
    f.current = current->id;
    // The rate over the window; a second at least, and only while bytes
    // flowed lately.
    if (m_samples.size() >= 2) {
        const Sample &first = m_samples.first();
        const Sample &last = m_samples.last();
        // Runs to the present, not to the last sample, so a stall lowers the rate: 8000 bytes in 2
        // s give 4000, two silent seconds later 2000.
        const qint64 span = qMax(now(), last.ms) - first.ms;
        if (span >= 1000 && now() - last.ms < RateWindowMs)
            f.bytesPerSecond = double(last.bytes - first.bytes) * 1000.0 / double(span);
    }
    if (f.bytesPerSecond > 0) {
        if (current->size >= 0)
            f.currentSecondsLeft =
                qint64(double(qMax<qint64>(current->size - qMax<qint64>(current->received, 0), 0)) /
                           f.bytesPerSecond +
                       0.5);
        if (f.allSizesKnown)
            f.queueSecondsLeft = qint64(double(f.bytesLeft) / f.bytesPerSecond + 0.5);
    }
    return f;
}

} // namespace corvina
