#pragma once

#include <QList>
#include <QString>

namespace corvina {

// A copy of one registry entry, taken on the GUI thread for a worker job.
// Paths are native.
struct ShareEntrySnapshot
{
    bool isFolder = false;
    QString caption;   // file name, or the folder's full path
    QString sizeText;  // file: byte count; folder: "N files"
    QString comment;
    QString directory; // file: its folder, ending in '/'; folder: empty
    QString password;  // stored form, or empty

    bool operator==(const ShareEntrySnapshot &) const = default;
};

using ShareSnapshot = QList<ShareEntrySnapshot>;

} // namespace corvina
