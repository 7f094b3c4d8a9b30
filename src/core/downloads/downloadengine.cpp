#include "downloads/downloadengine.h"
#include "platform/downloadtarget.h"

#include "common/appenvironment.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"

#include "bytecount.h"

#include <QDir>
#include <QFileInfo>

namespace corvina {

bool isPlainLocalTarget(const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    const QList<QStringView> parts = QStringView(path).mid(1).split(u'/');
    for (QStringView part : parts) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

DownloadEngine::DownloadEngine(const PeerEndpoint &endpoint, const AppEnvironment &env,
                               QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_env(env)
{
    for (auto [timer, name, interval] :
         {std::tuple{&m_schedulerTimer, "schedulerTimer", SchedulerTickMs},
          std::tuple{&m_answerTimer, "answerTimer", AnswerWaitMs},
          std::tuple{&m_connectTimer, "connectTimer", ConnectDelayMs}}) {
        timer->setObjectName(QLatin1StringView(name));
        timer->setSingleShot(true);
        timer->setInterval(interval);
    }
    connect(&m_schedulerTimer, &QTimer::timeout, this, &DownloadEngine::onSchedulerTick);
    connect(&m_answerTimer, &QTimer::timeout, this, &DownloadEngine::onAnswerTimeout);
    connect(&m_connectTimer, &QTimer::timeout, this, &DownloadEngine::onConnectDelayElapsed);
    connect(&m_receiver, &FileReceiver::progress, this, &DownloadEngine::showProgress);
    connect(&m_receiver, &FileReceiver::finished, this, &DownloadEngine::transferFinished);
    connect(&m_receiver, &FileReceiver::fileOpened, this,
            [this](const FileIdentity &file) { m_queue.noteTargetWritten(m_current.id, file); });
}

void DownloadEngine::registerHandlers(PeerDispatcher &dispatcher)
{
    dispatcher.setHandler(DispatchBranch::Granted,
                          [this](const PeerDatagram &d) { grantedAnswer(d); });
    dispatcher.setHandler(DispatchBranch::ServerStarted,
                          [this](const PeerDatagram &d) { serverStartedAnswer(d); });
    const std::pair<DispatchBranch, DownloadFailure> refusals[] = {
        {DispatchBranch::RefuseNoFile, DownloadFailure::NoSuchFile},
        {DispatchBranch::RefuseNoServer, DownloadFailure::NoFileServer},
        {DispatchBranch::RefuseBusy, DownloadFailure::FileServerBusy}};
    for (const auto &[branch, reason] : refusals)
        dispatcher.setHandler(
            branch, [this, reason = reason](const PeerDatagram &d) { refusal(d, reason); });
}

DownloadEngine::Addition
DownloadEngine::addDownload(const QString &fileName, const QString &ownerName,
                            const QString &ownerIp, const QString &sourceFolder,
                            const QString &localTarget, bool overwrite, const QString &password)
{
    if (const std::optional<int> row = m_queue.findActive(ownerIp, sourceFolder, fileName))
        return {Addition::Outcome::AlreadyListed, m_queue.entry(*row).id};
    // Two entries writing one file would leave only the later one's bytes
    // while both end complete.
    if (const std::optional<int> row = m_queue.findTarget(localTarget))
        return {Addition::Outcome::SameTarget, m_queue.entry(*row).id};
    DownloadEntry entry;
    entry.fileName = fileName;
    entry.localTarget = localTarget;
    entry.ownerName = ownerName;
    entry.ownerIp = ownerIp;
    entry.sourceFolder = sourceFolder;
    entry.overwrite = overwrite;
    entry.password = password;
    entry.isProtected = !password.isEmpty();
    const quint64 id = m_queue.append(entry);
    updateCounters();
    return {Addition::Outcome::Added, id};
}

void DownloadEngine::pointOut(quint64 id)
{
    Q_EMIT entryPointedOut(id);
    Q_EMIT listWanted();
}

void DownloadEngine::updateCounters()
{
    Q_EMIT countersChanged(m_queue.counters());
}

void DownloadEngine::setStartEnabled(bool enabled)
{
    m_startEnabled = enabled;
    Q_EMIT startEnabledChanged(enabled);
}

void DownloadEngine::switchSchedulerOn()
{
    m_schedulerTimer.start();
    noteRunning();
}

bool DownloadEngine::isQueueRunning() const
{
    return m_flag == Running && (isBusy() || m_schedulerTimer.isActive());
}

void DownloadEngine::noteRunning()
{
    const bool running = isQueueRunning();
    if (running != m_runningTold) {
        m_runningTold = running;
        Q_EMIT queueRunningChanged(running);
    }
}

void DownloadEngine::onSchedulerTick()
{
    takeNextEntry();
    noteRunning();
}

void DownloadEngine::takeNextEntry()
{
    m_schedulerTimer.stop();
    if (m_flag == StopRequested || m_answerTimer.isActive() || m_connectTimer.isActive() ||
        m_receiver.isRunning())
        return;
    if (m_queue.anyBusy()) {
        setStartEnabled(false);
        return;
    }
    const std::optional<int> row = m_queue.firstWaiting();
    if (!row) {
        Q_EMIT listWanted();
        setStartEnabled(true);
        if (std::exchange(m_startedSinceFinished, false))
            Q_EMIT queueFinished();
        return;
    }
    m_flag = Running;
    const DownloadEntry entry = m_queue.entry(*row);
    m_queue.setRowState(*row, DownloadState::Connecting, std::nullopt);
    m_startedSinceFinished = true;
    if (m_startEnabled)
        setStartEnabled(false);

    m_current = {};
    m_current.id = entry.id;
    m_current.localTarget = entry.localTarget;
    m_current.remotePath = entry.remotePath();
    m_current.sourceFolder = entry.sourceFolder;
    m_current.fileName = entry.fileName;
    m_current.ownerIp = entry.ownerIp;
    m_current.overwrite = entry.overwrite;
    m_current.password = entry.password;

    // A target outside the folder the user chose is never written.
    if (!isPlainLocalTarget(entry.localTarget)) {
        qCDebug(lcDownloads) << "refused local target" << entry.localTarget;
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotCreateFile);
        return; // the scheduler stays off, as after any file creation error
    }
    m_answerTimer.start();
    m_connectTimer.stop();
    // The folders on the way are made when the file is opened, never
    // through a link another user put there.

    m_endpoint.send(FileRequestMessage{m_env.computerName, entry.ownerName, m_current.remotePath,
                                       entry.password},
                    entry.ownerIp);
}

bool DownloadEngine::isAnswerFromCurrentOwner(const PeerDatagram &datagram) const
{
    return !m_current.ownerIp.isEmpty() && datagram.sender == m_current.ownerIp;
}

void DownloadEngine::grantedAnswer(const PeerDatagram &datagram)
{
    const GrantedMessage grant = GrantedMessage::parse(datagram.text);
    if (!m_answerTimer.isActive() || !isAnswerFromCurrentOwner(datagram) ||
        grant.remotePath != m_current.remotePath)
        return;
    m_current.resumeOffset = 0;
    // Only a regular file of this user is resumed; anything else at the
    // target (a link, another user's file) makes the opening fail.
    if (!m_current.overwrite)
        m_current.resumeOffset = resumableLength(m_current.localTarget).value_or(0);
    // The owner announces its size here too: a longer local file is never
    // resumed over, and the owner need not start a file server for it.
    const std::optional<qint64> announced = parseByteCount(grant.size);
    if (announced && *announced >= 0 && m_current.resumeOffset > *announced)
        return failLocalFileLonger();
    m_endpoint.send(ResumeRequestMessage{m_env.computerName, m_current.remotePath,
                                         QString::number(m_current.resumeOffset),
                                         m_current.password},
                    datagram.sender);
}

void DownloadEngine::serverStartedAnswer(const PeerDatagram &datagram)
{
    const ServerStartedMessage started = ServerStartedMessage::parse(datagram.text);
    if (!m_answerTimer.isActive() || !isAnswerFromCurrentOwner(datagram) ||
        started.remotePath != m_current.remotePath)
        return;
    bool portOk = false;
    const uint port = started.port.toUInt(&portOk, 10);
    const std::optional<qint64> size = parseByteCount(started.size);
    if (!portOk || port == 0 || port > 65535 || !size || *size < 0) {
        qCDebug(lcDownloads) << "malformed grant from" << datagram.sender << datagram.text;
        return;
    }
    m_answerTimer.stop();
    if (m_current.resumeOffset > *size)
        return failLocalFileLonger();
    m_current.port = quint16(port);
    m_current.remoteSize = *size;
    setCurrentState(DownloadState::Transferring, DownloadFailure::None, *size);
    m_connectTimer.start();
}

void DownloadEngine::refusal(const PeerDatagram &datagram, DownloadFailure reason)
{
    // A refusal concerns the current download only, and never one whose
    // transfer runs already.
    if (!isAnswerFromCurrentOwner(datagram) || m_connectTimer.isActive() || m_receiver.isRunning())
        return;
    m_answerTimer.stop();
    setCurrentState(DownloadState::Failed, reason);
    switchSchedulerOn();
}

// The partial file is longer than the whole file on the owner: nothing is
// fetched and nothing on disk changes; fetching it anew needs overwrite.
void DownloadEngine::failLocalFileLonger()
{
    m_answerTimer.stop();
    m_connectTimer.stop();
    setCurrentState(DownloadState::Failed, DownloadFailure::LocalFileLonger);
    switchSchedulerOn();
}

void DownloadEngine::onAnswerTimeout()
{
    m_answerTimer.stop();
    m_connectTimer.stop();
    setCurrentState(DownloadState::Failed, DownloadFailure::NoAnswer);
    switchSchedulerOn();
}

void DownloadEngine::onConnectDelayElapsed()
{
    m_answerTimer.stop();
    m_connectTimer.stop();
    m_schedulerTimer.stop();
    m_flag = Running; // a stop pressed before the grant does not stop this transfer
    FileReceiver::Request request;
    request.localAddress = QHostAddress(m_env.localIp);
    request.owner = QHostAddress(m_current.ownerIp);
    request.port = m_current.port;
    request.localTarget = m_current.localTarget;
    request.resumeOffset = m_current.resumeOffset;
    request.remoteSize = m_current.remoteSize;
    m_receiver.start(request);
}

void DownloadEngine::showProgress(qint64 received)
{
    if (m_current.remoteSize <= 0)
        return;
    m_queue.setReceived(m_current.id, received);
}

void DownloadEngine::transferFinished(FileReceiver::Outcome outcome, qint64 received)
{
    using Outcome = FileReceiver::Outcome;
    if (outcome == Outcome::Complete || outcome == Outcome::Broken || outcome == Outcome::Stopped ||
        outcome == Outcome::CannotWriteFile)
        m_queue.setReceived(m_current.id, received);
    const bool stopRequested = m_flag == StopRequested;
    switch (outcome) {
    case Outcome::Complete:
        setCurrentState(stopRequested ? DownloadState::Stopped : DownloadState::Complete);
        break;
    case Outcome::Broken:
        if (stopRequested)
            setCurrentState(DownloadState::Stopped);
        else
            setCurrentState(DownloadState::Failed, DownloadFailure::Broken);
        break;
    case Outcome::Stopped:
        setCurrentState(DownloadState::Stopped);
        break;
    case Outcome::ConnectFailed:
        setCurrentState(DownloadState::Failed, DownloadFailure::ConnectFailed);
        break;
    case Outcome::ConnectTimedOut:
        setCurrentState(DownloadState::Failed, DownloadFailure::ConnectTimedOut);
        break;
    case Outcome::CannotCreateFile:
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotCreateFile);
        noteRunning();
        return; // the scheduler stays off
    case Outcome::CannotWriteFile:
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotWriteFile);
        noteRunning();
        return; // a full disk fails every further download: stay off
    case Outcome::NoSocket:
        setCurrentState(DownloadState::Failed, DownloadFailure::NoSocket);
        for (int row = 0; row < m_queue.rowCount(); ++row) {
            if (m_queue.entry(row).state == DownloadState::Waiting)
                m_queue.setRowState(row, DownloadState::Failed, FailedIcon,
                                    DownloadFailure::NoSocket);
        }
        noteRunning();
        return;
    }
    switchSchedulerOn();
}

