#pragma once

#include "fileidentity.h"
#include "uniquefd.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace corvina {

// A regular file as one walk found it: the descriptor and what it is.
struct OpenedFile
{
    UniqueFd fd; // invalid when only looked at
    FileIdentity identity;
    qint64 size = 0;
};

// A shared folder, held open as the start of walks inside it.
struct FolderHandle
{
    UniqueFd fd;
    // Where an absolute link inside may lead: beneath the folder as it was
    // named, or beneath its real location (both end in '/').
    QByteArray namedPrefix;
    QByteArray realPrefix;
    bool isValid() const { return fd.isValid(); }
};
// Invalid when it is no folder.
FolderHandle openFolder(const QString &folder);

// What a shared folder offers under a name directly inside it: the entry
// when it is a regular file, or a link that leads, never leaving the
// folder, to a regular file beneath it. Whatever the name leads to at this
// moment is what the walk finds; a link swapped a moment later changes
// nothing of it. forReading: the file is opened for reading; otherwise it
// is only looked at, and nothing is opened that could block or stir a
// device.
std::optional<OpenedFile> openInsideFolder(const FolderHandle &folder, QByteArrayView name,
                                           bool forReading);

// The regular file at the path itself, opened for reading: no link in the
// last component is followed.
std::optional<OpenedFile> openRegularFileItself(const QString &path);

} // namespace corvina
