#include "durationtext.h"

namespace corvina {

QString durationText(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const QString ms = QStringLiteral("%1:%2")
                           .arg(seconds / 60 % 60, h > 0 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + u':' + ms : ms;
}

} // namespace corvina
