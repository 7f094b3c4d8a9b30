#pragma once

#include "sharelists/sharerecord.h"

#include <QList>

namespace corvina {

// The records of one share-list datagram ("@_+G;" records "#END_LIST#").
// Reading ends at the end mark or where the text ends; an incomplete last
// record and records without a file name are dropped, so a damaged or
// foreign datagram never yields empty rows; so are records whose size is
// no byte count (parseByteCount) or whose owner address is not dotted IPv4.
QList<ShareRecord> parseShareList(const QString &text);

} // namespace corvina
