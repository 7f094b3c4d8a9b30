#include "messaging/waitpumping.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace corvina {

void waitPumping(int milliseconds)
{
    if (milliseconds <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace corvina
