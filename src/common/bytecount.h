#pragma once

#include <QString>

#include <optional>

namespace corvina {

// The largest byte count taken from outside: 2^53 - 1, the largest whole
// number every reader of JSON (and a double) holds exactly. No real file
// comes near it (8 PiB).
inline constexpr qint64 MaxByteCount = (qint64(1) << 53) - 1;

// A byte count (a file size or an offset) as it travels: decimal text,
// possibly with a fraction or an exponent, read like a floating-point
// number and truncated towards zero. Nothing for text that is not a finite
// number or lies beyond MaxByteCount either way.
std::optional<qint64> parseByteCount(const QString &text);

} // namespace corvina
