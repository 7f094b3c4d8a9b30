#pragma once

#include <QThreadPool>

#include <atomic>

class QRunnable;

namespace corvina {

// The bounded pool every worker job runs on. A flood of requests queues up
// to a limit and then drops jobs instead of starting unbounded threads. Jobs
// only work: no job sleeps out a protocol's pause (timers do that).
class WorkerPool
{
public:
    explicit WorkerPool(int maxThreads = 8, int maxQueued = 256);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Takes ownership of job. False when it was dropped (full, or stopping).
    bool start(QRunnable *job);

    // Refuses new jobs, drops queued ones and waits for the running ones.
    void shutdown();

private:
    QThreadPool m_pool;
    const int m_maxQueued;
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_stopping{false};
};

} // namespace corvina
