#include "messaging/peermessage.h"

#include "messaging/cp949codec.h"

namespace corvina {

QString composeMessage(const QString &code, const QString &data)
{
    return code + u';' + data;
}

QString composeBroadcast(const QString &code, const QString &data)
{
    return QLatin1StringView(Code::Envelope) + u';' + code + u';' + data;
}

QByteArray wireBytes(const QString &text)
{
    QByteArray bytes = cp949::encode(text);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() <= MaxMessageBytes)
        return bytes;
    // Walk whole characters: a lead byte of 0x81 or more starts a pair.
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype width = static_cast<unsigned char>(bytes[end]) >= 0x81 ? 2 : 1;
        if (end + width > MaxMessageBytes)
            break;
        end += width;
    }
    bytes.truncate(end);
    return bytes;
}

std::optional<qint64> parseWireInteger(const QString &field)
{
    bool ok = false;
    const qint64 value = field.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace corvina
