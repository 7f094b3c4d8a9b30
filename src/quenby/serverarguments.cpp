#include "serverarguments.h"

#include "launchtoken.h"

#include <QLocale>

#include <cmath>

namespace quenby {

namespace {

constexpr qsizetype ArgumentCount = 7;

// A port that is not a number counts as 0, like a port of 0.
int parsePort(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 0;
}

} // namespace

std::optional<qint64> parseByteCount(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 whole = trimmed.toLongLong(&ok);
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

std::optional<ServerArguments> parseServerArguments(const QStringList &arguments)
{
    if (arguments.size() != ArgumentCount || arguments.at(6) != QLatin1StringView(LaunchToken))
        return std::nullopt;

    const std::optional<qint64> size = parseByteCount(arguments.at(4));
    const std::optional<qint64> offset = parseByteCount(arguments.at(5));
    if (!size || !offset)
        return std::nullopt;

    ServerArguments parsed;
    parsed.requesterIp = arguments.at(0);
    parsed.port = parsePort(arguments.at(1));
    parsed.requesterName = arguments.at(2);
    parsed.filePath = arguments.at(3);
    parsed.fileSize = *size;
    parsed.resumeOffset = *offset;
    return parsed;
}

} // namespace quenby
