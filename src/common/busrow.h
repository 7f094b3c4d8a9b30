#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

namespace corvina {

// One record of a list or a search in the bus's compact form, the struct
// (ssxsssb): name, folder (ending in '\'), size (-1 unknown), comment,
// owner, address, protected. Its path on the owner is folder + name.
// Both the instance and corvina-cli speak it; only targets that link
// Qt's D-Bus module include this.
struct BusRow
{
    QString name;
    QString folder;
    qint64 size = -1;
    QString comment;
    QString owner;
    QString address;
    bool isProtected = false;

    QString path() const { return folder + name; }
    bool operator==(const BusRow &) const = default;
};

inline QDBusArgument &operator<<(QDBusArgument &argument, const BusRow &row)
{
    argument.beginStructure();
    argument << row.name << row.folder << row.size << row.comment << row.owner << row.address
             << row.isProtected;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, BusRow &row)
{
    argument.beginStructure();
    argument >> row.name >> row.folder >> row.size >> row.comment >> row.owner >> row.address >>
        row.isProtected;
    argument.endStructure();
    return argument;
}

} // namespace corvina

Q_DECLARE_METATYPE(corvina::BusRow)
