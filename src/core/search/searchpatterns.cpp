#include "search/searchpatterns.h"

#include "common/asciitext.h"
#include "messaging/cp949codec.h"

#include <algorithm>

namespace corvina {

SearchPatternList buildSearchPatterns(const QString &query)
{
    if (query.isEmpty())
        return {QByteArrayLiteral("*")};
    SearchPatternList patterns;
    QString text = query;
    text.replace(u',', u';');
    const QStringList pieces = text.split(u';');
    for (const QString &piece : pieces) {
        const QString term = trimBlanks(piece);
        if (term.isEmpty())
            continue;
        QByteArray pattern = cp949::encode(asciiLower(term));
        if (pattern.contains('*') || pattern.contains('?') || pattern.contains('.')) {
            if (!pattern.endsWith('*'))
                pattern.append('*');
        } else {
            pattern = '*' + pattern + '*';
        }
        patterns.append(pattern);
    }
    return patterns;
}

namespace {

// Bytes of the code page 949 character that starts at pos: a lead byte
// (0x81 and above) and its trail byte, or one byte.
qsizetype characterWidth(QByteArrayView text, qsizetype pos)
{
    return static_cast<unsigned char>(text[pos]) >= 0x81 && pos + 1 < text.size() ? 2 : 1;
}

// The first occurrence of literal at or after pos (a character boundary)
// that starts on a character boundary itself; -1 when there is none.
qsizetype findOnBoundary(QByteArrayView text, QByteArrayView literal, qsizetype pos)
{
    qsizetype boundary = pos;
    qsizetype from = pos;
    for (;;) {
        const qsizetype at = text.indexOf(literal, from);
        if (at < 0)
            return -1;
        while (boundary < at)
            boundary += characterWidth(text, boundary);
        if (boundary == at)
            return at;
        from = at + 1; // that one began on a trail byte
    }
}

} // namespace

bool matchPattern(QByteArrayView text, QByteArrayView pattern)
{
    if (pattern == "*")
        return true;
    if (pattern == "*.*" && text.contains('.'))
        return true;
    if (!pattern.contains('*') && !pattern.contains('?'))
        return text == pattern;
    if (pattern.isEmpty())
        return false;

    // pos always stands on a character boundary of the text. No trail byte
    // of code page 949 is '*' or '?', so the pattern's tokens are whole
    // characters too.
    qsizetype pos = 0;
    bool free = false; // a '*' is pending
    qsizetype i = 0;
    while (i < pattern.size()) {
        const char token = pattern[i];
        if (token == '?') {
            if (pos >= text.size())
                return false;
            pos += characterWidth(text, pos);
            ++i;
            continue;
        }
        if (token == '*') {
            free = true;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern[end] != '*' && pattern[end] != '?')
            ++end;
        const QByteArrayView literal = pattern.sliced(i, end - i);
        i = end;
        if (!free) {
            if (!text.sliced(pos).startsWith(literal))
                return false;
            pos += literal.size();
        } else {
            const qsizetype at = findOnBoundary(text, literal, pos);
            if (at < 0)
                return false;
            pos = at + literal.size();
            free = false;
        }
    }
    return free || pos == text.size();
}

bool matchAnyPattern(const QString &text, const SearchPatternList &patterns)
{
    if (patterns.isEmpty())
        return false;
    return matchAnyPatternLowered(cp949::encode(asciiLower(text)), patterns);
}

void lowerCp949(QByteArrayView text, QByteArray &lowered)
{
    lowered.resize(text.size());
    char *out = lowered.data();
    for (qsizetype pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (characterWidth(text, pos) == 2) {
            out[pos] = c;
            out[pos + 1] = text[pos + 1]; // a trail byte may look like a capital
            pos += 2;
            continue;
        }
        out[pos++] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
}

bool matchAnyPatternLowered(QByteArrayView lowered, const SearchPatternList &patterns)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [lowered](const SearchPattern &p) { return matchPattern(lowered, p); });
}

} // namespace corvina
