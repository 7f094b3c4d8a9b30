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

// The length of the file at path when it could be resumed: a regular file
// of this user, not a link; nothing otherwise.
std::optional<qint64> resumableLength(const QString &path);

} // namespace corvina
