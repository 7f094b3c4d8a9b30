#pragma once

#include "app/corvinacore.h"

#include <QDir>
#include <QHostAddress>
#include <QList>
#include <QString>

// The options of a test's own core on a loopback address: its program,
// settings and download folders under root, a Samba configuration that does
// not exist unless the test writes one there ("none.conf"), and
// announcements sent only to the given addresses.
inline corvina::CoreOptions loopbackCoreOptions(const QString &root, const QHostAddress &address,
                                                const QString &name, quint16 port,
                                                const QList<QHostAddress> &broadcastTargets)
{
    corvina::CoreOptions o;
    o.programDir = root + QStringLiteral("/program");
    QDir().mkpath(o.programDir);
    o.configHome = root + QStringLiteral("/config");
    o.stateHome = root + QStringLiteral("/state");
    o.userDownloads = root + QStringLiteral("/downloads");
    o.sambaConfig = root + QStringLiteral("/none.conf");
    o.localIp = address.toString();
    o.computerName = name;
    o.receiveAddress = address;
    o.port = port;
    o.broadcastTargets = broadcastTargets;
    return o;
}
