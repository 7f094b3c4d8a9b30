#pragma once

#include <QString>
#include <QStringList>

namespace corvina {

// How many processes run the program at this path now (its real location
// compared), as far as this user may see them. The file servers this
// computer serves with are counted this way: the count does not depend on
// windows being shown.
int countRunningPrograms(const QString &programPath);

// Waits until something of this computer (in this network namespace)
// listens on the TCP port on every address, or the time is up; false then.
// A file server is told to the requester only once it can take the
// connection.
bool waitUntilListening(quint16 port, int timeoutMs);

// Whether a TCP server could listen on the port on every address now (as a
// file server does, reusing a port whose last connection is closing).
bool canListenOnTcpPort(quint16 port);

// Starts the program with exactly these arguments, never through a shell,
// and does not wait for it; environment holds "NAME=value" entries added to
// this program's own. False when it could not be started.
bool startProgram(const QString &programPath, const QStringList &arguments,
                  const QStringList &environment = {});

} // namespace corvina
