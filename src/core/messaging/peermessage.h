#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvina {

inline constexpr quint16 MessagePort = 8765;
inline constexpr int MaxMessageBytes = 4096;

// The four-character codes of the datagram protocol, compared byte by byte.
namespace Code {
inline constexpr char Envelope[] = "@_&#";
inline constexpr char Presence[] = "@_&F";
inline constexpr char SearchRequest[] = "@_+B";
inline constexpr char ListRequest[] = "@_+L";
inline constexpr char ShareList[] = "@_+G";
inline constexpr char NoShare[] = "@_+N";
inline constexpr char FileRequest[] = "@_+S";
inline constexpr char RefuseNoFile[] = "@_+O";
inline constexpr char RefuseNoServer[] = "@_+V";
inline constexpr char RefuseBusy[] = "@_+M";
inline constexpr char Granted[] = "@_+I";
inline constexpr char ResumeRequest[] = "@_+R";
inline constexpr char ServerStarted[] = "@_+K";
// Corvina to Corvina only, inside a broadcast envelope: the channel's port,
// version and identity. Older peers ignore a code they do not know.
inline constexpr char ChannelOffer[] = "@_+C";
inline constexpr char ChatRequest[] = "@_*J";
inline constexpr char ChatAccept[] = "@_*T";
inline constexpr char ChatRefuse[] = "@_*C";
inline constexpr char ChatWithdraw[] = "@_*V";
inline constexpr char ChatLine[] = "@_*I";
inline constexpr char ChatEnd[] = "@_*X";
} // namespace Code

// code ; data  (a message without data is the code and one ';')
QString composeMessage(const QString &code, const QString &data);
// @_&# ; code ; data
QString composeBroadcast(const QString &code, const QString &data);

// The bytes that go on the wire for a text: code page 949, up to the first
// NUL. A text over the datagram limit is cut after the last whole character
// that fits, so no datagram is ever longer than MaxMessageBytes.
QByteArray wireBytes(const QString &text);

// Decimal whole number (a port); nothing for any other text.
std::optional<qint64> parseWireInteger(const QString &field);

} // namespace corvina
