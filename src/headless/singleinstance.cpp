#include "singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr int AnswerWaitMs = 1000;
// How long a start that lost the place waits for the winner to listen.
constexpr int WinnerWaitMs = 5000;
constexpr int WinnerPollMs = 50;
constexpr char SocketName[] = "corvina.socket";

} // namespace

bool isPrivateFolder(const QString &path)
{
    struct stat status
    {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool peerIsThisUser(qintptr socketDescriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return socketDescriptor >= 0 &&
           ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return QDir(runtime).filePath(QLatin1StringView(SocketName));
    // Without a runtime folder: one of our own, made closed to others. A
    // folder someone else put there first is never used.
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("corvina-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (!isPrivateFolder(own))
        return {};
    return QDir(own).filePath(QLatin1StringView(SocketName));
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{
    if (m_path.isEmpty())
        m_path = defaultSocketPath();
    if (m_path.isEmpty())
        qWarning("corvina: no private folder for the single-instance socket; "
                 "this start runs on its own");
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::takePlace()
{
    if (m_lockFd >= 0)
        return true;
    // Beside the socket, in the same private folder. Closed on exec: a
    // file server started by this instance never holds the place after it.
    const int fd = ::open(QFile::encodeName(m_path + u".lock").constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

SingleInstance::Running SingleInstance::claim(Kind kind)
{
    if (m_path.isEmpty())
        return Running::None;
    if (takePlace()) {
        listen(kind);
        return Running::None;
    }
    // The place is held: an instance runs, or starts this very moment.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const Running running = askRunningInstance();
        if (running != Running::None)
            return running;
        if (waited.elapsed() >= WinnerWaitMs)
            return Running::Window;
        QThread::msleep(WinnerPollMs);
    }
}

SingleInstance::Running SingleInstance::askRunningInstance()
{
    m_runningPid = 0;
    if (m_path.isEmpty())
        return Running::None;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(AnswerWaitMs))
        return Running::None;
    if (!peerIsThisUser(socket.socketDescriptor())) {
        qWarning("corvina: the single-instance socket belongs to another user; ignored");
        return Running::None;
    }
    socket.write("show\n");
    socket.flush();
    socket.waitForBytesWritten(AnswerWaitMs);
    while (!socket.canReadLine() && socket.waitForReadyRead(AnswerWaitMs)) {
    }
    const QList<QByteArray> answer = socket.readLine(64).trimmed().split(' ');
    socket.disconnectFromServer();
    if (answer.value(0) == "headless") {
        m_runningPid = answer.value(1).toLongLong();
        return Running::Headless;
    }
    return Running::Window;
}

bool SingleInstance::listen(Kind kind)
{
    if (m_path.isEmpty() || m_server || !takePlace())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the place owns the socket: one found now was left by
    // a program that ended.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path))
        return false;
    const QByteArray answer = kind == Kind::Headless
                                  ? "headless " + QByteArray::number(::getpid()) + '\n'
                                  : QByteArray("window\n");
    connect(m_server, &QLocalServer::newConnection, this, [this, answer, kind] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            socket->write(answer);
            socket->flush();
            if (kind == Kind::Window)
                Q_EMIT activated();
        }
    });
    return true;
}

} // namespace corvina
