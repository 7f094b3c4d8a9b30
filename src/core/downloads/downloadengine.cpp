#include "downloads/downloadengine.h"
#include "platform/downloadtarget.h"

#include "common/appenvironment.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/textfields.h"

#include "bytecount.h"

#include <QDir>
#include <QFileInfo>

namespace corvina {

namespace {

QString status(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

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
    connect(&m_receiver, &FileReceiver::fileOpened, this, [this](const FileIdentity &file) {
        m_queue.noteTargetWritten(m_current.ownerIp, m_current.folder(), m_current.name(), file);
    });
}

bool DownloadEngine::addDownload(const QString &fileName, const QString &ownerName,
                                 const QString &ownerIp, const QString &sourceFolder,
                                 const QString &localTarget, bool overwrite,
                                 const QString &password)
{
    if (const std::optional<int> row = m_queue.find(ownerIp, sourceFolder, fileName)) {
        Q_EMIT selectRequested(*row);
        Q_EMIT showListRequested();
        Q_EMIT information(QString::fromUtf16(u"이미 '") + elidedPeerText(ownerName) +
                           QString::fromUtf16(u"'님의 \"") + elidedPeerText(fileName, 80) +
                           QString::fromUtf16(u"\"파일은\n다운로드 목록에 있습니다."));
        return false;
    }
    // Two entries writing one file would leave only the later one's bytes
    // while both end complete.
    if (const std::optional<int> row = m_queue.findTarget(localTarget)) {
        Q_EMIT selectRequested(*row);
        Q_EMIT showListRequested();
        Q_EMIT information(QString::fromUtf16(u"다운로드 목록의 다른 파일이 이미 같은 곳에 "
                                              u"저장됩니다:\n") +
                           localTarget);
        return false;
    }
    DownloadEntry entry;
    entry.fileName = fileName;
    entry.localTarget = localTarget;
    entry.ownerName = ownerName;
    entry.ownerIp = ownerIp;
    entry.sourceFolder = sourceFolder;
    entry.mode = overwrite ? QStringLiteral("O") : QStringLiteral("R");
    entry.password = password;
    m_queue.append(entry);
    updateCounters();
    return true;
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
}

void DownloadEngine::onSchedulerTick()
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
        Q_EMIT showListRequested();
        setStartEnabled(true);
        if (std::exchange(m_startedSinceFinished, false))
            Q_EMIT queueFinished();
        return;
    }
    m_flag = Running;
    const DownloadEntry entry = m_queue.entry(*row);
    m_queue.setRowState(*row, status(DownloadStatus::Connecting), std::nullopt);
    m_startedSinceFinished = true;
    if (m_startEnabled)
        setStartEnabled(false);

    m_current = {};
    m_current.localTarget = entry.localTarget;
    m_current.remotePath = entry.remotePath();
    m_current.sourceFolder = entry.sourceFolder;
    m_current.fileName = entry.fileName;
    m_current.ownerIp = entry.ownerIp;
    m_current.overwrite = entry.overwrite();
    m_current.password = entry.password;

    // A target outside the folder the user chose is never written.
    if (!isPlainLocalTarget(entry.localTarget)) {
        qCDebug(lcDownloads) << "refused local target" << entry.localTarget;
        setCurrentStatus(status(DownloadStatus::CannotCreateFile));
        return; // the scheduler stays off, as after any file creation error
    }
    m_answerTimer.start();
    m_connectTimer.stop();
    // The folders on the way are made when the file is opened, never
    // through a link another user put there.

    QString request = m_env.computerName + u';' + entry.ownerName + u';' + m_current.remotePath;
    if (!entry.password.isEmpty())
        request += u';' + entry.password;
    m_endpoint.sendMessageTo(QLatin1StringView(Code::FileRequest), entry.ownerIp, request);
}

bool DownloadEngine::isAnswerFromCurrentOwner(const PeerDatagram &datagram) const
{
    return !m_current.ownerIp.isEmpty() && datagram.sender == m_current.ownerIp;
}

void DownloadEngine::grantedAnswer(const PeerDatagram &datagram)
{
    if (!m_answerTimer.isActive() || !isAnswerFromCurrentOwner(datagram) ||
        textField(datagram.text, u';', 2) != m_current.remotePath)
        return;
    m_current.resumeOffset = 0;
    // Only a regular file of this user is resumed; anything else at the
    // target (a link, another user's file) makes the opening fail.
    if (!m_current.overwrite)
        m_current.resumeOffset = resumableLength(m_current.localTarget).value_or(0);
    // The owner announces its size here too: a longer local file is never
    // resumed over, and the owner need not start a file server for it.
    const std::optional<qint64> announced = parseByteCount(textField(datagram.text, u';', 3));
    if (announced && *announced >= 0 && m_current.resumeOffset > *announced)
        return failLocalFileLonger();
    QString request = m_env.computerName + u';' + m_current.remotePath + u';' +
                      QString::number(m_current.resumeOffset);
    if (!m_current.password.isEmpty())
        request += u';' + m_current.password;
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ResumeRequest), datagram.sender, request);
}

