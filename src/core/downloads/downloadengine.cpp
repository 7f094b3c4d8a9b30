#include "downloads/downloadengine.h"

#include "common/appenvironment.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"
#include "platform/downloadtarget.h"
#include "registry/sharepassword.h"

#include "bytecount.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>

namespace corvina {

bool isPlainLocalTarget(const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    // The leading slash is cut off first, as it would give an empty first part. Doubled and
    // trailing slashes do give one: "/a//b" and "/a/" are both refused.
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
    m_inPhase.start();
    m_answerTimer.setObjectName(QStringLiteral("answerTimer"));
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(FileAnswerWaitMs);
    connect(&m_answerTimer, &QTimer::timeout, this, &DownloadEngine::onAnswerTimeout);
    m_nextEntry.setSingleShot(true);
    m_nextEntry.setInterval(0);
    connect(&m_nextEntry, &QTimer::timeout, this, &DownloadEngine::takeNextEntry);
    m_connectRetry.setSingleShot(true);
    m_connectRetry.setInterval(ConnectRetryPauseMs);
    connect(&m_connectRetry, &QTimer::timeout, this, &DownloadEngine::connectToFileServer);
    connect(&m_receiver, &FileReceiver::progress, this, &DownloadEngine::showProgress);
    connect(&m_receiver, &FileReceiver::finished, this, &DownloadEngine::transferFinished);
    connect(&m_receiver, &FileReceiver::fileOpened, this, [this](const FileIdentity &file) {
        // What the file holds for sure from now on: the part it continues,
        // or nothing. Written with the file's identity.
        m_list.setDurable(m_current.id, m_current.resumeOffset);
        m_list.noteTargetWritten(m_current.id, file);
        enter(Phase::Receiving);
    });
    connect(&m_receiver, &FileReceiver::durable, this,
            [this](qint64 durable) { m_list.setDurable(m_current.id, durable); });
}

void DownloadEngine::registerHandlers(PeerDispatcher &dispatcher)
{
    // The handlers hold a pointer to this engine, so the dispatcher must not call them once the
    // engine is gone.
    dispatcher.setHandler(DispatchBranch::Granted,
                          [this](const PeerDatagram &d) { grantedAnswer(d); });
    dispatcher.setHandler(DispatchBranch::ServerStarted,
                          [this](const PeerDatagram &d) { serverStartedAnswer(d); });
    const std::pair<DispatchBranch, DownloadFailure> refusals[] = {
        {DispatchBranch::RefuseNoFile, DownloadFailure::NoSuchFile},
        {DispatchBranch::RefuseNoServer, DownloadFailure::NoFileServer},
        {DispatchBranch::RefuseBusy, DownloadFailure::FileServerBusy}};
    // Each handler outlives the loop and therefore keeps its own copy of the reason.
    for (const auto &[branch, reason] : refusals)
        dispatcher.setHandler(
            branch, [this, reason = reason](const PeerDatagram &d) { refusal(d, reason); });
}

void DownloadEngine::enter(Phase phase)
{
    const Phase before = std::exchange(m_phase, phase);
    // Where each file's time goes, for whoever turns the category on.
    if (lcDownloads().isDebugEnabled() && before != phase) {
        const QMetaEnum names = QMetaEnum::fromType<Phase>();
        qCDebug(lcDownloads).nospace()
            << "entry " << m_current.id << ": " << names.valueToKey(int(before)) << " "
            << m_inPhase.restart() << " ms, then " << names.valueToKey(int(phase));
    }
    switch (phase) {
    case Phase::Idle:
        m_answerTimer.stop();
        m_connectRetry.stop();
        m_current = {};
        scheduleNext();
        break;
    case Phase::Asking:
        // The owner has the answer wait from the file request to "@_+K".
        m_answerTimer.start();
        break;
    case Phase::Granted:
        break; // the answer wait goes on
    case Phase::Connecting:
        m_answerTimer.stop();
        break;
    case Phase::Receiving:
        m_connectRetry.stop();
        break;
    case Phase::OverChannel:
        break; // the channel has waits of its own
    }
    if (before != phase)
        Q_EMIT phaseChanged(phase);
    noteRunning();
}

void DownloadEngine::scheduleNext()
{
    if (!m_stopRequested && !m_halted && m_phase == Phase::Idle)
        m_nextEntry.start();
}

DownloadEngine::Addition
DownloadEngine::addDownload(const QString &fileName, const QString &ownerName,
                            const QString &ownerIp, const QString &sourceFolder,
                            const QString &localTarget, bool overwrite, const QString &password)
{
    if (const std::optional<int> row = m_list.findActive(ownerIp, sourceFolder, fileName))
        return {Addition::Outcome::AlreadyListed, m_list.entry(*row).id};
    // Two entries writing one file would leave only the later one's bytes
    // while both end complete.
    if (const std::optional<int> row = m_list.findTarget(localTarget))
        return {Addition::Outcome::SameTarget, m_list.entry(*row).id};
    DownloadEntry entry;
    entry.fileName = fileName;
    entry.localTarget = localTarget;
    entry.ownerName = ownerName;
    entry.ownerIp = ownerIp;
    entry.sourceFolder = sourceFolder;
    entry.overwrite = overwrite;
    entry.password = password;
    entry.isProtected = !password.isEmpty();
    const quint64 id = m_list.append(entry);
    updateCounters();
    return {Addition::Outcome::Added, id};
}

void DownloadEngine::updateCounters()
{
    Q_EMIT countersChanged(m_list.counters());
}

bool DownloadEngine::isQueueRunning() const
{
    return m_phase != Phase::Idle || m_nextEntry.isActive();
}

bool DownloadEngine::isBusy() const
{
    return m_phase != Phase::Idle || m_list.anyBusy();
}

void DownloadEngine::noteRunning()
{
    const bool running = isQueueRunning();
    if (running != m_runningTold) {
        m_runningTold = running;
        Q_EMIT queueRunningChanged(running);
    }
    const bool busy = isBusy();
    if (busy != m_busyTold) {
        m_busyTold = busy;
        Q_EMIT busyChanged(busy);
    }
}

void DownloadEngine::takeNextEntry()
{
    m_nextEntry.stop();
    if (m_stopRequested || m_halted || m_phase != Phase::Idle)
        return noteRunning();
    const std::optional<int> row = m_list.firstWaiting();
    if (!row) {
        // What was asked ahead is taken back; the owner's connection goes.
        if (m_channel)
            m_channel->stop();
        m_askedAhead.clear();
        noteRunning();
        if (std::exchange(m_startedSinceFinished, false))
            Q_EMIT queueFinished();
        return;
    }
    const DownloadEntry entry = m_list.entry(*row);
    m_list.setRowState(*row, DownloadState::Connecting);
    m_startedSinceFinished = true;
    m_current = {};
    m_current.id = entry.id;
    m_current.localTarget = entry.localTarget;
    m_current.remotePath = entry.remotePath();
    m_current.ownerIp = entry.ownerIp;
    m_current.overwrite = entry.overwrite;
    m_current.password = entry.password;
    m_current.recordedSize = entry.size;
    m_current.durable = entry.durable;
    // A part this entry wrote is continued, whatever the entry's mode, unless
    // starting over was asked for.
    m_current.ownPart = !entry.startOver && DownloadList::holdsItsOwnPart(entry);
    if (m_current.ownPart)
        m_current.overwrite = false;
    else if (entry.startOver)
        m_current.overwrite = true;
    m_list.clearStartOver(entry.id);
    // A target outside the folder the user chose is never written.
    if (!isPlainLocalTarget(entry.localTarget)) {
        qCDebug(lcDownloads) << "refused local target" << entry.localTarget;
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotCreateFile);
        m_halted = true; // as after any file creation error
        return enter(Phase::Idle);
    }
    const ChannelRoute route = m_router ? m_router(entry.ownerIp, entry.ownerName) : ChannelRoute{};
    if (route.kind == ChannelRoute::Kind::Refused) {
        setCurrentState(DownloadState::Failed, route.refusal);
        return enter(Phase::Idle);
    }
    if (route.kind == ChannelRoute::Kind::Channel && m_channel)
        return fetchOverChannel(entry, *row, route);
    if (m_channel)
        m_channel->stop();
    m_askedAhead.clear();
    askDescribed();
}

