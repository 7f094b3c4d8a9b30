#pragma once

#include <QString>

namespace corvina {

// Share passwords are kept, stored and sent in a scrambled form: three
// decimal digits per code page 949 byte. The three constants are part of
// every settings file and of the data peers exchange, so they never change.
inline constexpr quint16 ShareScrambleKey = 0x6C2B;
inline constexpr quint16 ShareScrambleMultiplier = 0x4E35;
inline constexpr quint16 ShareScrambleAddend = 0x3A91;

QString scramblePassword(const QString &text, quint16 key = ShareScrambleKey);
// Reads any text: groups of three characters that are not all digits count
// as 0, and a shorter last group is read whole.
QString unscramblePassword(const QString &text, quint16 key = ShareScrambleKey);

} // namespace corvina
