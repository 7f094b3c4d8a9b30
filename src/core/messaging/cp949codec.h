#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The same for text in UTF-8, as file names come from the file system,
// into out (replacing what it held, reusing its buffer): false when a
// character cannot be encoded or the bytes are not valid UTF-8.
bool encodeStrictFromUtf8(QByteArrayView utf8, QByteArray &out);

// Invalid bytes become U+FFFD.
QString decode(const QByteArray &bytes);

// Length in bytes of encode(text).
qsizetype byteLength(const QString &text);

} // namespace corvina::cp949
