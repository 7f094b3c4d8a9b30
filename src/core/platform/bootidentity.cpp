#include "platform/bootidentity.h"

#include <QFile>

namespace corvina {

QString bootIdentity()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(64).trimmed());
}

} // namespace corvina
