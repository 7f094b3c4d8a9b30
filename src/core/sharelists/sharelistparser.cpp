#include "sharelists/sharelistparser.h"

#include "common/asciitext.h"
#include "sharelists/sharelistpacker.h"

#include "bytecount.h"

namespace corvina {

namespace {

// Records of one datagram mostly repeat the folder, owner, address and
// password of the one before: those share one copy, which keeps a view of
// many rows small.
QString sharedText(QStringView field, const QString *previous)
{
    return previous && field == *previous ? *previous : field.toString();
}

} // namespace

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
        // A record whose size is no byte count, or whose owner address is
        // no IPv4 address, is refused here: nothing later has to doubt them.
        if (fields[first].isEmpty() || !parseByteCount(fields[first + 1].toString()) ||
            !isDottedIpv4(fields[first + 5]))
            continue;
        const ShareRecord *before = records.isEmpty() ? nullptr : &records.constLast();
        ShareRecord record{fields[first].toString(),
                           sharedText(fields[first + 1], before ? &before->size : nullptr),
                           sharedText(fields[first + 2], before ? &before->comment : nullptr),
                           sharedText(fields[first + 3], before ? &before->directory : nullptr),
                           sharedText(fields[first + 4], before ? &before->owner : nullptr),
                           sharedText(fields[first + 5], before ? &before->ownerIp : nullptr),
                           sharedText(fields[first + 6], before ? &before->password : nullptr)};
        records.append(std::move(record));
    }
    return records;
}

} // namespace corvina
