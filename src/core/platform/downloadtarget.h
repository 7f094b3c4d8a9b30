#pragma once

#include <QString>

#include <optional>

namespace corvina {

// How a download opens its local file.
enum class TargetOpening {
    Fresh,  // written from its start: created, or an own regular file emptied
    Resume, // an own regular file, written on from its end
};

// Opens a download's local file for writing without following a link in
// its last component, and makes the missing folders on its way, never
// through a link that another user owns (a link planted in a shared folder
// could lead anywhere: ~/.ssh for one). A new file is created exclusively;
// an existing one is written only when it is a regular file of this user.
// Returns the open descriptor (blocking, close-on-exec), or -1 with errno.
int openDownloadTarget(const QString &path, TargetOpening opening);

// A file a download completed, as it was then: a restored complete entry is
// still complete only while its file is.
struct CompletedFile
{
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    friend bool operator==(const CompletedFile &, const CompletedFile &) = default;
};
// The regular file at path (no link) as it is now, or nothing.
std::optional<CompletedFile> completedFileAt(const QString &path);
// The same of an open file.
std::optional<CompletedFile> completedFileOf(int fd);

// Whether the regular file at path (no link) is the file with that inode:
// the file a download wrote, also after its disk was moved (the device
// number may differ).
bool isWrittenFile(const QString &path, quint64 inode);

// The regular file at path (no link) with that inode, synced to the disk:
// its length, or nothing when it is not that file or the sync fails.
std::optional<qint64> syncedLength(const QString &path, quint64 inode);

// The length of the file at path when it could be resumed: a regular file
// of this user, not a link; nothing otherwise.
std::optional<qint64> resumableLength(const QString &path);

} // namespace corvina
