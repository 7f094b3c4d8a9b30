#include "downloads/filereceiver.h"

#include "common/logging.h"
#include "platform/downloadtarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr qint64 BlockSize = 256 * 1024;
// What the socket may hold for us beyond the kernel's buffers: the memory of
// a transfer stays the same whatever the file's size.
constexpr qint64 SocketBufferLimit = 4 * 1024 * 1024;

} // namespace

FileReceiver::FileReceiver(QObject *parent) : QObject(parent)
{
    m_connectWait.setSingleShot(true);
    m_connectWait.setInterval(ConnectWaitMs);
    connect(&m_connectWait, &QTimer::timeout, this, [this] { finish(Outcome::ConnectTimedOut); });
    m_watch.setInterval(ProgressIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &FileReceiver::watch);
    m_syncer.setMaxThreadCount(1);
}

FileReceiver::~FileReceiver()
{
    m_syncer.waitForDone();
}

void FileReceiver::start(const Request &request)
{
    if (m_running)
        return;
    m_request = request;
    m_running = true;
    m_receiving = false;
    m_received = 0;
    m_durable = 0;
    m_syncing = false;
    ++m_run;
    m_endedFile.reset();
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(SocketBufferLimit);
    // Bound to this computer's address, so that the owner's file server,
    // which takes the connection only from the address that asked, sees it.
    if (!m_socket->bind(request.localAddress, 0))
        return finish(Outcome::NoSocket);
    connect(m_socket, &QTcpSocket::connected, this, &FileReceiver::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &FileReceiver::takeData);
    connect(m_socket, &QTcpSocket::disconnected, this, &FileReceiver::streamEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &FileReceiver::socketError);
    m_connectWait.start();
    m_socket->connectToHost(request.owner, request.port);
}

void FileReceiver::stop()
{
    if (m_running)
        finish(Outcome::Stopped);
}

void FileReceiver::connected()
{
    m_connectWait.stop();
    const bool resume = m_request.resumeOffset > 0;
    // Never through a link at the target or on its way; an existing file
    // only when it is a regular file of this user.
    const int fd = openDownloadTarget(m_request.localTarget,
                                      resume ? TargetOpening::Resume : TargetOpening::Fresh);
    if (fd < 0) {
        qCDebug(lcDownloads) << "cannot open" << m_request.localTarget << ":" << strerror(errno);
        return finish(Outcome::CannotCreateFile);
    }
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return finish(Outcome::CannotCreateFile);
    }
    // A resume continues exactly where the owner will start: a file that
    // is shorter now than when it was measured is not written past a hole.
    if (resume && (m_file.size() < m_request.resumeOffset || !m_file.seek(m_request.resumeOffset)))
        return finish(Outcome::CannotCreateFile);
    // What lay beyond the offset was not known to be on the disk: it goes.
    if (resume && m_file.size() > m_request.resumeOffset && !m_file.resize(m_request.resumeOffset))
        return finish(Outcome::CannotCreateFile);
    if (const std::optional<FileIdentity> identity = identityOfDescriptor(m_file.handle()))
        Q_EMIT fileOpened(*identity);
    m_received = resume ? m_request.resumeOffset : 0;
    m_durable = m_writebackFrom = m_received;
    m_receiving = true;
    m_buffer.resize(BlockSize);
    m_sinceData.start();
    m_watch.start();
    takeData();
}

void FileReceiver::takeData()
{
    if (!m_receiving)
        return;
    while (m_socket->bytesAvailable() > 0) {
        const qint64 count = m_socket->read(m_buffer.data(), qint64(m_buffer.size()));
        if (count <= 0)
            break;
        m_sinceData.start();
        // Never more than the owner announced: a stream that runs longer is
        // broken, and the file keeps the announced bytes only.
        const qint64 room = m_request.remoteSize - m_received;
        const qint64 keep = qMin(count, qMax<qint64>(room, 0));
        if (keep > 0 && m_file.write(m_buffer.data(), keep) != keep)
            return finish(Outcome::CannotWriteFile);
        m_received += keep;
        if (keep < count)
            return finish(Outcome::Broken);
    }
    writtenSoFar();
}

void FileReceiver::writtenSoFar()
{
    const int fd = m_file.handle();
    if (fd < 0)
        return;
    // The system writes back what came, a step at a time, so that neither a
    // sync nor the end waits for a whole file's worth of dirty pages.
    if (m_received - m_writebackFrom >= WritebackStepBytes) {
        ::sync_file_range(fd, m_writebackFrom, m_received - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_received;
    }
    if (m_syncing || m_received - m_durable < DurableStepBytes)
        return;
    // A copy of the descriptor: the transfer may end and close its own
    // while the sync runs.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    m_syncing = true;
    m_syncer.start([this, copy, count = m_received, run = m_run] {
        const bool ok = ::fdatasync(copy) == 0;
        ::close(copy);
        QMetaObject::invokeMethod(
            this, [this, run, count, ok] { syncDone(run, count, ok); }, Qt::QueuedConnection);
    });
}

void FileReceiver::syncDone(quint64 run, qint64 count, bool ok)
{
    if (run != m_run)
        return;
    m_syncing = false;
    if (!ok) {
        if (m_running)
            finish(Outcome::CannotWriteFile);
        return;
    }
    if (count > m_durable) {
        m_durable = count;
        Q_EMIT durable(count);
    }
}

void FileReceiver::streamEnded()
{
    if (!m_receiving)
        return; // before the connection: socketError decides
    takeData();
    if (!m_running)
        return;
    finish(m_received == m_request.remoteSize ? Outcome::Complete : Outcome::Broken);
}

void FileReceiver::socketError(QAbstractSocket::SocketError error)
{
    if (!m_running)
        return;
    if (!m_receiving)
        return finish(Outcome::ConnectFailed);
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // the end of the stream: disconnected() follows
    qCDebug(lcDownloads) << "receiving failed:" << m_socket->errorString();
    takeData();
    if (m_running)
        finish(Outcome::Broken);
}

// A few times a second: the progress, and the end of a stream that has
// brought nothing for the idle limit.
void FileReceiver::watch()
{
    Q_EMIT progress(m_received);
    if (m_sinceData.elapsed() >= IdleLimitMs)
        finish(m_received == m_request.remoteSize ? Outcome::Complete : Outcome::Broken);
}

void FileReceiver::finish(Outcome outcome)
{
    if (!m_running)
        return;
    m_running = false;
    m_receiving = false;
    m_connectWait.stop();
    m_watch.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_file.isOpen()) {
        // Complete only once on the disk, whole; what else came is there
        // for a resume.
        const bool synced = ::fdatasync(m_file.handle()) == 0;
        if (!synced && outcome == Outcome::Complete)
            outcome = Outcome::CannotWriteFile;
        m_endedFile = completedFileOf(m_file.handle());
        if (synced && m_received > m_durable) {
            m_durable = m_received;
            Q_EMIT durable(m_received);
        }
    }
    ++m_run; // a sync still running belongs to nothing now
    m_syncing = false;
    m_file.close();
    std::vector<char>().swap(m_buffer);
    Q_EMIT finished(outcome, m_received);
}

} // namespace corvina
