#include "registry/columncompare.h"

#include "common/asciitext.h"
#include "messaging/cp949codec.h"

#include <QString>

namespace corvina {

namespace {

constexpr int SizeColumn = 1;

qint64 sizeValue(QStringView text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

ColumnSortKey columnSortKey(int column, QStringView text)
{
    ColumnSortKey key;
    if (column == SizeColumn) {
        key.number = sizeValue(text);
    } else {
        // Characters code page 949 cannot hold compare as '?', as they
        // would travel.
        key.bytes = cp949::encode(text.toString());
        for (char &c : key.bytes) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
    }
    return key;
}

int compareSortKeys(const ColumnSortKey &a, const ColumnSortKey &b)
{
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    // Byte order: unsigned, so a double-byte character sorts after ASCII.
    const int bytes = a.bytes.compare(b.bytes);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

int compareByColumn(int column, QStringView a, QStringView b, bool descending)
{
    const int result = compareSortKeys(columnSortKey(column, a), columnSortKey(column, b));
    return descending ? -result : result;
}

} // namespace corvina
