#include "fileserver.h"

#include <QFile>
#include <QSocketNotifier>

#include <QCoreApplication>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(FileServer)
};

} // namespace

namespace quenby {

static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit file offsets");

namespace {

// Large blocks keep the system calls few; the stream has no framing, so
// the size is free.
constexpr qint64 BlockSize = 256 * 1024;
// How much one wake-up may send before the event loop gets its turn back,
// so that the window and the stop button stay responsive.
constexpr qint64 SendBudgetPerWake = 8 * 1024 * 1024;

QString noSocketCaption()
{
    return Texts::tr("통신오류: 데이터 소켓핸들을 얻을 수 없습니다.");
}

QString bindFailedCaption()
{
    return Texts::tr("통신오류: 데이터 바인딩을 못했습니다.");
}

QString cannotReceiveCaption()
{
    return Texts::tr("통신오류: 데이터를 받을 수 없습니다.");
}

QString waitTimedOutCaption()
{
    return Texts::tr("통신오류: 대기시간 초과입니다.");
}

QString sendFailedCaption()
{
    return Texts::tr("통신오류: 데이타를 전송할 수 없는 상태입니다.");
}

QString fileUnusableCaption(const QString &path)
{
    return Texts::tr("로컬의 파일 '%1'를 사용할 수 없습니다.").arg(path);
}

QString readFailedCaption(const QString &path)
{
    return Texts::tr("로컬의 파일 '%1'를 읽을 수 없습니다.").arg(path);
}

bool isWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

FileServer::FileServer(QObject *parent) : QObject(parent)
{
    m_connectionWait.setSingleShot(true);
    m_connectionWait.setTimerType(Qt::PreciseTimer);
    m_connectionWait.setInterval(ConnectionWaitMs);
    connect(&m_connectionWait, &QTimer::timeout, this,
            [this] { finish(End::Failed, waitTimedOutCaption()); });

    m_stallCheck.setInterval(StallCheckMs);
    connect(&m_stallCheck, &QTimer::timeout, this, &FileServer::checkStall);

    m_drainWait.setSingleShot(true);
    m_drainWait.setInterval(DrainLimitMs);
    connect(&m_drainWait, &QTimer::timeout, this, [this] { finish(End::EndOfFile); });
}

FileServer::~FileServer()
{
    // The notifiers must go before the descriptors they watch are closed.
    delete m_listenerNotifier;
    delete m_connectionNotifier;
}

void FileServer::start(const ServerArguments &arguments)
{
    if (m_state != State::Idle)
        return;
    m_state = State::Listening;
    m_filePath = arguments.filePath;
    m_resumeOffset = arguments.resumeOffset;
    m_requesterValid =
        ::inet_pton(AF_INET, arguments.requesterIp.toLatin1().constData(), &m_requester) == 1;

    m_listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_listener.isValid())
        return finish(End::Failed, noSocketCaption());

    // Lets a new file server take the port while connections of an earlier
    // one on it linger in TIME_WAIT; a port someone listens on stays taken.
    const int reuse = 1;
    ::setsockopt(m_listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);

