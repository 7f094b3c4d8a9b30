#pragma once

#include <QStringView>

namespace corvina {

// The column sort of the share lists. Column 1 holds sizes: texts that are
// not whole decimal numbers (a folder's "N files") count as 0. Every other
// column compares texts with the letters A to Z folded to lower case and
// all other characters as they are. Negative, zero or positive; negated
// when descending.
int CompareByColumn(int column, QStringView a, QStringView b, bool descending);

} // namespace corvina
