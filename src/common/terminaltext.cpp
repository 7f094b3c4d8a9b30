/*
 * Copies a text one UTF-16 unit at a time and writes an escape in place of each unit that could
 * act on the terminal or on the order of the text.
 */
#include "terminaltext.h"

namespace corvina {

namespace {

bool turnsDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

} // namespace

QString visibleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // The line and paragraph separators, U+2028 and U+2029, are escaped too, so the result
        // stays on one line. Surrogates pass this test, so characters beyond U+FFFF come through
        // whole.
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && !turnsDirection(c) &&
            c != 0x2028 && c != 0x2029) {
            out += qc;
            continue;
        }
        switch (c) {
        case u'\a':
            out += QStringLiteral("\\a");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\v':
            out += QStringLiteral("\\v");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case 0x1B:
            out += QStringLiteral("\\e");
            break;
        default:
            out += c < 0x100 ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

} // namespace corvina
