#pragma once

#include "downloads/downloadqueuemodel.h"
#include "downloads/filereceiver.h"
#include "messaging/peerdatagram.h"

#include <QObject>
#include <QTimer>

namespace corvina {

class PeerEndpoint;
struct AppEnvironment;

// The download queue and its engine (the download list, DownloadListWindow): one
// download at a time, driven by three one-shot timers and the owner's
// answers. The window shows the queue and forwards the buttons.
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

    // One file for the queue; password is the typed one, scrambled (empty
    // for a file without). A file already in the list is reported and
    // selected instead. True when added.
    bool addDownload(const QString &fileName, const QString &ownerName, const QString &ownerIp,
                     const QString &sourceFolder, const QString &localTarget, bool overwrite,
                     const QString &password = QString());

    // The buttons of the window.
    void stop();
    void startAll();
    void startSelected(const QList<int> &selectedRows);
    // The window is shown: counters, and the queue runs unless it already does.
    void listShown();
    void updateCounters();
    // Brings the download list to the front after files were queued, and
    // runs the queue as showing the window does, also when the window was
    // open already (files chosen then would wait for "start all" otherwise).
    void showList();

    // The list's own commands; each takes the selected rows and returns the
    // rows selected afterwards where the selection changes.
    QList<int> moveUp(const QList<int> &selected);
    QList<int> moveDown(const QList<int> &selected);
    // The file to open, or an empty text after telling why not.
    QString fileToOpen(const QList<int> &selected);
    // The download folder when it exists, else empty.
    QString downloadFolder() const;
    QList<int> removeFromList(const QList<int> &selected);
    void deleteDownloadedFiles(const QList<int> &selected);
    void sortByColumn(int column);

    // The owner's answers (dispatcher branches).
    void grantedAnswer(const PeerDatagram &datagram);                  // "@_+I"
    void serverStartedAnswer(const PeerDatagram &datagram);            // "@_+K"
    void refusal(const PeerDatagram &datagram, const QString &status); // "@_+O", "@_+V", "@_+M"

    bool isStartEnabled() const { return m_startEnabled; }
    int downloadFlag() const { return m_flag; }
    bool isTransferring() const { return m_receiver.isRunning(); }
    // An entry is being started or received: the list keeps its order and
    // its files.
    bool isBusy() const;

Q_SIGNALS:
    void countersChanged(const corvina::DownloadCounters &counters);
    void startEnabledChanged(bool enabled);
    // The window comes to the front (the queue is done, or an entry was
    // already in the list).
    void showListRequested();
    void selectRequested(int row);
    // The scheduler found no entry waiting after it had started some: the
    // queue is done.
    void queueFinished();
    // An entry ended, complete or not, with its status.
    void entryEnded(const QString &fileName, const QString &status);
    void information(const QString &text);

private:
    struct CurrentDownload
    {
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
    void onAnswerTimeout();
    void failLocalFileLonger();
    void onConnectDelayElapsed();
    void switchSchedulerOn();
    void setStartEnabled(bool enabled);
    void setCurrentStatus(const QString &status, const std::optional<QString> &size = {});
    bool isAnswerFromCurrentOwner(const PeerDatagram &datagram) const;
    void transferFinished(FileReceiver::Outcome outcome, qint64 received);
    void showProgress(qint64 received);

    const PeerEndpoint &m_endpoint;
    const AppEnvironment &m_env;
    DownloadQueueModel m_queue;
    FileReceiver m_receiver;
    CurrentDownload m_current;
    int m_flag = Running;
    bool m_startEnabled = false;
    quint64 m_formShowCount = 0;
    bool m_startedSinceFinished = false;
    bool m_descending[DownloadQueueModel::ColumnCount] = {};
    QTimer m_schedulerTimer;
    QTimer m_answerTimer;
    QTimer m_connectTimer;
};

// Whether a local target is safe to write: an absolute path whose every
// component is a plain name (no "." or "..", none empty).
bool isPlainLocalTarget(const QString &path);

} // namespace corvina
