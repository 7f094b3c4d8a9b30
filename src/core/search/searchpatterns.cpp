#include "search/searchpatterns.h"

#include "common/asciitext.h"
#include "messaging/cp949codec.h"

namespace corvina {

SearchPatternList BuildSearchPatterns(const QString &query)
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

bool MatchPattern(QByteArrayView text, QByteArrayView pattern)
{
    if (pattern == "*")
        return true;
    if (pattern == "*.*" && text.contains('.'))
        return true;
    if (!pattern.contains('*') && !pattern.contains('?'))
        return text == pattern;
    if (pattern.isEmpty())
        return false;

    qsizetype pos = 0; // the next byte of text to consume
    bool free = false; // a '*' is pending
    qsizetype i = 0;
    while (i < pattern.size()) {
        const char token = pattern[i];
        if (token == '?') {
            if (pos >= text.size())
                return false;
            ++pos;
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
            const qsizetype at = text.indexOf(literal, pos);
            if (at < 0)
                return false;
            pos = at + literal.size();
            free = false;
        }
    }
    return free || pos == text.size();
}

bool MatchAnyPattern(const QString &text, const SearchPatternList &patterns)
{
    if (patterns.isEmpty())
        return false;
    const QByteArray lower = cp949::encode(asciiLower(text));
    for (const SearchPattern &pattern : patterns) {
        if (MatchPattern(lower, pattern))
            return true;
    }
    return false;
}

} // namespace corvina