    if (arguments.port < 0 || arguments.port > 65535)
        return finish(End::Failed, bindFailedCaption());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<quint16>(arguments.port));
    if (::bind(m_listener.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return finish(End::Failed, bindFailedCaption());

    if (::listen(m_listener.get(), 1) != 0)
        return finish(End::Failed, cannotReceiveCaption());

    m_listenerNotifier = new QSocketNotifier(m_listener.get(), QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &FileServer::acceptConnection);
    m_connectionWait.start();
    Q_EMIT listening();
}

void FileServer::stop()
{
    if (m_state == State::Listening || m_state == State::Streaming)
        finish(End::Stopped);
    else if (m_state == State::Draining)
        finish(End::EndOfFile); // all was sent already
}

void FileServer::acceptConnection()
{
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    UniqueFd connection(::accept4(m_listener.get(), reinterpret_cast<sockaddr *>(&peer),
                                  &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection.isValid() && (isWouldBlock(errno) || errno == EINTR || errno == ECONNABORTED))
        return; // the waiting connection went away before we took it
    if (!connection.isValid())
        return finish(End::Failed, cannotReceiveCaption());

    // The port is easy to guess: anyone else who comes first is sent away,
    // and the requester still has the rest of the wait.
    const bool fromRequester = m_requesterValid && peer.sin_family == AF_INET &&
                               peer.sin_addr.s_addr == m_requester.s_addr;
    if (!fromRequester)
        return;

    // One connection only: whatever comes next is refused.
    dropNotifier(m_listenerNotifier);
    m_listener.reset();
    m_connectionWait.stop();

    if (!openFile()) {
        connection.reset();
        return finish(End::Failed, fileUnusableCaption(m_filePath));
    }
    beginStreaming(std::move(connection));
}

// Regular files only: a pipe or a device would block the event loop or
// stream without end. The open itself must not block on a FIFO either. The
// file is the one the owner opened when it checked the request, when it
// gave one; otherwise a link at the path is never followed. Either way the
// file must be the one the owner approved: whoever can write into a shared
// folder cannot swap the file for another between the grant and the
// connection.
bool FileServer::openFile()
{
    if (m_servedFile.isValid())
        m_file = std::move(m_servedFile);
    else
        m_file.reset(::open(QFile::encodeName(m_filePath).constData(),
                            O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!m_file.isValid())
        return false;
    struct stat status
    {};
    if (::fstat(m_file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (m_approved && corvina::identityOfDescriptor(m_file.get()) != m_approved)
        return false;
    if (m_resumeOffset > 0 && ::lseek(m_file.get(), m_resumeOffset, SEEK_SET) != m_resumeOffset) {
        // An offset at or past the end sends nothing, however far it lies,
        // even where the file system cannot seek that far.
        m_nothingToSend = m_resumeOffset >= status.st_size;
        return m_nothingToSend;
    }
    return true;
}

void FileServer::beginStreaming(UniqueFd connection)
{
    m_connection = std::move(connection);
    m_state = State::Streaming;
    m_block.resize(BlockSize);
    m_blockBegin = m_blockEnd = 0;
    m_connectionNotifier = new QSocketNotifier(m_connection.get(), QSocketNotifier::Write, this);
    connect(m_connectionNotifier, &QSocketNotifier::activated, this, &FileServer::sendBlocks);
    m_acceptedSeen = 0;
    m_sinceAccepted.start();
    m_stallCheck.start();
    Q_EMIT streaming();
}

qint64 FileServer::readBlock()
{
    for (;;) {
        const ssize_t count = ::read(m_file.get(), m_block.data(), m_block.size());
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

void FileServer::sendBlocks()
{
    qint64 sentNow = 0;
    while (sentNow < SendBudgetPerWake) {
        if (m_blockBegin == m_blockEnd) {
            const qint64 count = m_nothingToSend ? 0 : readBlock();
            if (count == 0)
                return beginDraining();
            if (count < 0)
                return finish(End::Failed, readFailedCaption(m_filePath));
            m_blockBegin = 0;
            m_blockEnd = count;
        }
        const ssize_t sent = ::send(m_connection.get(), m_block.data() + m_blockBegin,
                                    static_cast<size_t>(m_blockEnd - m_blockBegin), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (isWouldBlock(errno))
                break;
            return finish(End::Failed, sendFailedCaption());
        }
        m_blockBegin += sent;
        m_bytesSent += sent;
        sentNow += sent;
    }
}

// What the requester has taken so far: everything sent but what still waits
// in our send queue, unsent or unacknowledged.
qint64 FileServer::acceptedByRequester() const
{
    int queued = 0;
    if (::ioctl(m_connection.get(), SIOCOUTQ, &queued) != 0)
        queued = 0;
    return m_bytesSent - queued;
}

// Counts from the requester's last acceptance of data rather than from our
// last send: the socket reports room only once a good part of its large
// buffer is free again, which a slow but steady requester may take longer
// than the limit to make.
void FileServer::checkStall()
{
    const qint64 accepted = acceptedByRequester();
    if (accepted > m_acceptedSeen) {
        m_acceptedSeen = accepted;
        m_sinceAccepted.start();
    } else if (m_sinceAccepted.elapsed() >= StallLimitMs) {
        finish(End::RequesterStalled);
    }
}

void FileServer::beginDraining()
{
    m_state = State::Draining;
    m_stallCheck.stop();
    dropNotifier(m_connectionNotifier);
    m_file.reset();
    std::vector<char>().swap(m_block);
    Q_EMIT allSent();
    // The end of data follows the last byte; then read and drop whatever
    // the requester sends until it closes.
    ::shutdown(m_connection.get(), SHUT_WR);
    m_connectionNotifier = new QSocketNotifier(m_connection.get(), QSocketNotifier::Read, this);
    connect(m_connectionNotifier, &QSocketNotifier::activated, this, &FileServer::drainInput);
    m_drainWait.start();
    drainInput();
}

void FileServer::drainInput()
{
    char sink[4096];
    for (;;) {
        const ssize_t count = ::recv(m_connection.get(), sink, sizeof sink, 0);
        if (count > 0)
            continue;
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && isWouldBlock(errno))
            return;                    // more may come; the notifier calls again
        return finish(End::EndOfFile); // closed by the requester, or gone
    }
}

void FileServer::finish(End end, const QString &caption)
{
    if (m_state == State::Ended)
        return;
    m_state = State::Ended;
    m_connectionWait.stop();
    m_stallCheck.stop();
    m_drainWait.stop();
    dropNotifier(m_listenerNotifier);
    dropNotifier(m_connectionNotifier);
    m_listener.reset();
    // Closing the connection is the end-of-data signal to the requester.
    m_connection.reset();
    m_file.reset();
    std::vector<char>().swap(m_block);
    Q_EMIT finished(end, caption);
}

// Notifiers may be dropped from inside their own activated() signal.
void FileServer::dropNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

} // namespace quenby
