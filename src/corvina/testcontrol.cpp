/*
 * Answers text commands on a local socket so that another process can query and drive the running
 * main window. The constructor listens only when the environment variable gives a path; each
 * connection then goes to serve, which passes complete lines to run and writes its reply back.
 */
#include "testcontrol.h"

#include "peers/presenceannouncer.h"
#include "tmainform.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace corvina {

namespace {

// Each computer node as "workgroup<TAB>computer<TAB>address".
QString peerLines(const PersonTreeModel &persons)
{
    QString out;
    const QModelIndex root = persons.root();
    for (int g = 0; g < persons.rowCount(root); ++g) {
        const QModelIndex group = persons.index(g, 0, root);
        for (int c = 0; c < persons.rowCount(group); ++c) {
            const QModelIndex computer = persons.index(c, 0, group);
            out += persons.data(group).toString() + u'\t' + persons.data(computer).toString()
                + u'\t' + persons.info(computer)->IP + u'\n';
        }
    }
    return out;
}

} // namespace

TestControl::TestControl(TMainForm &form, QObject *parent) : QObject(parent), m_form(form)
{
    const QString path = qEnvironmentVariable("CORVINA_CONTROL_SOCKET");
    if (path.isEmpty())
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left behind by a run that ended abruptly would make listen fail, so it is
    // removed first.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

void TestControl::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        // One readyRead can bring several commands or half of one; an unfinished line stays
        // buffered until its newline arrives.
        while (socket->canReadLine()) {
            const QString command = QString::fromUtf8(socket->readLine()).trimmed();
            // Replies are empty or end in a newline, so the closing dot stands on its own line:
            // "announce" yields just ".", an unknown command "?" and then ".".
            socket->write(run(command).toUtf8() + ".\n");
            socket->flush();
        }
    });
}

QString TestControl::run(const QString &command)
{
    if (command == u"peers")
        return peerLines(m_form.core().persons());
    if (command == u"env") {
        const AppEnvironment &env = m_form.core().env();
        return env.LocalIP + u'\t' + env.ComputerName + u'\t' + env.WorkgroupName + u'\n';
    }
    if (command == u"announce") {
        // The next presence announcement now instead of at the end of the cycle.
        if (PresenceAnnouncer *presence = m_form.core().presence())
            presence->Timer_aliveTimer();
        return {};
    }
    if (command == u"status")
        return m_form.statusText() + u'\n';
    return QStringLiteral("?\n");
}

} // namespace corvina
