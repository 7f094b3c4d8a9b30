#pragma once

#include "channel/channelfilemessages.h"
#include "channel/channelidentity.h"
#include "channel/sha256.h"

#include "fileidentity.h"
#include "platform/downloadtarget.h"
#include "uniquefd.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

namespace corvina {

// The requester's end of file transfers over the channel with one owner at
// a time: one TLS 1.3 connection to the identity pinned for it, the files
// of the plan asked for ahead (many requests under way on the connection),
// the answers taken in order. The first file of the plan is written to its
// local target as it comes; the others' answers wait in the connection
// until the plan names them first. A file counts as complete only when its
// SHA-256 matched and it is on the disk; verified() comes first, so that
// the next file need not wait for the disk.
class ChannelFetch : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Complete,
        Broken,      // it ended early or long
        NotVerified, // the bytes that came are not the owner's file (its SHA-256 differs)
        ConnectionLost,
        Stopped,
        NoSuchFile, // refused: not offered, or the password is wrong
        Busy,
        Unreachable,     // no channel connection could be made
        IdentityRefused, // the owner proved another identity than the one pinned
        CannotCreateFile,
        CannotWriteFile,
        LocalFileLonger,
    };
    Q_ENUM(Outcome)

    struct Owner
    {
        QHostAddress localAddress; // the connection binds here
        QString address;
        quint16 port = 0;
        QByteArray identity; // pinned
        friend bool operator==(const Owner &, const Owner &) = default;
    };
    struct Request
    {
        quint64 entry = 0;
        QString path;     // the share's wire form
        QString password; // as typed
        QString localTarget;
        qint64 resumeOffset = 0; // > 0: the local file's first bytes are proved and kept
        friend bool operator==(const Request &, const Request &) = default;
    };

    static constexpr int ConnectMs = 5000;
    static constexpr int IdleMs = 30000; // an owner that answers nothing for so long is gone
    static constexpr int ProgressIntervalMs = 250;
    static constexpr qint64 WritebackStepBytes = 8 * 1024 * 1024;
    // Verified files waiting for the disk before the answers stop being read.
    static constexpr int MaxUnsynced = 256;
    // What the connection holds for us beyond the kernel's buffers.
    static constexpr qint64 ReadBufferBytes = 4 * 1024 * 1024;

    ChannelFetch(const ChannelIdentity &identity, QString ownName, QObject *parent = nullptr);
    ~ChannelFetch() override;

    // The files to fetch from the owner, in order: the first is written now,
    // the others are asked for ahead. Requests sent earlier that the plan
    // no longer holds in that order are taken back. Another owner than the
    // last ends the connection to it.
    void plan(const Owner &owner, const QList<Request> &requests);
    // Ends the transfer under way (Stopped) and takes back every request.
    void stop();
    bool isWriting() const { return m_writing.has_value(); }

Q_SIGNALS:
    void opened(quint64 entry, const corvina::FileIdentity &file);
    // The owner's answer: the file's size and where it continues.
    void started(quint64 entry, qint64 size, qint64 from);
    void progress(quint64 entry, qint64 received);
    // Every byte came and matched the owner's SHA-256; complete once synced.
    void verified(quint64 entry, qint64 size);
    void ended(quint64 entry, corvina::ChannelFetch::Outcome outcome, qint64 received,
               const std::optional<corvina::CompletedFile> &file);

private:
    struct Asked
    {
        quint32 id = 0;
        Request request;
        bool sent = false;
        bool cancelled = false;
        qint64 offset =
            0; // what was asked: the resume offset, or 0 when the part could not be read
        bool proving = false;
        bool unreadable = false;      // the local part could not be read: asked from the start
        std::shared_ptr<Sha256> part; // the hash of the local part, once read
    };
    struct Writing
    {
        Writing() {} // (not defaulted: clang takes it in std::optional in this class)
        quint32 id = 0;
        quint64 entry = 0;
        UniqueFd file;
        qint64 size = 0;
        qint64 modifiedMs = 0;
        qint64 received = 0;
        qint64 writebackFrom = 0;
        Sha256 hash;
        bool discard = false; // taken back: its bytes are read and dropped
    };

    void connectTo(const Owner &owner);
    void dropConnection();
    void sendReady();
    void proveLater(Asked &asked);
    void takeFrames();
    // False when the frame ended the connection or waits for the plan.
    bool takeHeader(const ChannelFileHeader &header);
    bool takeData(qint64 size);
    bool takeEnd(const QByteArray &digest);
    void endWriting(Outcome outcome);
    void failAll(Outcome outcome);
    void settle(quint64 entry, UniqueFd file, qint64 size);
    void syncNext();
    // The head of the answers is done with; the plan waits for the caller.
    void popAnswered();
    void cancel(Asked &asked);

    ChannelIdentity m_identity;
    QString m_ownName;
    Owner m_owner;
    QSslSocket *m_socket = nullptr;
    bool m_ready = false; // proved and greeted
    QList<Asked> m_asked; // in the order sent; answers come in this order
    QList<Request> m_plan;
    std::optional<Writing> m_writing;
    quint32 m_nextId = 1;
    QTimer m_patience;
    QTimer m_progress;
    QByteArray m_block;
    QThreadPool m_worker; // proofs and syncs, off the event loop
    quint64 m_generation = 0;
    // Verified files waiting for the disk, and whether a sync runs.
    QList<std::pair<quint64, std::shared_ptr<UniqueFd>>> m_unsynced;
    bool m_syncing = false;
};

} // namespace corvina
