/*
 * Looks the local address up on a pool thread and hands it back to this object's thread through a
 * queued call. The flags are therefore changed on that one thread and need no lock, and at most
 * one lookup is under way.
 */
#include "app/addressfollower.h"

#include "common/workerpool.h"
#include "platform/addresswatch.h"
#include "platform/localaddress.h"

#include <QPointer>

namespace corvina {

AddressFollower::AddressFollower(WorkerPool &pool, QObject *parent) : QObject(parent), m_pool(pool)
{}

AddressFollower::~AddressFollower() = default;

void AddressFollower::start()
{
    m_stopped = false;
    m_watch = std::make_unique<AddressWatch>();
    connect(m_watch.get(), &AddressWatch::changed, this, &AddressFollower::lookUp);
}

void AddressFollower::stop()
{
    m_stopped = true;
    m_watch.reset();
}

void AddressFollower::lookUp()
{
    if (m_stopped)
        return;
    if (m_lookingUp) {
        // A flag and not a count: five changes during one lookup lead to one more lookup, not
        // five.
        m_lookAgain = true;
        return;
    }
    m_lookingUp = true;
    // Runs only while the pool does: the core stops the pool before this
    // object goes.
    const bool started =
        m_pool.start(QRunnable::create([this, self = QPointer<AddressFollower>(this)] {
            const QString address = chooseLocalIp();
            QMetaObject::invokeMethod(
                self,
                [this, address] {
                    // Cleared before the check for a stop, so that lookups can run again after a
                    // later start().
                    m_lookingUp = false;
                    if (m_stopped)
                        return;
                    Q_EMIT addressFound(address);
                    if (std::exchange(m_lookAgain, false))
                        lookUp();
                },
                Qt::QueuedConnection);
        }));
    if (!started)
        m_lookingUp = false; // the next change tries again
}

} // namespace corvina