void DownloadEngine::askDescribed()
{
    const std::optional<int> row = m_list.rowOf(m_current.id);
    if (!row)
        return endBeforeTransfer(DownloadState::Failed, DownloadFailure::NoAnswer);
    const DownloadEntry &entry = m_list.entry(*row);
    enter(Phase::Asking);
    // The folders on the way are made when the file is opened, never
    // through a link another user put there.
    m_endpoint.send(FileRequestMessage{m_env.computerName, entry.ownerName, m_current.remotePath,
                                       entry.password},
                    entry.ownerIp);
}

bool DownloadEngine::isAnswerFromCurrentOwner(const PeerDatagram &datagram) const
{
    // ownerIp is empty until a first download has been taken up; without the first test a datagram
    // with an empty sender would match then.
    return !m_current.ownerIp.isEmpty() && datagram.sender == m_current.ownerIp;
}

void DownloadEngine::grantedAnswer(const PeerDatagram &datagram)
{
    const GrantedMessage grant = GrantedMessage::parse(datagram.text);
    if ((m_phase != Phase::Asking && m_phase != Phase::Granted) ||
        !isAnswerFromCurrentOwner(datagram) || grant.remotePath != m_current.remotePath)
        return;
    m_current.resumeOffset = 0;
    const std::optional<qint64> announced = parseByteCount(grant.size);
    // Only a regular file of this user is resumed; anything else at the
    // target (a link, another user's file) makes the opening fail.
    if (!m_current.overwrite)
        m_current.resumeOffset = resumableLength(m_current.localTarget).value_or(0);
    if (m_current.ownPart) {
        // The part continues only as far as it is on the disk for sure, and
        // only while the owner's file is still the size it was: a file of
        // another size is another file, fetched from its start.
        m_current.resumeOffset = qMin(m_current.resumeOffset, qMax<qint64>(m_current.durable, 0));
        if (announced && *announced >= 0 && m_current.recordedSize >= 0 &&
            *announced != m_current.recordedSize)
            m_current.resumeOffset = 0;
    }
    // The owner announces its size here too: a longer local file is never
    // resumed over, and the owner need not start a file server for it.
    if (announced && *announced >= 0 && m_current.resumeOffset > *announced)
        return endBeforeTransfer(DownloadState::Failed, DownloadFailure::LocalFileLonger);
    enter(Phase::Granted);
    m_endpoint.send(ResumeRequestMessage{m_env.computerName, m_current.remotePath,
                                         QString::number(m_current.resumeOffset),
                                         m_current.password},
                    datagram.sender);
}