void DownloadEngine::setCurrentState(DownloadState state, DownloadFailure failure,
                                     std::optional<qint64> size)
{
    m_queue.setState(m_current.id, state, failure, size);
    if (state != DownloadState::Connecting && state != DownloadState::Transferring &&
        m_queue.rowOf(m_current.id))
        Q_EMIT entryEnded(m_current.id);
    updateCounters();
}

void DownloadEngine::stop()
{
    m_flag = StopRequested;
    setStartEnabled(true);
    m_receiver.stop();
    noteRunning();
}

void DownloadEngine::startAll()
{
    m_flag = Running;
    setStartEnabled(false);
    switchSchedulerOn();
}

QList<quint64> DownloadEngine::requeue(const QList<quint64> &ids)
{
    QList<quint64> started;
    for (int row = 0; row < m_queue.rowCount(); ++row) {
        const DownloadEntry &e = m_queue.entry(row);
        if (!ids.isEmpty() && !ids.contains(e.id))
            continue;
        if (e.state == DownloadState::Waiting) {
            started.append(e.id);
            continue;
        }
        if ((e.state != DownloadState::Stopped && e.state != DownloadState::Failed) ||
            e.failure == DownloadFailure::TargetRefused)
            continue;
        if (e.lacksPassword()) {
            refuseForgottenPassword(row);
            continue;
        }
        if (!m_queue.clashesWithActive(row)) {
            m_queue.setRowState(row, DownloadState::Waiting, WaitingIcon);
            started.append(e.id);
        }
    }
    m_flag = Running;
    updateCounters();
    if (!m_answerTimer.isActive() && !m_connectTimer.isActive() && !m_receiver.isRunning())
        switchSchedulerOn();
    noteRunning();
    return started;
}

