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
        return whole;

    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = c.toDouble(trimmed, &ok);
    // 2^63 is exactly representable; everything below it fits a qint64.
    constexpr double Limit = 9223372036854775808.0;
    if (!ok || !std::isfinite(value) || value >= Limit || value <= -Limit)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(value));
}

} // namespace corvina
