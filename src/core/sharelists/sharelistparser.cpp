#include "sharelists/sharelistparser.h"

#include "sharelists/sharelistpacker.h"

namespace corvina {

QList<ShareRecord> parseShareList(const QString &text)
{
    QList<ShareRecord> records;
    const QList<QStringView> fields = QStringView(text).split(u';');
    // fields[0] is the code; record r takes fields 7r + 1 to 7r + 7.
    for (qsizetype first = 1; first < fields.size(); first += 7) {
        if (fields[first] == QLatin1StringView(EndOfList))
            break;
        if (first + 6 >= fields.size())
            break;
        if (fields[first].isEmpty())
            continue;
        records.append({fields[first].toString(), fields[first + 1].toString(),
                        fields[first + 2].toString(), fields[first + 3].toString(),
                        fields[first + 4].toString(), fields[first + 5].toString(),
                        fields[first + 6].toString()});
    }
    return records;
}

} // namespace corvina