void DownloadEngine::serverStartedAnswer(const PeerDatagram &datagram)
{
    if (!m_answerTimer.isActive() || !isAnswerFromCurrentOwner(datagram) ||
        textField(datagram.text, u';', 3) != m_current.remotePath)
        return;
    bool portOk = false;
    const uint port = textField(datagram.text, u';', 2).toUInt(&portOk, 10);
    const std::optional<qint64> size = parseByteCount(textField(datagram.text, u';', 4));
    if (!portOk || port == 0 || port > 65535 || !size || *size < 0) {
        qCDebug(lcDownloads) << "malformed grant from" << datagram.sender << datagram.text;
        return;
    }
    m_answerTimer.stop();
    if (m_current.resumeOffset > *size)
        return failLocalFileLonger();
    m_current.port = quint16(port);
    m_current.remoteSize = *size;
    setCurrentStatus(status(DownloadStatus::Transferring), QString::number(*size));
    m_connectTimer.start();
}

void DownloadEngine::refusal(const PeerDatagram &datagram, const QString &text)
{
    // A refusal concerns the current download only, and never one whose
    // transfer runs already.
    if (!isAnswerFromCurrentOwner(datagram) || m_connectTimer.isActive() || m_receiver.isRunning())
        return;
    m_answerTimer.stop();
    setCurrentStatus(text);
    switchSchedulerOn();
}

// The partial file is longer than the whole file on the owner: nothing is
// fetched and nothing on disk changes; fetching it anew needs overwrite.
void DownloadEngine::failLocalFileLonger()
{
    m_answerTimer.stop();
    m_connectTimer.stop();
    setCurrentStatus(status(DownloadStatus::LocalFileLonger));
    switchSchedulerOn();
}

void DownloadEngine::onAnswerTimeout()
{
    m_answerTimer.stop();
    m_connectTimer.stop();
    setCurrentStatus(status(DownloadStatus::NoAnswer));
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
    const int percent =
        int(qMin<qint64>(received, m_current.remoteSize) * 100 / m_current.remoteSize);
    m_queue.setEntryProgress(m_current.ownerIp, m_current.folder(), m_current.name(), received,
                             percent);
}

void DownloadEngine::transferFinished(FileReceiver::Outcome outcome, qint64 received)
{
    using Outcome = FileReceiver::Outcome;
    if (outcome == Outcome::Complete || outcome == Outcome::Broken || outcome == Outcome::Stopped ||
        outcome == Outcome::CannotWriteFile) {
        if (m_current.remoteSize > 0)
            showProgress(received);
        else
            m_queue.setEntryProgress(m_current.ownerIp, m_current.folder(), m_current.name(),
                                     received, 0);
    }
    switch (outcome) {
    case Outcome::Complete:
        setCurrentStatus(
            status(m_flag == StopRequested ? DownloadStatus::Stopped : DownloadStatus::Complete));
        break;
    case Outcome::Broken:
        setCurrentStatus(
            status(m_flag == StopRequested ? DownloadStatus::Stopped : DownloadStatus::Broken));
        break;
    case Outcome::Stopped:
        setCurrentStatus(status(DownloadStatus::Stopped));
        break;
    case Outcome::ConnectFailed:
        setCurrentStatus(status(DownloadStatus::ConnectFailed));
        break;
    case Outcome::ConnectTimedOut:
        setCurrentStatus(status(DownloadStatus::ConnectTimedOut));
        break;
    case Outcome::CannotCreateFile:
        setCurrentStatus(status(DownloadStatus::CannotCreateFile));
        return; // the scheduler stays off
    case Outcome::CannotWriteFile:
        setCurrentStatus(status(DownloadStatus::CannotWriteFile));
        return; // a full disk fails every further download: stay off
    case Outcome::NoSocket:
        setCurrentStatus(status(DownloadStatus::NoSocket));
        for (int row = 0; row < m_queue.rowCount(); ++row) {
            if (m_queue.entry(row).status.isEmpty())
                m_queue.setRowState(row, status(DownloadStatus::NoSocket), FailedIcon);
        }
        return;
    }
    switchSchedulerOn();
}

void DownloadEngine::setCurrentStatus(const QString &text, const std::optional<QString> &size)
{
    m_queue.setEntryStatus(m_current.ownerIp, m_current.folder(), m_current.name(), text, size);
    if (text != QStringView(DownloadStatus::Connecting) &&
        text != QStringView(DownloadStatus::Transferring))
        Q_EMIT entryEnded(m_current.name(), text);
    updateCounters();
}

