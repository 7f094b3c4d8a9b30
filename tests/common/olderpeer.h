#pragma once

#include <QByteArray>

// A test's socket that stands for a computer of the older protocol sees,
// besides what that protocol sends, the Corvina channel's offers, whose
// code it does not know and ignores, as an older program does.
inline bool isChannelOffer(const QByteArray &datagram)
{
    return datagram.startsWith("@_&#;@_+C;");
}
