#include "messaging/wiremessages.h"

#include "messaging/textfields.h"

namespace corvina {

namespace {

QString field(const QString &text, int n)
{
    return textField(text, u';', n);
}

} // namespace

QString envelopeInnerCode(const QString &text)
{
    return field(text, 2);
}

PresenceMessage PresenceMessage::parse(const QString &envelopeText)
{
    return {field(envelopeText, 3), field(envelopeText, 4)};
}

QString PresenceMessage::compose() const
{
    return workgroup + u';' + computerName;
}

ChannelOfferMessage ChannelOfferMessage::parse(const QString &envelopeText)
{
    return {field(envelopeText, 3), field(envelopeText, 4), field(envelopeText, 5),
            field(envelopeText, 6)};
}

QString ChannelOfferMessage::compose() const
{
    return port + u';' + version + u';' + identity + u';' + computer;
}

SearchRequestMessage SearchRequestMessage::parse(const QString &envelopeText)
{
    return {field(envelopeText, 3)};
}

FileRequestMessage FileRequestMessage::parse(const QString &text)
{
    return {field(text, 2), field(text, 3), field(text, 4), field(text, 5)};
}

QString FileRequestMessage::compose() const
{
    QString data = requesterName + u';' + ownerName + u';' + remotePath;
    if (!password.isEmpty())
        data += u';' + password;
    return data;
}

GrantedMessage GrantedMessage::parse(const QString &text)
{
    return {field(text, 2), field(text, 3)};
}

QString GrantedMessage::compose() const
{
    return remotePath + u';' + size;
}

ResumeRequestMessage ResumeRequestMessage::parse(const QString &text)
{
    return {field(text, 2), field(text, 3), field(text, 4), field(text, 5)};
}

QString ResumeRequestMessage::compose() const
{
    QString data = requesterName + u';' + remotePath + u';' + offset;
    if (!password.isEmpty())
        data += u';' + password;
    return data;
}

ServerStartedMessage ServerStartedMessage::parse(const QString &text)
{
    return {field(text, 2), field(text, 3), field(text, 4)};
}

QString ServerStartedMessage::compose() const
{
    return port + u';' + remotePath + u';' + size + u';';
}

ChatPartyMessage ChatPartyMessage::parse(const QString &text)
{
    return {field(text, 2), field(text, 3)};
}

QString ChatPartyMessage::compose() const
{
    return name + u';' + address;
}

ChatLineMessage ChatLineMessage::parse(const QString &text)
{
    return {field(text, 2), field(text, 3), field(text, 4)};
}

QString ChatLineMessage::compose() const
{
    return name + u';' + address + u';' + text;
}

} // namespace corvina
