#pragma once

#include <QString>

#include <optional>

namespace corvina {

// Which file a path or an open descriptor stands for, whatever name leads
// there: the device and the inode. Two paths that differ only by a link on
// the way compare equal; a file replaced by another under the same name
// does not.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;

    // "device:inode", as it travels to a file server.
    QString toText() const;
    static std::optional<FileIdentity> fromText(const QString &text);
};

std::optional<FileIdentity> identityOfDescriptor(int fd);
// The directory entry itself: a link in the last component is the link,
// not what it leads to. Links in the folders on the way are followed.
std::optional<FileIdentity> identityOfEntry(const QString &path);
// Whether the entry is a regular file (no link) with that identity.
bool isRegularFileWithIdentity(const QString &path, const FileIdentity &identity);

} // namespace corvina
