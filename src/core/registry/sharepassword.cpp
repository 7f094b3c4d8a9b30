/*
 * Converts text to and from groups of three decimal digits by XORing each byte with the upper half
 * of a 16-bit running key. Both directions advance the key with the scrambled byte, so reading
 * runs through the same keys as writing.
 */
#include "registry/sharepassword.h"

#include "messaging/cp949codec.h"

namespace corvina {

namespace {

quint16 nextKey(quint16 key, quint8 scrambled)
{
    return quint16((quint32(key) + scrambled) * ShareScrambleMultiplier + ShareScrambleAddend);
}

quint8 groupValue(QStringView group)
{
    int value = 0;
    for (QChar c : group) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    // Values above 255 wrap: "300" counts as 44.
    return quint8(value % 256);
}

} // namespace

QString scramblePassword(const QString &text, quint16 key)
{
    const QByteArray plain = cp949::encode(text);
    QString result;
    result.reserve(plain.size() * 3);
    for (char byte : plain) {
        // With the default key the first byte is XORed with 0x6C: 'A' (0x41) gives 0x2D, written
        // "045".
        const quint8 c = quint8(byte) ^ quint8(key >> 8);
        key = nextKey(key, c);
        result += QString::number(c).rightJustified(3, u'0');
    }
    return result;
}

QString unscramblePassword(const QString &text, quint16 key)
{
    QByteArray plain;
    plain.reserve(text.size() / 3 + 1);
    for (qsizetype at = 0; at < text.size(); at += 3) {
        const quint8 c = groupValue(QStringView(text).mid(at, 3));
        plain.append(char(c ^ quint8(key >> 8)));
        key = nextKey(key, c);
    }
    return cp949::decode(plain);
}

} // namespace corvina
