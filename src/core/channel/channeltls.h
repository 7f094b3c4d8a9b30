#pragma once

#include "channel/channelidentity.h"

#include <QSslConfiguration>

class QSslSocket;

namespace corvina {

// Both ends of the channel: TLS 1.3 only, each presenting its own
// self-signed certificate. No certificate authority vouches for a
// computer: its certificate is asked for and never verified by a chain,
// and what it proves is its SHA-256, which the channel compares with the
// identity it expects.
QSslConfiguration channelTlsConfiguration(const ChannelIdentity &identity);
// The SHA-256 of the certificate the other end presented; empty for none.
QByteArray peerFingerprint(const QSslSocket &socket);

} // namespace corvina
