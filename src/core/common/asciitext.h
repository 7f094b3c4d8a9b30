#pragma once

#include <QString>

namespace corvina {

// The program's letter case rules touch only the letters A to Z: Korean and
// every other character stay as they are.
constexpr char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}
constexpr char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}
QString asciiLower(const QString &text);
QString asciiUpper(const QString &text);

// Removes blanks and control characters (every code up to U+0020) from both
// ends. Other white space, such as the ideographic space U+3000 that code
// page 949 holds, is part of the text.
QString trimBlanks(const QString &text);

// Text from another computer as one line: line breaks, tabs and every
// other control character (line and paragraph separators too) become
// blanks, so it can never pass for lines of its own.
QString singleLine(const QString &text);

// A peer's name or text for a dialog: one line, and at most maxCharacters,
// the rest replaced by "…".
QString elidedPeerText(const QString &text, qsizetype maxCharacters = 40);

// Whether the text is an IPv4 address in dotted decimal form, as addresses
// travel: four decimal octets of ASCII digits, each up to 255 and without a
// leading zero.
bool isDottedIpv4(QStringView text);

} // namespace corvina
