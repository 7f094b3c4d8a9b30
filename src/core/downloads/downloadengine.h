#pragma once

#include "downloads/channelfetch.h"
#include "downloads/downloadlist.h"
#include "downloads/filereceiver.h"
#include "messaging/peerdatagram.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvina {

class PeerDispatcher;
class PeerEndpoint;
struct AppEnvironment;

// The download queue and its engine: one download at a time. The engine
// is always in one phase, changed in one place, and its timers follow from
// the phase; the owners' answers and the transfer's end move it on. The
// next entry is asked for as soon as the one before ended, the connection
// made as soon as the grant arrives: nothing waits for a tick of its own.
// Entries are known by their ids; front ends show the list and forward the
// user's commands.
class DownloadEngine : public QObject
{
    Q_OBJECT
public:
    enum class Phase {
        Idle,       // nothing asked for
        Asking,     // "@_+S" sent; the owner's answer is awaited
        Granted,    // "@_+I" came and "@_+R" went; the file server is awaited
        Connecting, // "@_+K" came: connecting to the file server
        Receiving,  // the file comes
        // Over the channel: asked for, or coming; the next files of the same
        // owner are asked for ahead on the same connection.
        OverChannel,
    };
    Q_ENUM(Phase)

    // The owner's answer wait, from the file request until "@_+K".
    static constexpr int FileAnswerWaitMs = 5000;
    // A connection the file server refuses is tried again for this long
    // after "@_+K" (an older owner announces its port a moment before it
    // listens), a try every ConnectRetryPauseMs.
    static constexpr int ConnectRetryMs = 1000;
    static constexpr int ConnectRetryPauseMs = 50;

    DownloadEngine(const PeerEndpoint &endpoint, const AppEnvironment &env,
                   QObject *parent = nullptr);

    // How the queue reaches an owner: the described way, its channel (the
    // port and the identity pinned for it), or not at all (why).
    struct ChannelRoute
    {
        enum class Kind { Described, Channel, Refused } kind = Kind::Described;
        quint16 port = 0;
        QByteArray identity;
        DownloadFailure refusal = DownloadFailure::None;
        // The user allows the described way when the channel cannot be reached.
        bool clearAllowed = false;
    };
    using ChannelRouter =
        std::function<ChannelRoute(const QString &ownerIp, const QString &ownerName)>;
    // Files of owners the router sends to the channel come that way, the
    // connection made with this computer's identity.
    void setChannel(const ChannelIdentity &identity, ChannelRouter router);
    // Requests under way on the channel beside the file being received.
    static constexpr int ChannelAhead = 32;
    // The entries after the current one looked at for those requests.
    static constexpr int ChannelAheadLooked = 1024;

    DownloadList &list() { return m_list; }
    const DownloadList &list() const { return m_list; }
    Phase phase() const { return m_phase; }
    // Takes the owners' answers (grants, started file servers, refusals).
    void registerHandlers(PeerDispatcher &dispatcher);

    // What became of a file handed to the queue: added under a new id, or
    // refused because an entry that waits or runs fetches the same file or
    // writes the same local file (that entry's id).
    struct Addition
    {
        enum class Outcome { Added, AlreadyListed, SameTarget } outcome = Outcome::Added;
        quint64 id = 0;
        bool added() const { return outcome == Outcome::Added; }
    };
    // One file for the queue; password is the typed one, scrambled (empty
    // for a file without).
    Addition addDownload(const QString &fileName, const QString &ownerName, const QString &ownerIp,
                         const QString &sourceFolder, const QString &localTarget, bool overwrite,
                         const QString &password = QString());

    // Stops the transfer under way; what waits keeps waiting, and the
    // queue stays off until it is run again.
    void stop();
    void startAll();
    // These entries wait to be fetched again (a part one of them wrote is
    // continued); every other one that waited is stopped. Never one whose
    // local file another entry completed. Nothing while a download starts
    // or runs (Busy). An entry whose file or local file another waiting or
    // running entry has is left as it is.
    enum class StartOutcome { Started, Busy };
    StartOutcome start(const QList<quint64> &ids);
    // These entries (every one when none is named) wait to be fetched again
    // if they waited, stopped or failed, and the queue runs; the others stay
    // as they are. An entry whose file or local file another waiting or
    // running entry has is left as it is. The ids that wait now.
    QList<quint64> requeue(const QList<quint64> &ids);
    // Why a named entry does not wait after a requeue.
    enum class StartRefusal : quint8 {
        Complete,           // it ended complete
        UnderWay,           // it is being fetched
        TargetTaken,        // another waiting or running entry has its file
        CompletedByAnother, // another entry completed its local file
        TargetRefused,      // its local file lies outside the download folders
        PasswordForgotten,  // restored without its password
    };
    struct Requeued
    {
        QList<quint64> started;
        QList<std::pair<quint64, StartRefusal>> refused; // only of the ids named
    };
    // requeue(), with the reasons; fromStart: each is fetched from its
    // start instead of continuing its part.
    Requeued requeueTold(const QList<quint64> &ids, bool fromStart = false);
    // These entries (every one when none is named) stop: one that waits
    // waits no more, the one under way ends (its part kept for a resume);
    // the queue goes on with the others that wait. The ids stopped.
    QList<quint64> stopEntries(const QList<quint64> &ids);
    // The complete entries leave the list; their ids.
    QList<quint64> clearFinished();
    // The queue fetches: an entry is asked for or received, or the next one
    // follows at once.
    bool isQueueRunning() const;
    // The queue runs, whatever stopped it before: what waits is fetched.
    void runQueue();
    void updateCounters();

