#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Code page 949 is the encoding of every byte on the wire. Conversion
// happens only where bytes meet a socket.
namespace corvina::cp949 {

// Characters that code page 949 cannot hold become '?'.
QByteArray encode(const QString &text);

// Nothing when any character cannot be encoded: names that could not be
// requested back are not offered.
std::optional<QByteArray> encodeStrict(const QString &text);

// Invalid bytes become U+FFFD.
QString decode(const QByteArray &bytes);

// Length in bytes of encode(text).
qsizetype byteLength(const QString &text);

} // namespace corvina::cp949
