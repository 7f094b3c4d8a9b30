#include "messaging/cp949codec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace corvina::cp949 {

namespace {

// iconv descriptors hold conversion state, so every thread keeps its own.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool isValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts input; on a sequence it cannot convert, calls onBad with the
    // remaining input and how many bytes to skip, then continues.
    template <typename OnBad>
    QByteArray convert(const QByteArray &input, OnBad onBad)
    {
        QByteArray out;
        out.reserve(input.size() * 2 + 8);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = size_t(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr - buffer);
            if (rc != size_t(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
            // glibc's CP949 decoder can report one after taking the whole
            // input: nothing is left to skip then.
            if (inLeft == 0)
                break;
            const size_t skip = qMin(onBad(out, in, inLeft), inLeft);
            in += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    iconv_t m_cd;
};

Converter &encoder()
{
    thread_local Converter converter("CP949", "UTF-8");
    return converter;
}

Converter &decoder()
{
    thread_local Converter converter("UTF-8", "CP949");
    return converter;
}

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

size_t utf8SequenceLength(unsigned char lead, size_t available)
{
    size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return qMin(length, available);
}

} // namespace

QByteArray encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    Converter &conv = encoder();
    if (!conv.isValid())
        return text.toLatin1();
    return conv.convert(text.toUtf8(), [](QByteArray &out, const char *in, size_t left) {
        out.append('?');
        return utf8SequenceLength(static_cast<unsigned char>(*in), left);
    });
}

std::optional<QByteArray> encodeStrict(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    return encodeStrictFromUtf8(text.toUtf8());
}

std::optional<QByteArray> encodeStrictFromUtf8(QByteArrayView utf8)
{
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return utf8.toByteArray();
    Converter &conv = encoder();
    if (!conv.isValid())
        return std::nullopt;
    bool failed = false;
    QByteArray out =
        conv.convert(utf8.toByteArray(), [&failed](QByteArray &, const char *, size_t left) {
            failed = true;
            return left;
        });
    if (failed)
        return std::nullopt;
    return out;
}

QString decode(const QByteArray &bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    Converter &conv = decoder();
    if (!conv.isValid())
        return QString::fromLatin1(bytes);
    const QByteArray utf8 = conv.convert(bytes, [](QByteArray &out, const char *, size_t) {
        out.append("\xEF\xBF\xBD");
        return size_t(1);
    });
    return QString::fromUtf8(utf8);
}

qsizetype byteLength(const QString &text)
{
    if (isAscii(text))
        return text.size();
    return encode(text).size();
}

} // namespace corvina::cp949
