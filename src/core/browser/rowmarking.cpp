#include "browser/rowmarking.h"

#include "browser/browsertexts.h"

namespace corvina {

RowMarking markRows(const QList<ShareRecord> &records, const QString &target,
                    const std::function<bool(const ShareRecord &)> &belongs)
{
    RowMarking marking;
    for (int row = 0; row < records.size(); ++row) {
        if (belongs(records[row]))
            marking.rows.append(row);
    }
    marking.status = BrowserTexts::marking(target, marking.rows.size());
    return marking;
}

} // namespace corvina
