#pragma once

#include <QList>
#include <QString>

namespace corvina {

enum class ShareKind { File, Folder };

// The kind as the settings file stores it: "D" a folder, anything else a
// file.
inline ShareKind shareKindFromStored(QStringView text)
{
    return text == u"D" ? ShareKind::Folder : ShareKind::File;
}
inline QString storedShareKind(ShareKind kind)
{
    return kind == ShareKind::Folder ? QStringLiteral("D") : QStringLiteral("F");
}

// A copy of one registry entry, taken on the GUI thread for a worker job.
// Paths are native.
struct ShareEntrySnapshot
{
    ShareKind kind = ShareKind::File;
    QString caption;  // file name, or the folder's full path
    QString sizeText; // file: byte count; folder: "N files"
    QString comment;
    QString directory; // file: its folder, ending in '/'; folder: empty
    QString password;  // stored form, or empty

    bool isFolder() const { return kind == ShareKind::Folder; }
    bool operator==(const ShareEntrySnapshot &) const = default;
};

using ShareSnapshot = QList<ShareEntrySnapshot>;

} // namespace corvina
