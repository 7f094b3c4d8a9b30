#include "common/workerpool.h"

#include <QRunnable>

#include <memory>

namespace corvina {

WorkerPool::WorkerPool(int maxThreads, int maxQueued) : m_maxQueued(maxQueued)
{
    m_pool.setMaxThreadCount(maxThreads);
    m_pool.setExpiryTimeout(10000);
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::start(QRunnable *job)
{
    std::unique_ptr<QRunnable> owned(job);
    if (m_stopping.load() || m_pending.load() >= m_maxQueued)
        return false;
    ++m_pending;
    QRunnable *task = QRunnable::create([this, j = std::shared_ptr<QRunnable>(owned.release())] {
        if (!m_stopping.load())
            j->run();
        --m_pending;
    });
    m_pool.start(task);
    return true;
}

void WorkerPool::shutdown()
{
    m_stopping = true;
    m_pool.clear();
    m_pool.waitForDone();
}

} // namespace corvina
