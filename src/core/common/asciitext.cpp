#include "common/asciitext.h"

namespace corvina {

QString asciiLower(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = QChar(asciiLower(c.unicode()));
    return result;
}

QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = QChar(asciiUpper(c.unicode()));
    return result;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString singleLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

QString elidedPeerText(const QString &text, qsizetype maxCharacters)
{
    const QString line = singleLine(text);
    if (line.size() <= maxCharacters)
        return line;
    qsizetype cut = qMax<qsizetype>(maxCharacters - 1, 0);
    if (cut > 0 && line[cut - 1].isHighSurrogate())
        --cut; // never half a character
    return line.left(cut) + u'…';
}

bool isDottedIpv4(QStringView text)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    const QList<QStringView> octets = text.split(u'.');
    if (octets.size() != 4)
        return false;
    for (QStringView octet : octets) {
        // "010" would be read as octal by some readers and as decimal by
        // others: only the one form every reader agrees on is taken.
        if (octet.isEmpty() || octet.size() > 3 || (octet.size() > 1 && octet[0] == u'0'))
            return false;
        int value = 0;
        for (QChar c : octet) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

} // namespace corvina
