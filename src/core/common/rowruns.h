#pragma once

#include <QList>

namespace corvina {

struct RowRun
{
    int first = 0;
    int count = 0;
};

// The chosen rows of a list of rowCount rows (duplicates and rows out of it
// left out) as contiguous runs, from the bottom up: removed in that order,
// each run's rows are still where they were when it is told.
QList<RowRun> rowRunsFromBottom(QList<int> rows, qsizetype rowCount);

} // namespace corvina
