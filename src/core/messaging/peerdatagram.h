#pragma once

#include <QByteArray>
#include <QString>

namespace corvina {

// One received datagram, as the dispatcher sees it.
struct PeerDatagram
{
    QString sender;  // dotted source address; the source port is never used
    QByteArray code; // the first four bytes ('\0' where the datagram is shorter)
    QString text;    // the bytes up to the first NUL, decoded from code page 949

    // A datagram's bytes as they came from sender.
    static PeerDatagram fromBytes(const QString &sender, const QByteArray &bytes);
};

} // namespace corvina
