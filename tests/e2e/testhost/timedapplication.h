#pragma once

#include <QApplication>
#include <QHash>
#include <QString>

namespace corvina {

// The application of the test host, timing every event that an event loop
// hands out: the slowest since the last asking tells what held the loop up
// in a stall. An event inside which another event loop ran (a modal box,
// a nested wait) counts by the events of that loop, not as a whole.
class TimedApplication : public QApplication
{
public:
    TimedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // "<n> ms <event type> <receiver's class> <receiver's name>", then
    // forgets it.
    QString takeSlowest();

private:
    QHash<int, int> m_depth; // by the level of the event loop
    int m_innermostLevel = 0;
    qint64 m_slowestMs = -1;
    QString m_slowest;
};

} // namespace corvina
