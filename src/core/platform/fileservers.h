#pragma once

#include <QString>
#include <QStringList>

namespace corvina {

// Whether a TCP server could listen on the port on every address now (as a
// file server does, reusing a port whose last connection is closing).
bool canListenOnTcpPort(quint16 port);

// Starts the program with exactly these arguments, never through a shell,
// and does not wait for it; environment holds "NAME=value" entries added to
// this program's own, each replacing a variable of the same name. False when
// it could not be started; pid, when given, gets the process's id.
bool startProgram(const QString &programPath, const QStringList &arguments,
                  const QStringList &environment = {}, qint64 *pid = nullptr);

} // namespace corvina
