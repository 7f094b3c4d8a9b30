#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// Why a further address is refused or not used.
enum class FurtherAddressProblem {
    None,
    BadFormat,        // not four octets with an optional prefix
    TooWide,          // a network wider than /16
    NoBroadcast,      // a /31 network
    Unsendable,       // 0.x, loopback, multicast or reserved
    AlreadyListed,    // the list has it already
    TooMany,          // the list is full
    ThisComputer,     // one of this computer's own addresses
    InsideOwnNetwork, // the broadcast reaches it already
};

// The texts of the further addresses, for the user.
class FurtherAddressTexts
{
    Q_DECLARE_TR_FUNCTIONS(FurtherAddressTexts)
public:
    // The problem, followed by the entry as it was given or is shown.
    static QString problem(FurtherAddressProblem problem, const QString &entry);
    // The reason alone, as the further-address list shows it beside an entry.
    static QString unusedReason(FurtherAddressProblem problem);
    static QString unreadableSettings(const QString &iniPath);
    static QString skippedEntries(const QStringList &refused);
    static QString cannotSave(const QString &iniPath);
};

} // namespace corvina