void DownloadEngine::serverStartedAnswer(const PeerDatagram &datagram)
{
    const ServerStartedMessage started = ServerStartedMessage::parse(datagram.text);
    if ((m_phase != Phase::Asking && m_phase != Phase::Granted) ||
        !isAnswerFromCurrentOwner(datagram) || started.remotePath != m_current.remotePath)
        return;
    bool portOk = false;
    const uint port = started.port.toUInt(&portOk, 10);
    const std::optional<qint64> size = parseByteCount(started.size);
    if (!portOk || port == 0 || port > 65535 || !size || *size < 0) {
        qCDebug(lcDownloads) << "malformed grant from" << datagram.sender << datagram.text;
        return;
    }
    if (m_current.resumeOffset > *size)
        return endBeforeTransfer(DownloadState::Failed, DownloadFailure::LocalFileLonger);
    // A grant that did not tell the size: a part of a file of another size
    // is not continued; the next start fetches it from its start.
    if (m_current.ownPart && m_current.resumeOffset > 0 && m_current.recordedSize >= 0 &&
        *size != m_current.recordedSize) {
        m_list.askStartOver(m_current.id);
        return endBeforeTransfer(DownloadState::Failed, DownloadFailure::Broken);
    }
    m_current.port = quint16(port);
    m_current.remoteSize = *size;
    setCurrentState(DownloadState::Transferring, DownloadFailure::None, *size);
    // A stop pressed before the grant does not stop this transfer.
    m_stopRequested = false;
    enter(Phase::Connecting);
    m_sinceGrant.start();
    connectToFileServer();
}

void DownloadEngine::connectToFileServer()
{
    if (m_phase != Phase::Connecting)
        return;
    FileReceiver::Request request;
    request.localAddress = QHostAddress(m_env.localIp);
    request.owner = QHostAddress(m_current.ownerIp);
    request.port = m_current.port;
    request.localTarget = m_current.localTarget;
    request.resumeOffset = m_current.resumeOffset;
    request.remoteSize = m_current.remoteSize;
    m_receiver.start(request);
}

