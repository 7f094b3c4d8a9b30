#include "browser/rowmarking.h"

#include "browser/browsertexts.h"
#include "browser/sharelistmodel.h"

namespace corvina {

RowMarking markRows(const ShareListModel &list, const QString &target,
                    const std::function<bool(const ShareRecord &)> &belongs)
{
    RowMarking marking;
    const QList<ShareRecord> &records = list.records();
    for (int row = 0; row < records.size(); ++row) {
        if (belongs(records[row]))
            marking.rows.append(row);
    }
    marking.status = BrowserTexts::marking(target, marking.rows.size());
    return marking;
}

} // namespace corvina
