#include "bytecount.h"

#include <QLocale>

#include <cmath>

namespace corvina {

std::optional<qint64> parseByteCount(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 whole = trimmed.toLongLong(&ok, 10);
    if (ok)
        return whole >= -MaxByteCount && whole <= MaxByteCount ? std::optional(whole)
                                                               : std::nullopt;

    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = c.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || std::trunc(value) > double(MaxByteCount) ||
        std::trunc(value) < -double(MaxByteCount))
        return std::nullopt;
    return static_cast<qint64>(std::trunc(value));
}

} // namespace corvina
