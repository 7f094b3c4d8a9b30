#pragma once

#include "downloads/downloadentry.h"

#include <QList>
#include <QString>

namespace corvina {

// The download list as it is kept on disk between runs: a JSON document
// of its own format and version (README, "The download list"). Passwords
// are never written.
struct DownloadListFile
{
    static constexpr int Version = 1;

    QList<DownloadEntry> entries; // in the list's order
    quint64 lastId = 0;           // the last id ever given: none is given twice
    // Entries of the file that could not be read (left out; the others are
    // taken).
    int refusedEntries = 0;

    enum class Reading { Read, Missing, Unreadable };
    struct ReadResult;
    static ReadResult read(const QString &path);
    static DownloadListFile fromJson(const QByteArray &bytes, QString *why);
    QByteArray toJson() const;

    // Writes the whole list under path so that the file holds either the
    // old list or the new one whatever happens on the way: a file beside
    // it, flushed to the disk, then renamed over it. The folder is made
    // (for its owner only) when missing.
    bool write(const QString &path) const;
    // Moves an unreadable file out of the way under a name of its own
    // beside it; the new name, or empty when it cannot be moved.
    static QString setAside(const QString &path);
    // The same name for a copy of the file, which stays where it is.
    static QString copyAside(const QString &path);
};

struct DownloadListFile::ReadResult
{
    Reading outcome = Reading::Missing;
    DownloadListFile list;
    QString why; // what is wrong with an unreadable file, for debugging
};

} // namespace corvina
