#pragma once

#include "downloads/fileserverprocess.h"
#include "messaging/peerdatagram.h"
#include "registry/sharesnapshot.h"

#include "fileidentity.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;

namespace corvina {

class PeerDispatcher;

class PeerEndpoint;
class ShareRegistry;

// 9265 + the last octet of the requester's address + the file-server
// window count, the octet read from the address's last three characters
// (the part after a '.' among them; 0 when it is no number).
int transferPort(const QString &requesterIp, int windowCount);

// The file server's seven arguments, in their order.
QStringList fileServerArguments(const QString &requesterIp, int port, const QString &requesterName,
                                const QString &nativePath, qint64 size, qint64 offset);

// The owner's side of a download: answers "@_+S" with exactly one reply
// and starts one file server for each acceptable "@_+R". Every request is
// checked on its own, by one walk that also opens the file the server will
// send: the path is shared (exactly, letter case counts), the file is a
// regular file this program can read and not one it keeps for itself (the
// settings file), the password matches where the share has one, the file
// server program exists and fewer than three file servers of other
// requesters run.
//
// What a forged datagram can do is delay, never end or refuse: a
// requester's earlier file server gives way to its next request only while
// nobody connected to it, and when every place is taken a file server that
// has waited StaleWaitMs for a requester who never came gives way to a new
// request. The file servers are known from their start: counting them
// reads no process table.
class FileService : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        const PeerEndpoint *endpoint = nullptr;
        const ShareRegistry *registry = nullptr;
        QString fileServerPath;
        // Never served, even from a shared folder: the settings file.
        QStringList withheldFiles;
        // "NAME=value" entries the file server gets beside this program's
        // environment.
        QStringList fileServerEnvironment;
        // Milliseconds on a steady clock (the password lock's time); the
        // service's own clock by default.
        std::function<qint64()> now;
    };

    // A file server shows two windows; limit and port spacing count those.
    static constexpr int MaxFileServerWindows = 5;
    // Wrong passwords one address may send before its requests for
    // protected files are refused for a while, however right.
    static constexpr int WrongPasswordLimit = 5;
    static constexpr int PasswordLockMs = 60 * 1000;
    // A file server nobody connected to for this long gives way to a new
    // request. The time counts from the first server a requester was given
    // without connecting to it, across the ones that replaced it: a forged
    // source that asks again and again never looks fresh. Connecting once
    // clears it; what strangers can make this computer remember is bounded.
    static constexpr int StaleWaitMs = 2000;
    static constexpr int VainMemoryMs = 60 * 1000;
    static constexpr int MaxVainRequesters = 4096;
    // How long a resume request waits for the place it needs (its
    // requester's earlier file server to end, or a stale one to give way)
    // before it is dropped.
    static constexpr int PlaceWaitMs = 3000;
    static constexpr int MaxPendingStarts = 64; // requesters
    static constexpr int MaxPendingPerRequester = 4;

    explicit FileService(Setup setup, QObject *parent = nullptr);
    ~FileService() override;

    // Takes file and resume requests from the senders answersTo accepts.
    void registerHandlers(PeerDispatcher &dispatcher,
                          std::function<bool(const QString &sender)> answersTo);
    void fileRequest(const PeerDatagram &datagram);   // "@_+S"
    void resumeRequest(const PeerDatagram &datagram); // "@_+R"

    // A file asked for over the channel, by the rules of a file request
    // (shared, readable, not withheld, its password with the guessing
    // limit) for the requester known by key (its identity, which a datagram
    // cannot claim); the password comes as typed. Nothing when refused.
    struct OpenedFile
    {
        UniqueFd file;
        qint64 size = 0;
        qint64 modifiedMs = 0;
    };
    std::optional<OpenedFile> openForChannel(const QString &requesterKey, const QString &wirePath,
                                             const QString &typedPassword);

    // The window count of the last check (FileServerWindowCount).
    int fileServerWindowCount() const { return m_windowCount; }
    // The file servers started that have not ended, in all and for one
    // requester.
    int runningFileServers() const;
    int runningFileServersFor(const QString &requesterIp) const;

private:
    enum class Verdict { Granted, NoFile, NoServer, Busy };
    struct Checked
    {
        QString nativePath;
        qint64 size = 0;
        FileIdentity identity;
        std::shared_ptr<UniqueFd> file;
    };
    Verdict check(const QString &sender, const QString &wirePath, const QString &password,
                  Checked *checked);
    // The password step with its limit on guessing.
    bool passwordAllowed(const QString &sender, const QList<const ShareEntrySnapshot *> &entries,
                         const QString &password);
    bool isWithheld(const FileIdentity &identity) const;
    // Servers of other requesters than this one that have not ended.
    int othersRunning(const QString &requesterIp) const;
    // The server of another requester that has waited longest, beyond
    // StaleWaitMs, for a requester who never came; none when there is none.
    FileServerProcess *staleServerOfOthers(const QString &requesterIp) const;
    // How long the requester's servers have waited for it in vain (its own
    // server's wait, or longer since an earlier one nobody came for).
    qint64 vainWaitMs(const FileServerProcess &server) const;
    void noteVainStart(const QString &requesterIp);
    // Once a requester has no server and no request waiting, what its
    // earlier servers waited is forgotten.
    void forgetVainStartsOf(const QString &requesterIp);
    struct PendingStart;
    // Starts the pending server of the requester once its place is free,
    // making room where it may; drops it when it can no longer be.
    void review(const QString &requesterIp);
    void reviewAll();
    void scheduleReview(qint64 inMs);
    void launch(PendingStart pending);
    void reply(const QString &code, const QString &to, const QString &data = QString()) const;

    Setup m_setup;
    int m_windowCount = 0;
    struct Guesses
    {
        int wrong = 0;
        qint64 lockedUntilMs = -1;
    };
    QHash<QString, Guesses> m_guesses; // by sender address
    QElapsedTimer m_clock;
    QList<FileServerProcess *> m_servers; // started, not yet ended
    // By requester: the resume requests that wait, oldest first, one a file.
    QHash<QString, QList<PendingStart>> m_pending;
    QHash<QString, qint64> m_vainSince; // by requester: ms on m_clock
    QTimer m_reviewTimer;
};

} // namespace corvina
