#include "messaging/textfields.h"

namespace corvina {

QString textField(const QString &text, QChar separator, int n)
{
    if (!text.contains(separator))
        return text;
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString replaceAll(const QString &text, const QString &searched, const QString &replacement)
{
    if (searched.isEmpty())
        return text;
    QString result = text;
    // A replacement that holds the searched text would never run out of
    // occurrences; replace each original occurrence once instead.
    if (replacement.contains(searched))
        return result.replace(searched, replacement);

    // Each round replaces the first occurrence from the start. Text before it
    // held none, so the next one can only begin where it overlaps the
    // inserted replacement.
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(searched, from);
        if (at < 0)
            return result;
        result.replace(at, searched.size(), replacement);
        from = qMax<qsizetype>(0, at - searched.size() + 1);
    }
}

} // namespace corvina