void DownloadEngine::stop()
{
    m_flag = StopRequested;
    setStartEnabled(true);
    m_receiver.stop();
}

void DownloadEngine::startAll()
{
    m_flag = Running;
    setStartEnabled(false);
    switchSchedulerOn();
}

void DownloadEngine::startSelected(const QList<int> &selectedRows)
{
    if (m_answerTimer.isActive() || m_connectTimer.isActive())
        return;
    if (m_queue.anyBusy() || m_receiver.isRunning()) {
        setStartEnabled(false);
        return;
    }
    for (int row = 0; row < m_queue.rowCount(); ++row) {
        if (selectedRows.contains(row))
            m_queue.setRowState(row, QString(), WaitingIcon);
        else if (m_queue.entry(row).status.isEmpty())
            m_queue.setRowState(row, status(DownloadStatus::Stopped), StoppedIcon);
    }
    m_flag = Running;
    switchSchedulerOn();
}

QList<int> DownloadEngine::moveUp(const QList<int> &selected)
{
    return selected.isEmpty() ? selected : m_queue.moveUp(selected);
}

QList<int> DownloadEngine::moveDown(const QList<int> &selected)
{
    return selected.isEmpty() ? selected : m_queue.moveDown(selected);
}

QString DownloadEngine::fileToOpen(const QList<int> &selected)
{
    if (selected.isEmpty()) {
        Q_EMIT information(QString::fromUtf16(u"열기할 파일을 선택하세요."));
        return {};
    }
    if (selected.size() > 1) {
        Q_EMIT information(QString::fromUtf16(u"파일을 하나만 선택해서 이 기능을 사용하세요."));
        return {};
    }
    const DownloadEntry &entry = m_queue.entry(selected.first());
    if (!QFileInfo(entry.localTarget).isFile()) {
        Q_EMIT information(QString::fromUtf16(u"아직 다운받지 않거나 파일이 없습니다."));
        return {};
    }
    if (entry.isBusy()) {
        Q_EMIT information(QString::fromUtf16(u"전송이 진행중인 파일은 열 수 없습니다."));
        return {};
    }
    return entry.localTarget;
}

QString DownloadEngine::downloadFolder() const
{
    return QFileInfo(m_env.downloadDir).isDir() ? m_env.downloadDir : QString();
}

QList<int> DownloadEngine::removeFromList(const QList<int> &selected)
{
    if (selected.isEmpty()) {
        Q_EMIT information(QString::fromUtf16(u"먼저 리스트에서 삭제할 파일들을 선택하세요."));
        return selected;
    }
    const QList<int> kept = m_queue.removeEntries(selected);
    updateCounters();
    return kept;
}

// Deletes only the files this list wrote: the entry at the local target
// must still be the very file the transfer opened, whatever links lead to
// its folder. A link or a file put there since stays.
void DownloadEngine::deleteDownloadedFiles(const QList<int> &selected)
{
    if (selected.isEmpty()) {
        Q_EMIT information(
            QString::fromUtf16(u"먼저 리스트에서 실제로 삭제할 파일들을 선택하세요."));
        return;
    }
    if (isBusy()) {
        Q_EMIT information(
            QString::fromUtf16(u"전송이 진행중일 때는 다운받은 파일을 삭제할 수 없습니다."));
        return;
    }
    int deleted = 0;
    for (int row : selected) {
        if (row < 0 || row >= m_queue.rowCount())
            continue;
        const DownloadEntry &entry = m_queue.entry(row);
        if (!entry.writtenFile || !isRegularFileWithIdentity(entry.localTarget, *entry.writtenFile))
            continue;
        if (QFile::remove(entry.localTarget))
            ++deleted;
    }
    Q_EMIT information(QString::fromUtf16(u"총 ") + QString::number(deleted) +
                       QString::fromUtf16(u" 개의 파일을 컴퓨터에서 삭제하였습니다."));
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

void DownloadEngine::showList()
{
    // Showing a hidden window runs listShown already; a second run would
    // start the next entry after one that must leave the scheduler off.
    const quint64 shownBefore = m_formShowCount;
    Q_EMIT showListRequested();
    if (m_formShowCount == shownBefore)
        listShown();
}

bool DownloadEngine::isBusy() const
{
    return m_answerTimer.isActive() || m_connectTimer.isActive() || m_receiver.isRunning() ||
           m_queue.anyBusy();
}

void DownloadEngine::listShown()
{
    ++m_formShowCount;
    updateCounters();
    if (!m_schedulerTimer.isActive())
        onSchedulerTick();
}

} // namespace corvina
