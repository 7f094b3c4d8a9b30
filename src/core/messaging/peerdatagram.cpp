/*
 * Splits a received datagram into its code and its decoded text.
 */
#include "messaging/peerdatagram.h"

#include "messaging/cp949codec.h"

namespace corvina {

PeerDatagram PeerDatagram::fromBytes(const QString &sender, const QByteArray &bytes)
{
    PeerDatagram datagram;
    datagram.sender = sender;
    datagram.code = bytes.left(4);
    // Pads to four bytes: a two-byte datagram gets two NULs, an empty one four.
    datagram.code.append(4 - datagram.code.size(), '\0');
    const qsizetype nul = bytes.indexOf('\0');
    datagram.text = cp949::decode(nul < 0 ? bytes : bytes.left(nul));
    return datagram;
}

} // namespace corvina
