#include "timedapplication.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QPointer>
#include <QThread>

namespace corvina {

TimedApplication::TimedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TimedApplication::notify(QObject *receiver, QEvent *event)
{
    const int level = QThread::currentThread()->loopLevel();
    m_innermostLevel = qMax(m_innermostLevel, level);
    if (m_depth[level]++ > 0) {
        const bool result = QApplication::notify(receiver, event);
        --m_depth[level];
        return result;
    }
    const int type = event->type();
    // Read cheaply before: the receiver may be gone afterwards.
    const char *receiverClass = receiver ? receiver->metaObject()->className() : "";
    const QPointer<QObject> guard(receiver);
    const int innermostBefore = std::exchange(m_innermostLevel, level);
    QElapsedTimer clock;
    clock.start();
    const bool result = QApplication::notify(receiver, event);
    const qint64 ms = clock.elapsed();
    --m_depth[level];
    const bool nestedLoopRan = m_innermostLevel > level;
    m_innermostLevel = qMax(innermostBefore, m_innermostLevel);
    if (!nestedLoopRan && ms > m_slowestMs) {
        m_slowestMs = ms;
        const QMetaEnum types =
            QEvent::staticMetaObject.enumerator(QEvent::staticMetaObject.indexOfEnumerator("Type"));
        const char *name = types.valueToKey(type);
        m_slowest = QString::number(ms) + u" ms " +
                    (name ? QString::fromLatin1(name) : QString::number(type)) + u' ' +
                    QString::fromLatin1(receiverClass) + u' ' +
                    (guard ? guard->objectName() : QString());
    }
    return result;
}

QString TimedApplication::takeSlowest()
{
    const QString slowest = m_slowest;
    m_slowestMs = -1;
    m_slowest.clear();
    return slowest;
}

} // namespace corvina
