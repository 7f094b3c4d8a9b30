#pragma once

#include "downloads/downloadqueuemodel.h"
#include "downloads/filereceiver.h"
#include "messaging/peerdatagram.h"

#include <QObject>
#include <QTimer>

namespace corvina {

class PeerDispatcher;
class PeerEndpoint;
struct AppEnvironment;

// The download queue and its engine: one download at a time, driven by
// three one-shot timers and the owners' answers. Entries are known by
// their ids; a front end shows the queue and forwards the user's commands.
class DownloadEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int SchedulerTickMs = 500; // m_schedulerTimer
    static constexpr int AnswerWaitMs = 5000;   // m_answerTimer
    static constexpr int ConnectDelayMs = 100;  // m_connectTimer

    // DownloadFlag
    enum Flag { Running = 0, StopRequested = 1 };

    DownloadEngine(const PeerEndpoint &endpoint, const AppEnvironment &env,
                   QObject *parent = nullptr);

    DownloadQueueModel &queue() { return m_queue; }
    const DownloadQueueModel &queue() const { return m_queue; }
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

    void stop();
    void startAll();
    // These entries wait to be fetched again; every other one that waited
    // is stopped. Nothing while a download starts or runs (Busy). An entry
    // whose file or local file another waiting or running entry has is left
    // as it is.
    enum class StartOutcome { Started, Busy };
    StartOutcome start(const QList<quint64> &ids);
    // These entries (every one when none is named) wait to be fetched again
    // if they waited, stopped or failed, and the queue runs; the others stay
    // as they are. An entry whose file or local file another waiting or
    // running entry has is left as it is. The ids that wait now.
    QList<quint64> requeue(const QList<quint64> &ids);
    // These entries (every one when none is named) stop: one that waits
    // waits no more, the one under way ends (its part kept for a resume);
    // the queue goes on with the others that wait. The ids stopped.
    QList<quint64> stopEntries(const QList<quint64> &ids);
    // The complete entries leave the list; their ids.
    QList<quint64> clearFinished();
    // The queue fetches: an entry is asked for or received, or the next
    // one follows shortly.
    bool isQueueRunning() const;
    // The list is open: counters, and the queue runs unless it already does.
    void runQueue();
    void updateCounters();
    // Files were handed over: the list is wanted in front, and the queue
    // runs as opening the list does, also when it was open already (files
    // chosen then would wait for "start all" otherwise).
    void handOver();
    // The list wants this entry pointed out (an entry that stood in the
    // way of a request).
    void pointOut(quint64 id);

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
    void sortByColumn(int column);

    // The owner's answers (dispatcher branches).
    void grantedAnswer(const PeerDatagram &datagram);
    void serverStartedAnswer(const PeerDatagram &datagram);
    // The owner refused the file: it has none, no file server, or is busy.
    void refusal(const PeerDatagram &datagram, DownloadFailure reason);

    bool isStartEnabled() const { return m_startEnabled; }
    int downloadFlag() const { return m_flag; }
    bool isTransferring() const { return m_receiver.isRunning(); }
    // An entry is being started or received: the list keeps its order and
    // its files.
    bool isBusy() const;

Q_SIGNALS:
    void countersChanged(const corvina::DownloadCounters &counters);
    void startEnabledChanged(bool enabled);
    // The list is wanted in front (the queue is done, or files were handed
    // over).
    void listWanted();
    void entryPointedOut(quint64 id);
    // The scheduler found no entry waiting after it had started some: the
    // queue is done.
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
        // The entry's own folder and name: a name may hold '\\' too, so
        // they are not taken apart from the remote path again.
        QString sourceFolder;
        QString fileName;
        qint64 remoteSize = 0;
        QString ownerIp;
        quint16 port = 0;
        bool overwrite = false;
        QString password;
        QString folder() const { return sourceFolder; }
        QString name() const { return fileName; }
    };

    void onSchedulerTick();
    void takeNextEntry();
    void onAnswerTimeout();
    void failLocalFileLonger();
    void onConnectDelayElapsed();
    void switchSchedulerOn();
    void setStartEnabled(bool enabled);
    void setCurrentState(DownloadState state, DownloadFailure failure = DownloadFailure::None,
                         std::optional<qint64> size = {});
    bool isAnswerFromCurrentOwner(const PeerDatagram &datagram) const;
    void transferFinished(FileReceiver::Outcome outcome, qint64 received);
    void showProgress(qint64 received);
    // Tells queueRunningChanged when the answer changed.
    void noteRunning();
    // The current download, before its transfer began, ends stopped.
    void stopCurrentBeforeTransfer();
    // A protected entry whose password was not kept fails again instead
    // of starting.
    void refuseForgottenPassword(int row);

    const PeerEndpoint &m_endpoint;
    const AppEnvironment &m_env;
    DownloadQueueModel m_queue;
    FileReceiver m_receiver;
    CurrentDownload m_current;
    int m_flag = Running;
    bool m_startEnabled = false;
    quint64 m_runCount = 0;
    bool m_startedSinceFinished = false;
    bool m_runningTold = false;
    bool m_descending[DownloadQueueModel::ColumnCount] = {};
    QTimer m_schedulerTimer;
    QTimer m_answerTimer;
    QTimer m_connectTimer;
};

// Whether a local target is safe to write: an absolute path whose every
// component is a plain name (no "." or "..", none empty).
bool isPlainLocalTarget(const QString &path);

} // namespace corvina