void DownloadEngine::refuseForgottenPassword(int row)
{
    if (m_queue.entry(row).failure != DownloadFailure::PasswordForgotten)
        m_queue.setRowState(row, DownloadState::Failed, FailedIcon,
                            DownloadFailure::PasswordForgotten);
}

void DownloadEngine::stopCurrentBeforeTransfer()
{
    m_answerTimer.stop();
    m_connectTimer.stop();
    setCurrentState(DownloadState::Stopped);
    switchSchedulerOn();
}

QList<quint64> DownloadEngine::stopEntries(const QList<quint64> &ids)
{
    QList<quint64> stopped;
    bool current = false;
    for (int row = 0; row < m_queue.rowCount(); ++row) {
        const DownloadEntry &e = m_queue.entry(row);
        if (!ids.isEmpty() && !ids.contains(e.id))
            continue;
        if (e.state == DownloadState::Waiting) {
            m_queue.setRowState(row, DownloadState::Stopped, StoppedIcon);
            stopped.append(e.id);
        } else if (e.isBusy() && e.id == m_current.id) {
            current = true;
            stopped.append(e.id);
        }
    }
    if (current) {
        // A transfer under way ends through the receiver, as the stop
        // button's does; one still asked for ends here.
        if (m_receiver.isRunning())
            m_receiver.stop();
        else
            stopCurrentBeforeTransfer();
    }
    updateCounters();
    noteRunning();
    return stopped;
}

