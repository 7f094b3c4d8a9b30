#include "channel/channelframes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace corvina {

QByteArray ChannelFrame::encode(Type type, const QByteArray &payload)
{
    QByteArray frame(5, '\0');
    qToBigEndian<quint32>(quint32(payload.size() + 1), frame.data());
    frame[4] = char(type);
    return frame + payload;
}

QByteArray ChannelFrame::hello(const QString &computerName)
{
    const QJsonObject hello{{QStringLiteral("version"), Version},
                            {QStringLiteral("name"), computerName}};
    return encode(Type::Hello, QJsonDocument(hello).toJson(QJsonDocument::Compact));
}

ChannelFrame::Hello ChannelFrame::readHello(const QByteArray &payload)
{
    const QJsonObject hello = QJsonDocument::fromJson(payload).object();
    return {hello.value(u"version").toInt(), hello.value(u"name").toString().left(64)};
}

void ChannelFrameReader::append(const QByteArray &bytes)
{
    if (!m_spoiled)
        m_buffer += bytes;
}

std::optional<ChannelFrameReader::Frame> ChannelFrameReader::next()
{
    if (m_spoiled || m_buffer.size() < 5)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    const auto type = ChannelFrame::Type(quint8(m_buffer.at(4)));
    if (length < 1 || length - 1 > quint32(ChannelFrame::MaxPayload) || quint8(type) < 1 ||
        quint8(type) > quint8(ChannelFrame::LastType)) {
        m_spoiled = true;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < qsizetype(4 + length))
        return std::nullopt;
    Frame frame{type, m_buffer.mid(5, qsizetype(length) - 1)};
    m_buffer.remove(0, qsizetype(4 + length));
    return frame;
}

} // namespace corvina
