#include "registry/columncompare.h"

#include "common/asciitext.h"

#include <QString>

namespace corvina {

namespace {

int compareTexts(QStringView a, QStringView b)
{
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = asciiLower(a[i].unicode());
        const char16_t cb = asciiLower(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

qint64 sizeValue(QStringView text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

int CompareByColumn(int column, QStringView a, QStringView b, bool descending)
{
    int result = 0;
    if (column == 1) {
        const qint64 x = sizeValue(a);
        const qint64 y = sizeValue(b);
        result = x == y ? 0 : (x < y ? -1 : 1);
    } else {
        result = compareTexts(a, b);
    }
    return descending ? -result : result;
}

} // namespace corvina
