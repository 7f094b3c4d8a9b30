#pragma once

#include "platform/furtheraddresses.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvina {

// Section "NETWORK" of the settings file: keys "0" to "63", one further
// address or network each ("10.2.0.15", "10.2.0.0/16"). Saving rewrites
// those keys with the list (entries refused at loading are not written
// back); SHAREFILE, the section's other keys and every other line stay.
struct FurtherAddressFile
{
    QList<FurtherAddress> entries;
    QStringList refused;  // one message for each entry left out
    bool readable = true; // false: the file exists but cannot be read
};

// The entries in key order; malformed ones and repeats are left out and told.
FurtherAddressFile loadFurtherAddresses(const QString &iniPath);

// Writes the entries as keys "0", "1", … in place of the section's keys.
// False when the file could not be read or written.
bool saveFurtherAddresses(const QList<FurtherAddress> &entries, const QString &iniPath);

} // namespace corvina
