/*
 * Turns messages into length-prefixed frames and a byte stream back into frames. Outgoing
 * payloads, the JSON hello among them, pass through encode, which puts the head in front. Incoming
 * bytes gather in a ChannelFrameReader, whose next hands out one complete frame a call and nothing
 * while a frame is still partial. A head that fails the check spoils the reader for good, because
 * no later frame boundary can be found after it.
 */
#include "channel/channelframes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace corvina {

QByteArray ChannelFrame::encode(Type type, const QByteArray &payload)
{
    QByteArray frame(HeadSize + payload.size(), Qt::Uninitialized);
    writeHead(frame.data(), type, payload.size());
    std::copy(payload.cbegin(), payload.cend(), frame.begin() + HeadSize);
    return frame;
}

QByteArray ChannelFrame::hello(const QString &computerName)
{
    const QJsonObject hello{{QStringLiteral("version"), Version},
                            {QStringLiteral("name"), computerName}};
    return encode(Type::Hello, QJsonDocument(hello).toJson(QJsonDocument::Compact));
}

ChannelFrame::Hello ChannelFrame::readHello(const QByteArray &payload)
{
    // Bytes that are not a JSON object give an empty one, and so version 0 and an empty name
    // instead of an error.
    const QJsonObject hello = QJsonDocument::fromJson(payload).object();
    return {hello.value(u"version").toInt(), hello.value(u"name").toString().left(64)};
}

void ChannelFrameReader::append(const QByteArray &bytes)
{
    if (!m_spoiled)
        m_buffer += bytes;
}

void ChannelFrame::writeHead(char *head, Type type, qsizetype payload)
{
    // The length counts the type byte too: a payload of 32 bytes is announced as 33 and takes 37
    // bytes in all.
    qToBigEndian<quint32>(quint32(payload + 1), head);
    head[4] = char(type);
}

std::optional<ChannelFrame::Head> ChannelFrame::readHead(const char *head)
{
    const quint32 length = qFromBigEndian<quint32>(head);
    const auto type = Type(quint8(head[4]));
    // The test against 1 comes first, as subtracting from a length of 0 would wrap around in
    // unsigned arithmetic.
    if (length < 1 || length - 1 > quint32(MaxPayload) || quint8(type) < 1 ||
        quint8(type) > quint8(LastType))
        return std::nullopt;
    return Head{type, qsizetype(length) - 1};
}

std::optional<ChannelFrameReader::Frame> ChannelFrameReader::next()
{
    if (m_spoiled || m_buffer.size() < ChannelFrame::HeadSize)
        return std::nullopt;
    const std::optional<ChannelFrame::Head> head = ChannelFrame::readHead(m_buffer.constData());
    if (!head) {
        m_spoiled = true;
        m_buffer.clear();
        return std::nullopt;
    }
    const qsizetype size = ChannelFrame::HeadSize + head->payload;
    if (m_buffer.size() < size)
        return std::nullopt;
    Frame frame{head->type, m_buffer.mid(ChannelFrame::HeadSize, head->payload)};
    // Bytes of a following frame move to the front for the next call, so callers loop until
    // nothing comes.
    m_buffer.remove(0, size);
    return frame;
}

} // namespace corvina
