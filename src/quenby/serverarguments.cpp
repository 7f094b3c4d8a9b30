#include "serverarguments.h"

#include "bytecount.h"
#include "programidentity.h"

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

std::optional<ServerArguments> parseServerArguments(const QStringList &arguments)
{
    if (arguments.size() != ArgumentCount ||
        arguments.at(6) != QLatin1StringView(corvina::LaunchToken))
        return std::nullopt;

    const std::optional<qint64> size = corvina::parseByteCount(arguments.at(4));
    const std::optional<qint64> offset = corvina::parseByteCount(arguments.at(5));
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