QList<quint64> DownloadEngine::clearFinished()
{
    QList<quint64> complete;
    for (const DownloadEntry &e : m_queue.entries()) {
        if (e.state == DownloadState::Complete)
            complete.append(e.id);
    }
    remove(complete);
    return complete;
}

DownloadEngine::StartOutcome DownloadEngine::start(const QList<quint64> &ids)
{
    if (m_answerTimer.isActive() || m_connectTimer.isActive())
        return StartOutcome::Busy;
    if (m_queue.anyBusy() || m_receiver.isRunning()) {
        setStartEnabled(false);
        return StartOutcome::Busy;
    }
    // The others stop first, so that a chosen entry is judged against what
    // still waits.
    for (int row = 0; row < m_queue.rowCount(); ++row) {
        if (!ids.contains(m_queue.entry(row).id) &&
            m_queue.entry(row).state == DownloadState::Waiting)
            m_queue.setRowState(row, DownloadState::Stopped, StoppedIcon);
    }
    for (int row = 0; row < m_queue.rowCount(); ++row) {
        if (!ids.contains(m_queue.entry(row).id) ||
            m_queue.entry(row).failure == DownloadFailure::TargetRefused)
            continue;
        if (m_queue.entry(row).lacksPassword())
            refuseForgottenPassword(row);
        else if (!m_queue.clashesWithActive(row))
            m_queue.setRowState(row, DownloadState::Waiting, WaitingIcon);
    }
    m_flag = Running;
    updateCounters();
    switchSchedulerOn();
    return StartOutcome::Started;
}

