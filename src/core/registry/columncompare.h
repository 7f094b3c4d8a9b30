#pragma once

#include <QByteArray>
#include <QStringView>

namespace corvina {

// The column sort of the share lists. Column 1 holds sizes: texts that are
// not whole decimal numbers (a folder's "N files") count as 0. Every other
// column compares the texts' code page 949 bytes, with the letters A to Z
// folded to lower case and all other bytes as they are. Negative, zero or
// positive; negated when descending.
int compareByColumn(int column, QStringView a, QStringView b, bool descending);

// What compareByColumn compares, computed once per cell when a whole list
// is sorted.
struct ColumnSortKey
{
    qint64 number = 0;
    QByteArray bytes;
};
ColumnSortKey columnSortKey(int column, QStringView text);
int compareSortKeys(const ColumnSortKey &a, const ColumnSortKey &b);

} // namespace corvina
