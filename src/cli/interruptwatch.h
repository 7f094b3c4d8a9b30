#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace corvina {

// Ctrl-C (SIGINT) while it lives is an event, not the end of the program:
// interrupted() is emitted on the event loop, once per signal. The handler
// it replaced is back once it is destroyed.
class InterruptWatch : public QObject
{
    Q_OBJECT
public:
    explicit InterruptWatch(QObject *parent = nullptr);
    ~InterruptWatch() override;
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void interrupted();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace corvina
