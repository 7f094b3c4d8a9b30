#pragma once

#include <QString>

namespace corvina {

// The fields of a share record, in the order they travel (and the file
// list shows them).
enum ShareRecordField {
    NameField,
    SizeField,
    CommentField,
    DirectoryField,
    OwnerField,
    OwnerIpField,
    PasswordField
};
inline constexpr int ShareRecordFieldCount = PasswordField + 1;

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
    const QString &field(int which) const
    {
        switch (which) {
        case NameField:
            return name;
        case SizeField:
            return size;
        case CommentField:
            return comment;
        case DirectoryField:
            return directory;
        case OwnerField:
            return owner;
        case OwnerIpField:
            return ownerIp;
        default:
            return password;
        }
    }
};

} // namespace corvina

Q_DECLARE_TYPEINFO(corvina::ShareRecord, Q_RELOCATABLE_TYPE);
