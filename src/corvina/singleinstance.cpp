/*
 * Lets a later start find the running program over a local socket. A start has to call
 * askRunningInstance first and listen only after it returned false, because listen removes
 * whatever socket lies at the path.
 */
#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace corvina {

namespace {

constexpr int AnswerWaitMs = 1000;

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{
    if (m_path.isEmpty()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        m_path = QDir(runtime.isEmpty() ? QDir::tempPath() : runtime)
                     .filePath(QStringLiteral("corvina.socket"));
    }
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    // A second without a connection counts as nobody running, so a start is held up here by about
    // that long at most.
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    socket.write("show\n");
    socket.flush();
    socket.waitForBytesWritten(AnswerWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on it: a socket left by a program that ended.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // The connection alone is the request: the bytes sent aren't read. Each socket frees
        // itself once the other side disconnects.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            Q_EMIT activated();
        }
    });
    return true;
}

} // namespace corvina