QList<quint64> DownloadEngine::moveUp(const QList<quint64> &chosen)
{
    return chosen.isEmpty() ? chosen : m_queue.idsOf(m_queue.moveUp(m_queue.rowsOf(chosen)));
}

QList<quint64> DownloadEngine::moveDown(const QList<quint64> &chosen)
{
    return chosen.isEmpty() ? chosen : m_queue.idsOf(m_queue.moveDown(m_queue.rowsOf(chosen)));
}

DownloadEngine::OpenRefusal DownloadEngine::checkOpen(const QList<quint64> &chosen) const
{
    const QList<int> rows = m_queue.rowsOf(chosen);
    if (rows.isEmpty())
        return OpenRefusal::NothingChosen;
    if (rows.size() > 1)
        return OpenRefusal::SeveralChosen;
    const DownloadEntry &entry = m_queue.entry(rows.first());
    if (!QFileInfo(entry.localTarget).isFile())
        return OpenRefusal::NoFile;
    if (entry.isBusy())
        return OpenRefusal::Transferring;
    return OpenRefusal::None;
}

QString DownloadEngine::downloadFolder() const
{
    return QFileInfo(m_env.downloadDir).isDir() ? m_env.downloadDir : QString();
}

QList<quint64> DownloadEngine::remove(const QList<quint64> &chosen)
{
    if (chosen.isEmpty())
        return chosen;
    const QList<quint64> busy = m_queue.idsOf(m_queue.removeEntries(m_queue.rowsOf(chosen)));
    updateCounters();
    return busy;
}

// Deletes only the files this list wrote: the entry at the local target
// must still be the very file the transfer opened, whatever links lead to
// its folder. A link or a file put there since stays.
std::optional<int> DownloadEngine::deleteDownloadedFiles(const QList<quint64> &chosen)
{
    if (isBusy())
        return std::nullopt;
    int deleted = 0;
    for (int row : m_queue.rowsOf(chosen)) {
        const DownloadEntry &entry = m_queue.entry(row);
        if (!entry.writtenFile || !isRegularFileWithIdentity(entry.localTarget, *entry.writtenFile))
            continue;
        if (QFile::remove(entry.localTarget))
            ++deleted;
    }
    return deleted;
}

void DownloadEngine::sortByColumn(int column)
{
    // Never while a download starts or runs: the engine finds its entry by
    // its file, but the user's selection would jump.
    if (m_queue.rowCount() == 0 || !m_startEnabled || isBusy() || column < 0 ||
        column >= DownloadQueueModel::ColumnCount)
        return;
    m_queue.sortByColumn(column, m_descending[column]);
    m_descending[column] = !m_descending[column];
}

void DownloadEngine::handOver()
{
    // Opening a hidden list runs the queue already; a second run would
    // start the next entry after one that must leave the scheduler off.
    const quint64 runsBefore = m_runCount;
    Q_EMIT listWanted();
    if (m_runCount == runsBefore)
        runQueue();
}

bool DownloadEngine::isBusy() const
{
    return m_answerTimer.isActive() || m_connectTimer.isActive() || m_receiver.isRunning() ||
           m_queue.anyBusy();
}

void DownloadEngine::runQueue()
{
    ++m_runCount;
    updateCounters();
    if (!m_schedulerTimer.isActive())
        onSchedulerTick();
}

} // namespace corvina
