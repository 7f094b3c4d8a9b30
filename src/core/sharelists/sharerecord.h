#pragma once

#include <QString>

namespace corvina {

// One shared file as it travels in a share-list datagram.
struct ShareRecord
{
    QString name;
    QString size;
    QString comment;
    QString directory; // on the owner's computer, ending in '\'
    QString owner;
    QString ownerIp;
    QString password; // stored form, or empty

    bool operator==(const ShareRecord &) const = default;
};

} // namespace corvina

Q_DECLARE_TYPEINFO(corvina::ShareRecord, Q_RELOCATABLE_TYPE);
