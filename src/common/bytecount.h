#pragma once

#include <QString>

#include <optional>

namespace corvina {

// A byte count (a file size or an offset) as it travels: decimal text,
// possibly with a fraction or an exponent, read like a floating-point
// number and truncated towards zero. Nothing for text that is not a finite
// number or does not fit 64 bits.
std::optional<qint64> parseByteCount(const QString &text);

} // namespace corvina
