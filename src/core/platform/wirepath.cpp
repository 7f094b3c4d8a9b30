#include "platform/wirepath.h"

#include <QList>

namespace corvina::wirepath {

std::optional<QString> toWire(const QString &nativePath)
{
    if (!nativePath.startsWith(u'/') || nativePath.contains(u'\\') || nativePath.contains(u';'))
        return std::nullopt;
    QString wire = nativePath;
    wire.replace(u'/', u'\\');
    return QStringLiteral("Z:") + wire;
}

std::optional<QString> toNative(const QString &wirePath)
{
    if (wirePath.size() < 3 || wirePath[0].toUpper() != u'Z' || wirePath[1] != u':' ||
        wirePath[2] != u'\\')
        return std::nullopt;
    const QStringView rest = QStringView(wirePath).mid(3);
    const auto parts = rest.split(u'\\');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        const bool last = i == parts.size() - 1;
        if (part.isEmpty() && !last)
            return std::nullopt;
        if (part == u"." || part == u".." || part.contains(u'/') || part.contains(QChar(0)))
            return std::nullopt;
    }
    QString native = rest.toString();
    native.replace(u'\\', u'/');
    return u'/' + native;
}

} // namespace corvina::wirepath
