/*
 * Turns the channel's file messages into compact JSON and back. Reading is strict: a payload that
 * is no JSON object, or that has a needed field missing, of the wrong type or out of range, gives
 * nullopt, so the caller gets no partly filled message. Fields that are not known are passed over.
 * Numbers go through two shared helpers, because JSON values arrive as doubles and must be shown
 * to be whole before they are cast.
 */
#include "channel/channelfilemessages.h"

#include "channel/sha256.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvina {

namespace {

constexpr qint64 LargestCount = (qint64(1) << 53) - 1; // what a JSON number holds exactly

std::optional<QJsonObject> objectOf(const QByteArray &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The range is tested before the cast, since a double beyond qint64 has no defined conversion.
// Comparing with the cast value then refuses fractions: 7.5 becomes 7 and differs. The largest id
// taken is 4294967295.
std::optional<quint32> idOf(const QJsonObject &object)
{
    const QJsonValue id = object.value(u"id");
    if (!id.isDouble() || id.toDouble() < 0 || id.toDouble() > 0xFFFFFFFFu ||
        id.toDouble() != qint64(id.toDouble()))
        return std::nullopt;
    return quint32(qint64(id.toDouble()));
}

// The range is written as a negated "within", so that a NaN would be refused too. Negative values
// are let in for modification times before 1970: with mayBeNegative -1 passes, without it -1 is
// refused, and 2.5 fails either way.
std::optional<qint64> countOf(const QJsonObject &object, QStringView key,
                              bool mayBeNegative = false)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range first: a number beyond it has no whole value to compare.
    if (!(number <= double(LargestCount) &&
          number >= (mayBeNegative ? -double(LargestCount) : 0.0)) ||
        number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray ChannelFileRequest::encode() const
{
    // The cast is needed: from a quint32 the choice among QJsonValue's int, qint64 and double
    // constructors would be ambiguous.
    QJsonObject object{{QStringLiteral("id"), qint64(id)},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("offset"), offset}};
    if (!password.isEmpty())
        object.insert(QStringLiteral("password"), password);
    // read demands the part in exactly this case, so the two conditions have to stay alike.
    if (offset > 0)
        object.insert(QStringLiteral("part"), QString::fromLatin1(part.toHex()));
    return compact(object);
}

std::optional<ChannelFileRequest> ChannelFileRequest::read(const QByteArray &payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    if (!object)
        return std::nullopt;
    ChannelFileRequest request;
    const std::optional<quint32> id = idOf(*object);
    const std::optional<qint64> offset = countOf(*object, u"offset");
    const QJsonValue path = object->value(u"path");
    const QJsonValue password = object->value(u"password");
    // encode leaves out an empty password, so a missing one is allowed and reads as empty. A null
    // or a number in its place is refused.
    if (!id || !offset || !path.isString() || !(password.isString() || password.isUndefined()))
        return std::nullopt;
    request.id = *id;
    request.path = path.toString();
    request.password = password.toString();
    request.offset = *offset;
    if (request.offset > 0) {
        const QJsonValue part = object->value(u"part");
        // fromHex passes over characters that are not hex digits, so the length is tested on the
        // decoded bytes and not on the text.
        request.part = QByteArray::fromHex(part.toString().toLatin1());
        if (!part.isString() || request.part.size() != Sha256::Size)
            return std::nullopt;
    }
    return request;
}

QByteArray ChannelFileCancel::encode() const
{
    return compact(QJsonObject{{QStringLiteral("id"), qint64(id)}});
}

std::optional<ChannelFileCancel> ChannelFileCancel::read(const QByteArray &payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    const std::optional<quint32> id = object ? idOf(*object) : std::nullopt;
    if (!id)
        return std::nullopt;
    return ChannelFileCancel{*id};
}

namespace {
// Indexed by the number of the Result, both to write and to read, so the order must be that of the
// enum: "busy" stands at 2, as Busy does. A Result added without its token would make encode read
// past the end.
constexpr const char16_t *ResultTokens[] = {u"granted", u"no-file", u"busy", u"cancelled"};
}

QByteArray ChannelFileHeader::encode() const
{
    QJsonObject object{{QStringLiteral("id"), qint64(id)},
                       {QStringLiteral("result"), QString::fromUtf16(ResultTokens[int(result)])}};
    if (result == Result::Granted) {
        object.insert(QStringLiteral("size"), size);
        object.insert(QStringLiteral("modified"), modifiedMs);
        object.insert(QStringLiteral("from"), from);
    }
    return compact(object);
}

std::optional<ChannelFileHeader> ChannelFileHeader::read(const QByteArray &payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    if (!object)
        return std::nullopt;
    const std::optional<quint32> id = idOf(*object);
    const QString token = object->value(u"result").toString();
    // A result that is missing or no string reads as an empty token, which matches none; the
    // search then runs to the end and the header is refused.
    int result = 0;
    while (result < int(std::size(ResultTokens)) && token != QStringView(ResultTokens[result]))
        ++result;
    if (!id || result == int(std::size(ResultTokens)))
        return std::nullopt;
    ChannelFileHeader header;
    header.id = *id;
    header.result = Result(result);
    if (header.result != Result::Granted)
        return header;
    const std::optional<qint64> size = countOf(*object, u"size");
    const std::optional<qint64> modified = countOf(*object, u"modified", true);
    const std::optional<qint64> from = countOf(*object, u"from");
    // from may equal size: the requester then holds every byte already, and only the closing
    // SHA-256 is still to come.
    if (!size || !modified || !from || *from > *size)
        return std::nullopt;
    header.size = *size;
    header.modifiedMs = *modified;
    header.from = *from;
    return header;
}

} // namespace corvina
