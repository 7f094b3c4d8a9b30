#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace corvina {

class AddressWatch;
class WorkerPool;

// Follows this computer's address as its networks change: each change the
// system reports leads to the start-up's address rule again, off the main
// thread (the host name lookup may take its 2 s); changes that come during
// a lookup lead to one more.
class AddressFollower : public QObject
{
    Q_OBJECT
public:
    explicit AddressFollower(WorkerPool &pool, QObject *parent = nullptr);
    ~AddressFollower() override;

    void start();
    // No lookup starts any more; one under way reports nothing.
    void stop();
    void lookUp();

Q_SIGNALS:
    // The address the rule chose now (perhaps the same as before; empty
    // when there is none).
    void addressFound(const QString &address);

private:
    WorkerPool &m_pool;
    std::unique_ptr<AddressWatch> m_watch;
    bool m_stopped = false;
    bool m_lookingUp = false;
    bool m_lookAgain = false;
};

} // namespace corvina
