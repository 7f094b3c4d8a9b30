#include "pathshortener.h"

#include <QFontMetrics>
#include <QStringList>

namespace quenby {

namespace {

constexpr QChar Separator = u'/';

bool fits(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.horizontalAdvance(text) <= width;
}

} // namespace

QString shortenPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (fits(path, metrics, width))
        return path;

    QStringList parts = path.split(Separator);
    const QString name = parts.takeLast();
    // An absolute path starts with an empty part: the root.
    const QString root = path.startsWith(Separator) ? parts.takeFirst() + Separator : QString();
    const QString ellipsis = QStringLiteral("...") + Separator;

    QString shortened = path;
    while (!parts.isEmpty()) {
        parts.removeFirst();
        shortened = root + ellipsis +
                    (parts.isEmpty() ? QString() : parts.join(Separator) + Separator) + name;
        if (fits(shortened, metrics, width))
            return shortened;
    }
    return metrics.elidedText(shortened, Qt::ElideMiddle, width);
}

} // namespace quenby