void DownloadEngine::refusal(const PeerDatagram &datagram, DownloadFailure reason)
{
    // A refusal concerns the current download only, and never one whose
    // transfer is connecting or runs already.
    if ((m_phase != Phase::Asking && m_phase != Phase::Granted) ||
        !isAnswerFromCurrentOwner(datagram))
        return;
    endBeforeTransfer(DownloadState::Failed, reason);
}

void DownloadEngine::onAnswerTimeout()
{
    if (m_phase == Phase::Asking || m_phase == Phase::Granted)
        endBeforeTransfer(DownloadState::Failed, DownloadFailure::NoAnswer);
}

void DownloadEngine::endBeforeTransfer(DownloadState state, DownloadFailure failure)
{
    setCurrentState(state, failure);
    enter(Phase::Idle);
}

void DownloadEngine::showProgress(qint64 received)
{
    if (m_current.remoteSize <= 0)
        return;
    m_list.setReceived(m_current.id, received);
}

void DownloadEngine::transferFinished(FileReceiver::Outcome outcome, qint64 received)
{
    using Outcome = FileReceiver::Outcome;
    // Refused at once: the file server may not listen yet.
    if (outcome == Outcome::ConnectFailed && m_phase == Phase::Connecting && !m_stopRequested &&
        m_sinceGrant.elapsed() + ConnectRetryPauseMs < ConnectRetryMs) {
        m_connectRetry.start();
        return;
    }
    if (outcome == Outcome::Complete || outcome == Outcome::Broken || outcome == Outcome::Stopped ||
        outcome == Outcome::CannotWriteFile)
        m_list.setReceived(m_current.id, received);
    if (m_receiver.endedFile())
        m_list.noteEnded(m_current.id, m_receiver.endedFile());
    switch (outcome) {
    case Outcome::Complete:
        setCurrentState(m_stopRequested ? DownloadState::Stopped : DownloadState::Complete);
        break;
    case Outcome::Broken:
        if (m_stopRequested)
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
        m_halted = true;
        break;
    case Outcome::CannotWriteFile:
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotWriteFile);
        m_halted = true; // a full disk fails every further download
        break;
    case Outcome::NoSocket:
        setCurrentState(DownloadState::Failed, DownloadFailure::NoSocket);
        for (int row = 0; row < m_list.count(); ++row) {
            if (m_list.entry(row).state == DownloadState::Waiting)
                m_list.setRowState(row, DownloadState::Failed, DownloadFailure::NoSocket);
        }
        m_halted = true;
        break;
    }
    enter(Phase::Idle);
}

void DownloadEngine::setChannel(const ChannelIdentity &identity, ChannelRouter router)
{
    m_router = std::move(router);
    m_channel = std::make_unique<ChannelFetch>(identity, m_env.computerName);
    takeChannelSignals();
}

void DownloadEngine::takeChannelSignals()
{
    ChannelFetch *channel = m_channel.get();
    connect(channel, &ChannelFetch::opened, this, [this](quint64 id, const FileIdentity &file) {
        if (id == m_current.id)
            m_list.noteTargetWritten(id, file);
    });
    connect(channel, &ChannelFetch::started, this, [this](quint64 id, qint64 size, qint64 from) {
        if (id != m_current.id)
            return;
        m_current.remoteSize = size;
        m_current.resumeOffset = from;
        // What the file holds for sure from now on: the part it continues.
        m_list.setDurable(id, from);
        setCurrentState(DownloadState::Transferring, DownloadFailure::None, size);
        m_list.setReceived(id, from);
    });
    connect(channel, &ChannelFetch::progress, this, [this](quint64 id, qint64 received) {
        if (id == m_current.id)
            m_list.setReceived(id, received);
    });
    connect(channel, &ChannelFetch::verified, this, [this](quint64 id, qint64 size) {
        if (id != m_current.id)
            return;
        // Complete once on the disk; the next file need not wait for that.
        m_list.setReceived(id, size);
        m_settling.insert(id);
        enter(Phase::Idle);
    });
    connect(channel, &ChannelFetch::ended, this, &DownloadEngine::channelEnded);
}

