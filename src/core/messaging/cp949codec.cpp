#include "messaging/cp949codec.h"

#include <algorithm>
#include <array>
#include <iconv.h>
#include <memory>

namespace corvina::cp949 {

namespace {

// The mapping is the C library's (its CP949 converter), read once into two
// tables so that every later conversion is a lookup: names and records are
// converted by the hundred thousand.
struct Tables
{
    // Unicode character (basic plane) -> its bytes: 0 when code page 949
    // has none, a value below 0x100 for one byte, else lead << 8 | trail.
    std::array<quint16, 0x10000> encoding{};
    // lead << 8 | trail -> the character; 0 when the pair is no character.
    std::array<char16_t, 0x10000> pairs{};
    // A byte of 0x80 or more that stands alone for a character, else 0.
    std::array<char16_t, 0x100> singles{};
};

// Converts input with cd; the output when all of it converted, else empty.
QByteArray convertWhole(iconv_t cd, const char *input, size_t length)
{
    char out[8];
    char *in = const_cast<char *>(input);
    char *outPtr = out;
    size_t inLeft = length;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return {};
    return QByteArray(out, outPtr - out);
}

std::unique_ptr<Tables> readTables()
{
    auto tables = std::make_unique<Tables>();
    const iconv_t encoder = iconv_open("CP949", "UTF-16LE");
    const iconv_t decoder = iconv_open("UTF-16LE", "CP949");
    if (encoder != reinterpret_cast<iconv_t>(-1)) {
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue; // surrogates are no characters of their own
            const char unit[2] = {char(c & 0xFF), char(c >> 8)};
            const QByteArray bytes = convertWhole(encoder, unit, 2);
            if (bytes.size() == 1)
                tables->encoding[c] = quint8(bytes[0]);
            else if (bytes.size() == 2)
                tables->encoding[c] = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
        }
        iconv_close(encoder);
    }
    if (decoder != reinterpret_cast<iconv_t>(-1)) {
        const auto character = [](const QByteArray &utf16) -> char16_t {
            return utf16.size() == 2 ? char16_t(quint8(utf16[0]) | quint8(utf16[1]) << 8) : 0;
        };
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            const char single = char(lead);
            tables->singles[lead] = character(convertWhole(decoder, &single, 1));
            for (int trail = 0x21; trail <= 0xFF; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                tables->pairs[lead << 8 | trail] = character(convertWhole(decoder, pair, 2));
            }
        }
        iconv_close(decoder);
    }
    return tables;
}

const Tables &tables()
{
    static const std::unique_ptr<Tables> read = readTables();
    return *read;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Appends the bytes of text; a character code page 949 cannot hold makes
// '?' (a pair of surrogates one '?'), or ends the work when strict.
bool appendEncoded(QStringView text, QByteArray &out, bool strict)
{
    const Tables &t = tables();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const quint16 bytes = t.encoding[c];
        if (bytes == 0) {
            if (strict)
                return false;
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            out += '?';
        } else if (bytes < 0x100) {
            out += char(bytes);
        } else {
            out += char(bytes >> 8);
            out += char(bytes & 0xFF);
        }
    }
    return true;
}

// The next character of strict UTF-8 at pos, or nothing when the bytes
// there are not one (overlong forms, surrogates and truncated sequences
// included). Characters beyond the basic plane are returned as such.
std::optional<char32_t> nextUtf8(QByteArrayView utf8, qsizetype &pos)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (pos + length > utf8.size())
        return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    pos += length;
    return c;
}

} // namespace

QByteArray encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() * 2);
    appendEncoded(text, out, false);
    return out;
}

std::optional<QByteArray> encodeStrict(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() * 2);
    if (!appendEncoded(text, out, true))
        return std::nullopt;
    return out;
}

bool encodeStrictFromUtf8(QByteArrayView utf8, QByteArray &out)
{
    // Never longer than the UTF-8: one byte stays one, two or three become
    // at most two.
    out.resize(utf8.size());
    if (isAscii(utf8)) {
        std::copy(utf8.begin(), utf8.end(), out.begin());
        return true;
    }
    const Tables &t = tables();
    char *written = out.data();
    for (qsizetype pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, pos);
        if (!c || *c >= 0x10000)
            return false;
        if (*c < 0x80) {
            *written++ = char(*c);
            continue;
        }
        const quint16 bytes = t.encoding[*c];
        if (bytes == 0)
            return false;
        if (bytes >= 0x100)
            *written++ = char(bytes >> 8);
        *written++ = char(bytes & 0xFF);
    }
    out.truncate(written - out.constData());
    return true;
}

QString decode(const QByteArray &bytes)
{
    if (isAscii(QByteArrayView(bytes)))
        return QString::fromLatin1(bytes);
    const Tables &t = tables();
    QString text(bytes.size(), Qt::Uninitialized); // never more characters than bytes
    char16_t *written = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            *written++ = b;
            ++i;
            continue;
        }
        if (i + 1 < bytes.size()) {
            const char16_t c = t.pairs[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
            if (c != 0) {
                *written++ = c;
                i += 2;
                continue;
            }
        }
        // A byte that starts no character here counts as one bad character.
        *written++ = t.singles[b] != 0 ? t.singles[b] : char16_t(0xFFFD);
        ++i;
    }
    text.truncate(written - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

qsizetype byteLength(const QString &text)
{
    if (isAscii(text))
        return text.size();
    return encode(text).size();
}

} // namespace corvina::cp949
