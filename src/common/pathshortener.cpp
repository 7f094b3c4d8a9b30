/*
 * Shortens a path by measuring ever shorter candidates in the given font until one fits.
 */
#include "pathshortener.h"

#include <QFontMetrics>
#include <QStringList>

namespace corvina {

namespace {

bool fits(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.horizontalAdvance(text) <= width;
}

} // namespace

QString shortenPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (fits(path, metrics, width))
        return path;

    // "C:\Data\a.txt" keeps its drive; "/home/a.txt" its root.
    const bool drive = path.size() > 2 && path[1] == u':' && path[2] == u'\\';
    const QChar Separator = drive ? u'\\' : u'/';
    QStringList parts = path.split(Separator);
    const QString name = parts.takeLast();
    const bool rooted = drive || path.startsWith(Separator);
    // For a path that starts with '/', the first part is empty, so the root becomes "/"; for a
    // drive it becomes "C:\".
    const QString root = rooted && !parts.isEmpty() ? parts.takeFirst() + Separator : QString();
    const QString ellipsis = QStringLiteral("...") + Separator;

    QString shortened = path;
    // "/home/user/docs/a.txt" is tried as "/.../user/docs/a.txt", "/.../docs/a.txt" and
    // "/.../a.txt". A path with no folder to drop, such as "/a.txt", skips the loop and is elided
    // as it is.
    while (!parts.isEmpty()) {
        parts.removeFirst();
        shortened = root + ellipsis +
                    (parts.isEmpty() ? QString() : parts.join(Separator) + Separator) + name;
        if (fits(shortened, metrics, width))
            return shortened;
    }
    return metrics.elidedText(shortened, Qt::ElideMiddle, width);
}

} // namespace corvina