ChannelFetch::Request DownloadEngine::channelRequestOf(const DownloadEntry &entry) const
{
    ChannelFetch::Request request;
    request.entry = entry.id;
    request.path = entry.remotePath();
    // Inside the channel the password goes as typed, never scrambled.
    request.password = unscramblePassword(entry.password);
    request.localTarget = entry.localTarget;
    const bool ownPart = !entry.startOver && DownloadList::holdsItsOwnPart(entry);
    const bool overwrite = ownPart ? false : (entry.startOver || entry.overwrite);
    if (!overwrite) {
        // Only a regular file of this user, and an own part only as far as
        // it is on the disk for sure; the owner checks the rest by its hash.
        request.resumeOffset = resumableLength(entry.localTarget).value_or(0);
        if (ownPart)
            request.resumeOffset = qMin(request.resumeOffset, qMax<qint64>(entry.durable, 0));
    }
    return request;
}

void DownloadEngine::fetchOverChannel(const DownloadEntry &entry, int row,
                                      const ChannelRoute &route)
{
    m_channelOwner = {QHostAddress(m_env.localIp), entry.ownerIp, route.port, route.identity};
    m_clearAllowed = route.clearAllowed;
    QList<ChannelFetch::Request> plan{channelRequestOf(entry)};
    m_current.resumeOffset = plan.first().resumeOffset;
    // The next files of the same owner are asked for ahead, each judged
    // once: the owner sends them one after the other without a pause.
    QHash<quint64, ChannelFetch::Request> ahead;
    // A queue of many owners is looked at only so far for each file.
    const int lastLooked = qMin(m_list.count(), row + 1 + ChannelAheadLooked);
    for (int next = row + 1; next < lastLooked && plan.size() <= ChannelAhead; ++next) {
        const DownloadEntry &e = m_list.entry(next);
        if (e.state != DownloadState::Waiting || e.ownerIp != entry.ownerIp || e.mayNotWrite() ||
            e.lacksPassword() || !isPlainLocalTarget(e.localTarget))
            continue;
        const auto known = m_askedAhead.constFind(e.id);
        const ChannelFetch::Request request =
            known != m_askedAhead.cend() ? *known : channelRequestOf(e);
        ahead.insert(e.id, request);
        plan.append(request);
    }
    m_askedAhead = std::move(ahead);
    m_stopRequested = false;
    enter(Phase::OverChannel);
    m_channel->plan(m_channelOwner, plan);
}

void DownloadEngine::stopOverChannel()
{
    m_channel->stop(); // a transfer under way ends through channelEnded
    if (m_phase == Phase::OverChannel)
        endBeforeTransfer(DownloadState::Stopped);
    m_askedAhead.clear();
}

void DownloadEngine::channelEnded(quint64 id, ChannelFetch::Outcome outcome, qint64 received,
                                  const std::optional<CompletedFile> &file)
{
    using Outcome = ChannelFetch::Outcome;
    if (m_settling.remove(id)) {
        // A verified file reached the disk (or failed to).
        m_list.noteEnded(id, file);
        if (outcome == Outcome::Complete) {
            m_list.setDurable(id, received);
            m_list.setState(id, DownloadState::Complete, DownloadFailure::None);
        } else {
            m_list.setState(id, DownloadState::Failed, DownloadFailure::CannotWriteFile);
            m_halted = true;
        }
        if (m_list.rowOf(id))
            Q_EMIT entryEnded(id);
        updateCounters();
        noteRunning();
        return;
    }
    if (id != m_current.id || m_phase != Phase::OverChannel)
        return;
    if (received >= 0)
        m_list.setReceived(id, received);
    if (file) {
        m_list.noteEnded(id, file);
        // What came was synced when the transfer ended: a resume may use it.
        if (outcome != Outcome::CannotWriteFile && received >= 0)
            m_list.setDurable(id, received);
    }
    m_askedAhead.remove(id);
    switch (outcome) {
    case Outcome::Complete: // told through verified and the sync
        break;
    case Outcome::Broken:
        setCurrentState(m_stopRequested ? DownloadState::Stopped : DownloadState::Failed,
                        m_stopRequested ? DownloadFailure::None : DownloadFailure::Broken);
        break;
    case Outcome::ConnectionLost:
        // The queue goes on from the last verified file: this one is taken
        // up again once, its part proved by its hash.
        if (!m_stopRequested && std::exchange(m_resumedAfterLoss, id) != id) {
            if (const std::optional<int> row = m_list.rowOf(id)) {
                m_list.setRowState(*row, DownloadState::Waiting);
                updateCounters();
                break;
            }
        }
        setCurrentState(m_stopRequested ? DownloadState::Stopped : DownloadState::Failed,
                        m_stopRequested ? DownloadFailure::None : DownloadFailure::Broken);
        break;
    case Outcome::NotVerified:
        // Its bytes cannot be told from the owner's: the next start fetches
        // it whole.
        m_list.askStartOver(id);
        setCurrentState(DownloadState::Failed, DownloadFailure::NotVerified);
        break;
    case Outcome::Stopped:
        setCurrentState(DownloadState::Stopped);
        break;
    case Outcome::NoSuchFile:
        setCurrentState(DownloadState::Failed, DownloadFailure::NoSuchFile);
        break;
    case Outcome::Busy:
        setCurrentState(DownloadState::Failed, DownloadFailure::FileServerBusy);
        break;
    case Outcome::Unreachable:
        // The user allowed the described way for this computer.
        if (m_clearAllowed && !m_stopRequested) {
            m_askedAhead.clear();
            return askDescribed();
        }
        setCurrentState(DownloadState::Failed, DownloadFailure::ChannelUnreachable);
        break;
    case Outcome::IdentityRefused:
        setCurrentState(DownloadState::Failed, DownloadFailure::IdentityChanged);
        break;
    case Outcome::LocalFileLonger:
        setCurrentState(DownloadState::Failed, DownloadFailure::LocalFileLonger);
        break;
    case Outcome::CannotCreateFile:
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotCreateFile);
        m_halted = true;
        break;
    case Outcome::CannotWriteFile:
        setCurrentState(DownloadState::Failed, DownloadFailure::CannotWriteFile);
        m_halted = true;
        break;
    }
    enter(Phase::Idle);
}

