#pragma once

#include <QString>
#include <QStringList>

namespace corvina {

// How many processes of this user run the program at this path now (its
// real location compared). The file servers this computer serves with are
// counted this way: the count does not depend on windows being shown.
int countRunningPrograms(const QString &programPath);

// How many of those serve the requester: their first argument is its address.
int countRunningFileServersFor(const QString &programPath, const QString &requesterIp);

// Both counts from one look at the processes.
struct FileServerCount
{
    int all = 0;
    int forRequester = 0;
};
FileServerCount countRunningFileServers(const QString &programPath, const QString &requesterIp);
// Tells those to end (SIGTERM).
void endRunningFileServersFor(const QString &programPath, const QString &requesterIp);

// Whether a TCP server could listen on the port on every address now (as a
// file server does, reusing a port whose last connection is closing).
bool canListenOnTcpPort(quint16 port);

// Starts the program with exactly these arguments, never through a shell,
// and does not wait for it; environment holds "NAME=value" entries added to
// this program's own, each replacing a variable of the same name. False when it could not be
// started.
bool startProgram(const QString &programPath, const QStringList &arguments,
                  const QStringList &environment = {});

} // namespace corvina
