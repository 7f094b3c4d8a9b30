#pragma once

#include <QList>

class QAbstractItemView;

namespace corvina {

// Selects exactly the given rows (ascending) and brings the first of them
// to the top of the view.
void selectRowsAndScroll(QAbstractItemView *view, const QList<int> &rows);

} // namespace corvina