void DownloadEngine::setCurrentState(DownloadState state, DownloadFailure failure,
                                     std::optional<qint64> size)
{
    m_list.setState(m_current.id, state, failure, size);
    if (state != DownloadState::Connecting && state != DownloadState::Transferring &&
        m_list.rowOf(m_current.id))
        Q_EMIT entryEnded(m_current.id);
    updateCounters();
}

void DownloadEngine::stop()
{
    m_stopRequested = true;
    m_nextEntry.stop();
    m_connectRetry.stop();
    if (m_receiver.isRunning())
        m_receiver.stop();
    else if (m_phase == Phase::Connecting)
        endBeforeTransfer(DownloadState::Stopped);
    else if (m_phase == Phase::OverChannel)
        stopOverChannel();
    noteRunning();
}

void DownloadEngine::runQueue()
{
    m_stopRequested = false;
    m_halted = false;
    updateCounters();
    scheduleNext();
    noteRunning();
}

void DownloadEngine::startAll()
{
    runQueue();
}

QList<quint64> DownloadEngine::requeue(const QList<quint64> &ids)
{
    return requeueTold(ids).started;
}

DownloadEngine::Requeued DownloadEngine::requeueTold(const QList<quint64> &ids, bool fromStart)
{
    Requeued result;
    const auto refuse = [&](quint64 id, StartRefusal why) {
        if (ids.contains(id))
            result.refused.append({id, why});
    };
    for (int row = 0; row < m_list.count(); ++row) {
        const DownloadEntry &e = m_list.entry(row);
        if (!ids.isEmpty() && !ids.contains(e.id))
            continue;
        if (e.state == DownloadState::Waiting) {
            if (fromStart)
                m_list.askStartOver(e.id);
            result.started.append(e.id);
            continue;
        }
        if (e.state == DownloadState::Complete) {
            refuse(e.id, e.targetRefused ? StartRefusal::TargetRefused : StartRefusal::Complete);
            continue;
        }
        if (e.isBusy()) {
            refuse(e.id, StartRefusal::UnderWay);
            continue;
        }
        if (e.mayNotWrite()) {
            refuse(e.id, StartRefusal::TargetRefused);
            continue;
        }
        if (e.lacksPassword()) {
            refuseForgottenPassword(row);
            refuse(e.id, StartRefusal::PasswordForgotten);
            continue;
        }
        // Never over a file another entry of the list completed.
        if (m_list.completedTwin(row)) {
            refuse(e.id, StartRefusal::CompletedByAnother);
            continue;
        }
        if (m_list.clashesWithActive(row)) {
            refuse(e.id, StartRefusal::TargetTaken);
            continue;
        }
        if (fromStart)
            m_list.askStartOver(e.id);
        m_list.setRowState(row, DownloadState::Waiting);
        result.started.append(e.id);
    }
    runQueue();
    return result;
}

