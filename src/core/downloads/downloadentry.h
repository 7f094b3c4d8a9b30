#pragma once

#include "fileidentity.h"
#include "platform/downloadtarget.h"

#include <QString>

#include <optional>

namespace corvina {

// Where a download stands.
enum class DownloadState : quint8 {
    Waiting,      // queued, not yet asked for
    Connecting,   // asked; the owner's answer is awaited
    Transferring, // the owner's file server sends (or the channel; then until on the disk)
    Complete,
    Stopped,
    Failed, // DownloadFailure says why
};

// Why a download failed.
enum class DownloadFailure : quint8 {
    None,
    NoAnswer,         // the owner did not answer in time
    NoSuchFile,       // the owner does not offer it (any more)
    NoFileServer,     // the owner could not start a file server
    FileServerBusy,   // the owner serves as many as it will
    ConnectFailed,    // the file server could not be reached
    ConnectTimedOut,  // the file server did not answer in time
    CannotCreateFile, // the local target could not be opened
    Broken,           // the connection ended before the whole file came
    NoSocket,         // no socket could be made here
    CannotWriteFile,  // writing the received bytes failed (a full disk)
    LocalFileLonger,  // the local file is longer than the owner's
    // A protected file's password is not kept when the program ends: the
    // file must be asked for again with it.
    PasswordForgotten,
    // A restored entry's local target lies outside every folder this user
    // chose for downloads: it is never written.
    TargetRefused,
    // The file a complete entry wrote is missing, shorter or changed since
    // (found when the list was restored): it is never fetched again by
    // itself.
    LocalFileChanged,
    // Over the channel: the bytes that came are not the owner's file (their
    // SHA-256 differs from the one the owner sent).
    NotVerified,
    // The owner proved another identity than the one pinned for it.
    IdentityChanged,
    // The owner is known by its identity and its channel could not be
    // reached: it is not asked in the clear unless the user allows it.
    ChannelUnreachable,
};
inline constexpr DownloadFailure LastDownloadFailure = DownloadFailure::ChannelUnreachable;

// One file of the download queue. Its id is given when it joins the queue
// and never changes; no other entry of the run ever gets it.
// Ids stay whole numbers every reader of the list, the bus and JSON
// included, holds exactly.
inline constexpr qint64 MaxDownloadId = (qint64(1) << 53) - 1;

struct DownloadEntry
{
    quint64 id = 0;
    QString fileName;     // on the owner
    qint64 size = -1;     // bytes, from the owner's grant; -1 until then
    qint64 received = -1; // bytes so far; -1 until the transfer started once
    // Of those, the bytes known to be on the disk: what the list keeps, and
    // what a resume continues from at most; -1 before any.
    qint64 durable = -1;
    DownloadState state = DownloadState::Waiting;
    DownloadFailure failure = DownloadFailure::None;
    QString localTarget; // native path of the file written here
    QString ownerName;   // as the browser showed it
    QString ownerIp;
    QString sourceFolder;     // on the owner, in wire form, ending in '\'
    bool overwrite = true;    // else resumed from the local file's length
    QString password;         // the typed password, scrambled; empty for none
    bool isProtected = false; // a password was given (and is perhaps forgotten)
    // The file this list opened for writing at the local target, if any.
    std::optional<FileIdentity> writtenFile;
    // The file as the entry's last transfer left it (size and time): what a
    // complete entry's file must still be, and what proves a part the same
    // after its disk was moved. Cleared while a transfer writes.
    std::optional<CompletedFile> endedFile;
    // Restored complete with a local target outside this user's download
    // folders: it stays as it ended and is never written (not kept).
    bool targetRefused = false;
    // The next start fetches the file from its start, whatever part is
    // there (not kept).
    bool startOver = false;

    QString remotePath() const { return sourceFolder + fileName; }
    // Connecting or transferring.
    bool isBusy() const
    {
        return state == DownloadState::Connecting || state == DownloadState::Transferring;
    }
    // Protected, and its password was not kept: the owner would take an
    // empty password for a wrong guess.
    bool lacksPassword() const { return isProtected && password.isEmpty(); }
    // Waiting or busy: another request for the same file is refused.
    bool isActive() const { return state == DownloadState::Waiting || isBusy(); }
    // No start ever writes its local target again.
    bool mayNotWrite() const { return targetRefused || failure == DownloadFailure::TargetRefused; }
    // The per cent received, or -1 before the transfer started once.
    int percent() const
    {
        if (received < 0)
            return -1;
        return size > 0 ? int(qMin(received, size) * 100 / size) : 0;
    }
    bool sameFile(const QString &ip, const QString &folder, const QString &name) const
    {
        return ownerIp == ip && sourceFolder == folder && fileName == name;
    }
};

} // namespace corvina
