#include "common/rowruns.h"

#include <algorithm>

namespace corvina {

QList<RowRun> rowRunsFromBottom(QList<int> rows, qsizetype rowCount)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([rowCount](int row) { return row < 0 || row >= rowCount; });
    QList<RowRun> runs;
    qsizetype end = rows.size();
    while (end > 0) {
        qsizetype begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        runs.append({rows[begin], rows[end - 1] - rows[begin] + 1});
        end = begin;
    }
    return runs;
}

} // namespace corvina
