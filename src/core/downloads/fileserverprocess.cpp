/*
 * Runs one file server as a child process and follows it through a pipe whose write end the server
 * inherits. begin() makes the pipe, starts the program and watches the read end; readStatus() then
 * turns the words that arrive into phase changes and signals. The pipe's end counts as the
 * server's end and leads to finish(), while end() only asks by signal and leaves the reporting to
 * the pipe. Signals go through a pidfd where there is one, otherwise to the pid while the pipe is
 * still held.
 */
#include "downloads/fileserverprocess.h"

#include "common/logging.h"
#include "downloads/fileservice.h"
#include "platform/fileservers.h"

#include "programidentity.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvina {

namespace {

int openProcessFd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

// Whether the pipe's far end is still held: the server still runs.
bool stillHeld(int readEnd)
{
    // A zero timeout makes this a look, not a wait. Unread words give POLLIN alone and still count
    // as held; POLLHUP means no write end is left.
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0 || !(p.revents & (POLLHUP | POLLERR));
}

} // namespace

FileServerProcess::FileServerProcess(Start start, QString programPath, QStringList environment,
                                     QObject *parent)
    : QObject(parent), m_start(std::move(start)), m_programPath(std::move(programPath)),
      m_environment(std::move(environment))
{
    m_inPhase.start();
    m_sinceStart.start();
    m_killWait.setSingleShot(true);
    m_killWait.setInterval(KillWaitMs);
    connect(&m_killWait, &QTimer::timeout, this, [this] { sendSignal(SIGKILL); });
    m_readyWait.setSingleShot(true);
    m_readyWait.setInterval(ReadyWaitMs);
    connect(&m_readyWait, &QTimer::timeout, this, [this] {
        qCDebug(lcDownloads) << "the file server for" << m_start.requesterIp
                             << "did not say it listens";
        end();
    });
}

FileServerProcess::~FileServerProcess()
{
    // The notifier goes before the descriptor it watches is closed. The server gets no signal
    // here.
    m_notifier.reset();
    if (m_statusFd >= 0)
        ::close(m_statusFd);
    if (m_processFd >= 0)
        ::close(m_processFd);
}

int FileServerProcess::port() const
{
    return transferPort(m_start.requesterIp, m_start.windowCount);
}

void FileServerProcess::begin()
{
    // A failure in here emits ended() before begin() returns, so receivers connect first and
    // delete this object later, not in their slot.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return finish();
    m_statusFd = ends[0];
    const int file = m_start.file ? m_start.file->get() : -1;
    // Only the write end of the pipe and the file cross into the server;
    // everything here runs on one thread, so no other start takes them.
    ::fcntl(ends[1], F_SETFD, 0);
    if (file >= 0)
        ::fcntl(file, F_SETFD, 0);
    QStringList environment = m_environment;
    environment << QLatin1StringView(ApprovedFileVariable) + u'=' + m_start.approved.toText()
                << QLatin1StringView(StatusDescriptorVariable) + u'=' + QString::number(ends[1]);
    if (file >= 0)
        environment << QLatin1StringView(ServedFileVariable) + u'=' + QString::number(file);
    // The write end is closed here right after the start: kept open, it would hide the server's
    // end from the pipe.
    const bool started =
        startProgram(m_programPath,
                     fileServerArguments(m_start.requesterIp, port(), m_start.requesterName,
                                         m_start.nativePath, m_start.size, m_start.offset),
                     environment, &m_pid);
    ::close(ends[1]);
    if (file >= 0)
        ::fcntl(file, F_SETFD, FD_CLOEXEC);
    // The server has its own copy now; this one is the check's.
    m_start.file.reset();
    if (!started)
        return finish();
    m_processFd = openProcessFd(m_pid);
    // Opened while the pipe is held, the pidfd is this server's own.
    if (m_processFd >= 0 && !stillHeld(m_statusFd)) {
        ::close(m_processFd);
        // Without a pidfd, sendSignal() falls back to the pid.
        m_processFd = -1;
    }
    ::fcntl(m_statusFd, F_SETFL, ::fcntl(m_statusFd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_statusFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FileServerProcess::readStatus);
    m_readyWait.start();
}

void FileServerProcess::end()
{
    if (m_phase == Phase::Ended)
        return;
    // A repeated call sends SIGTERM again but does not push back the SIGKILL already due.
    sendSignal(SIGTERM);
    // A server that does not end when asked is ended for good.
    if (!m_killWait.isActive())
        m_killWait.start();
}

void FileServerProcess::sendSignal(int number)
{
    if (m_phase == Phase::Ended)
        return;
    if (m_processFd >= 0) {
#ifdef SYS_pidfd_send_signal
        ::syscall(SYS_pidfd_send_signal, m_processFd, number, nullptr, 0);
#endif
    } else if (m_pid > 0 && m_statusFd >= 0 && stillHeld(m_statusFd)) {
        ::kill(pid_t(m_pid), number);
    }
}

void FileServerProcess::readStatus()
{
    char buffer[64];
    for (;;) {
        const ssize_t count = ::read(m_statusFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // The pipe is empty for now; being non-blocking, it returns here instead of stalling the
        // event loop.
        if (count < 0 && errno == EAGAIN)
            return;
        if (count <= 0)
            return finish(); // it ended
        // Words may arrive split or together, so the text is kept across reads, and both checks
        // below can pass in one round.
        m_said.append(buffer, count);
        if (m_said.size() > 256)
            return end(); // not a file server of ours
        if (m_phase == Phase::Starting && m_said.contains(FileServerReadyWord)) {
            m_readyWait.stop();
            enter(Phase::Listening);
            Q_EMIT listening();
        }
        if (m_phase == Phase::Listening && m_said.contains(FileServerConnectedWord)) {
            enter(Phase::Connected);
            Q_EMIT connected();
        }
    }
}

void FileServerProcess::enter(Phase phase)
{
    m_phase = phase;
    m_inPhase.start();
}

void FileServerProcess::finish()
{
    if (m_phase == Phase::Ended)
        return;
    m_readyWait.stop();
    m_killWait.stop();
    // Only disabled, not deleted: this may be running inside the notifier's own signal.
    if (m_notifier)
        m_notifier->setEnabled(false);
    // The phase changes before the signal, so an end() called from a slot does nothing.
    enter(Phase::Ended);
    Q_EMIT ended();
}

} // namespace corvina