    // The list's own commands; each takes the chosen entries and returns
    // those chosen afterwards where that changes.
    QList<quint64> moveUp(const QList<quint64> &chosen);
    QList<quint64> moveDown(const QList<quint64> &chosen);
    enum class OpenRefusal { None, NothingChosen, SeveralChosen, NoFile, Transferring };
    // Why the file of the chosen entry cannot be opened (None: it can).
    OpenRefusal checkOpen(const QList<quint64> &chosen) const;
    // The download folder when it exists, else empty.
    QString downloadFolder() const;
    // Removes the chosen entries that are not connecting or transferring;
    // the entries that are (what stays chosen).
    QList<quint64> remove(const QList<quint64> &chosen);
    // Deletes from this computer the files the chosen entries wrote (only
    // those that are still the very files written); nothing while a
    // download starts or runs. The count deleted, or nothing then.
    std::optional<int> deleteDownloadedFiles(const QList<quint64> &chosen);
    // Sorts the list; nothing while a download starts or runs (the user's
    // choice of entries would jump).
    void sortBy(DownloadSortKey key, bool descending);

    // The owner's answers (dispatcher branches).
    void grantedAnswer(const PeerDatagram &datagram);
    void serverStartedAnswer(const PeerDatagram &datagram);
    // The owner refused the file: it has none, no file server, or is busy.
    void refusal(const PeerDatagram &datagram, DownloadFailure reason);

    bool isTransferring() const
    {
        return m_receiver.isRunning() || (m_channel && m_channel->isWriting());
    }
    // An entry is being started or received: the list keeps its order and
    // its files, and no start of chosen entries is taken.
    bool isBusy() const;

Q_SIGNALS:
    void countersChanged(const corvina::DownloadCounters &counters);
    void phaseChanged(corvina::DownloadEngine::Phase phase);
    // isBusy() changed.
    void busyChanged(bool busy);
    // No entry waits any more after some were started: the queue is done.
    void queueFinished();
    // An entry ended: complete, stopped or failed.
    void entryEnded(quint64 id);
    void queueRunningChanged(bool running);

private:
    struct CurrentDownload
    {
        quint64 id = 0;
        QString localTarget;
        qint64 resumeOffset = 0;
        QString remotePath; // source folder + file name, wire form
        QString ownerIp;
        qint64 remoteSize = 0;
        quint16 port = 0;
        bool overwrite = false;
        QString password;
        qint64 recordedSize = -1; // the size an earlier grant told
        qint64 durable = -1;      // how far its part is on the disk for sure
        bool ownPart = false;     // the target holds the part this entry wrote
    };

    // The one place the phase changes; the timers follow from it.
    void enter(Phase phase);
    void takeNextEntry();
    void scheduleNext();
    void onAnswerTimeout();
    // The current download ended before its transfer (a refusal, no
    // answer, a longer local file); the next one follows.
    void endBeforeTransfer(DownloadState state, DownloadFailure failure = DownloadFailure::None);
    void connectToFileServer();
    void setCurrentState(DownloadState state, DownloadFailure failure = DownloadFailure::None,
                         std::optional<qint64> size = {});
    bool isAnswerFromCurrentOwner(const PeerDatagram &datagram) const;
    void transferFinished(FileReceiver::Outcome outcome, qint64 received);
    void showProgress(qint64 received);
    // Tells queueRunningChanged and busyChanged when the answers changed.
    void noteRunning();
    // A protected entry whose password was not kept fails again instead
    // of starting.
    void refuseForgottenPassword(int row);
    // The entry as it was taken (a start over asked for included).
    void fetchOverChannel(const DownloadEntry &entry, int row, const ChannelRoute &route);
    void stopOverChannel();
    // The described way: "@_+S" to the owner.
    void askDescribed();
    // What the channel is asked for an entry: its part proved where one is kept.
    ChannelFetch::Request channelRequestOf(const DownloadEntry &entry) const;
    void channelEnded(quint64 id, ChannelFetch::Outcome outcome, qint64 received,
                      const std::optional<CompletedFile> &file);
    void takeChannelSignals();

    const PeerEndpoint &m_endpoint;
    const AppEnvironment &m_env;
    DownloadList m_list;
    FileReceiver m_receiver;
    CurrentDownload m_current;
    Phase m_phase = Phase::Idle;
    // The user stopped the queue; what waits waits until it runs again.
    bool m_stopRequested = false;
    // A local failure every further download would meet (a file that cannot
    // be created, a full disk, no socket): the queue stays off.
    bool m_halted = false;
    bool m_startedSinceFinished = false;
    bool m_runningTold = false;
    bool m_busyTold = false;
    QTimer m_answerTimer;
    QTimer m_nextEntry; // zero-time: the next entry, from a fresh turn of the event loop
    QTimer m_connectRetry;
    QElapsedTimer m_sinceGrant;
    QElapsedTimer m_inPhase; // for the log of where the time goes
    ChannelRouter m_router;
    std::unique_ptr<ChannelFetch> m_channel;
    ChannelFetch::Owner m_channelOwner;
    bool m_clearAllowed = false; // for the owner of the current entry
    // The requests asked ahead, kept so that each is judged once.
    QHash<quint64, ChannelFetch::Request> m_askedAhead;
    // Verified over the channel, complete once on the disk.
    QSet<quint64> m_settling;
    // The entry that was taken up again once after its connection was lost.
    quint64 m_resumedAfterLoss = 0;
};

// Whether a local target is safe to write: an absolute path whose every
// component is a plain name (no "." or "..", none empty).
bool isPlainLocalTarget(const QString &path);

} // namespace corvina
