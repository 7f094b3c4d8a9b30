#include "browser/rowmarking.h"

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
    marking.status = QString::fromUtf16(u"대상: ") + target + QString::fromUtf16(u",  파일수: ") +
                     QString::number(marking.rows.size()) + QString::fromUtf16(u" 개");
    return marking;
}

} // namespace corvina