void DownloadEngine::refuseForgottenPassword(int row)
{
    if (m_list.entry(row).failure != DownloadFailure::PasswordForgotten)
        m_list.setRowState(row, DownloadState::Failed, DownloadFailure::PasswordForgotten);
}

QList<quint64> DownloadEngine::stopEntries(const QList<quint64> &ids)
{
    QList<quint64> stopped;
    bool current = false;
    for (int row = 0; row < m_list.count(); ++row) {
        const DownloadEntry &e = m_list.entry(row);
        if (!ids.isEmpty() && !ids.contains(e.id))
            continue;
        if (e.state == DownloadState::Waiting) {
            m_list.setRowState(row, DownloadState::Stopped);
            stopped.append(e.id);
        } else if (e.isBusy() && e.id == m_current.id) {
            current = true;
            stopped.append(e.id);
        }
    }
    if (current) {
        // A transfer under way ends through the receiver, as the stop
        // button's does; one still asked for ends here. The queue goes on.
        m_connectRetry.stop();
        if (m_receiver.isRunning())
            m_receiver.stop();
        else if (m_phase == Phase::OverChannel)
            stopOverChannel();
        else
            endBeforeTransfer(DownloadState::Stopped);
    }
    updateCounters();
    noteRunning();
    return stopped;
}

QList<quint64> DownloadEngine::clearFinished()
{
    QList<quint64> complete;
    for (const DownloadEntry &e : m_list.entries()) {
        if (e.state == DownloadState::Complete)
            complete.append(e.id);
    }
    remove(complete);
    return complete;
}

DownloadEngine::StartOutcome DownloadEngine::start(const QList<quint64> &ids)
{
    if (isBusy())
        return StartOutcome::Busy;
    // The others stop first, so that a chosen entry is judged against what
    // still waits.
    for (int row = 0; row < m_list.count(); ++row) {
        if (!ids.contains(m_list.entry(row).id) &&
            m_list.entry(row).state == DownloadState::Waiting)
            m_list.setRowState(row, DownloadState::Stopped);
    }
    for (int row = 0; row < m_list.count(); ++row) {
        if (!ids.contains(m_list.entry(row).id) || m_list.entry(row).mayNotWrite())
            continue;
        if (m_list.entry(row).lacksPassword())
            refuseForgottenPassword(row);
        else if (!m_list.clashesWithActive(row) && !m_list.completedTwin(row))
            m_list.setRowState(row, DownloadState::Waiting);
    }
    runQueue();
    return StartOutcome::Started;
}

QList<quint64> DownloadEngine::moveUp(const QList<quint64> &chosen)
{
    return chosen.isEmpty() ? chosen : m_list.idsOf(m_list.moveUp(m_list.rowsOf(chosen)));
}

QList<quint64> DownloadEngine::moveDown(const QList<quint64> &chosen)
{
    return chosen.isEmpty() ? chosen : m_list.idsOf(m_list.moveDown(m_list.rowsOf(chosen)));
}

DownloadEngine::OpenRefusal DownloadEngine::checkOpen(const QList<quint64> &chosen) const
{
    const QList<int> rows = m_list.rowsOf(chosen);
    if (rows.isEmpty())
        return OpenRefusal::NothingChosen;
    if (rows.size() > 1)
        return OpenRefusal::SeveralChosen;
    const DownloadEntry &entry = m_list.entry(rows.first());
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
    const QList<quint64> busy = m_list.idsOf(m_list.removeEntries(m_list.rowsOf(chosen)));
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
    for (int row : m_list.rowsOf(chosen)) {
        const DownloadEntry &entry = m_list.entry(row);
        if (!entry.writtenFile || !isRegularFileWithIdentity(entry.localTarget, *entry.writtenFile))
            continue;
        if (QFile::remove(entry.localTarget))
            ++deleted;
    }
    return deleted;
}

void DownloadEngine::sortBy(DownloadSortKey key, bool descending)
{
    if (m_list.count() == 0 || isBusy())
        return;
    m_list.sortBy(key, descending);
}

} // namespace corvina
