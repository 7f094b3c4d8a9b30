#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

namespace corvina {

class DownloadList;

// How fast the queue fetches and how long it still takes: the rate of the
// bytes received over the last few seconds (one transfer runs at a time,
// so it is the running entry's rate and the queue's), the time the running
// entry and the whole queue still need at that rate.
class QueueProgress : public QObject
{
    Q_OBJECT
public:
    struct Figures
    {
        quint64 current = 0;       // the entry being fetched; 0 for none
        double bytesPerSecond = 0; // 0 while not known
        qint64 currentSecondsLeft = -1;
        int filesLeft = 0;    // waiting or under way
        qint64 bytesLeft = 0; // of those whose size is known
        bool allSizesKnown = true;
        qint64 queueSecondsLeft = -1; // known when every size is
    };
    // The window the rate is measured over.
    static constexpr qint64 RateWindowMs = 5000;

    // clock: milliseconds of a monotonic clock (tests give their own).
    explicit QueueProgress(const DownloadList &list, std::function<qint64()> clock = {},
                           QObject *parent = nullptr);

    Figures figures() const;

Q_SIGNALS:
    void changed();

private:
    void takeReceived(quint64 id, int row);
    qint64 now() const;

    const DownloadList &m_list;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    QHash<quint64, qint64> m_lastReceived; // by entry, as last seen
    qint64 m_counted = 0;                  // bytes received since the start
    struct Sample
    {
        qint64 ms;
        qint64 bytes;
    };
    QList<Sample> m_samples;
};

} // namespace corvina
