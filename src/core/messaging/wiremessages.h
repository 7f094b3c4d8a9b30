#pragma once

#include "messaging/peermessage.h"

#include <QString>

namespace corvina {

// The protocol's messages by kind. parse() takes the whole text of a
// datagram (its code included) and reads the fields by name, a missing
// field being empty; compose() gives what follows "code;" on the wire,
// byte for byte as the protocol lays it out. Only this file knows where a
// field stands.

// What a broadcast envelope carries: the code of the message inside it.
QString envelopeInnerCode(const QString &text);

// "@_&#;@_&F;workgroup;computer": a computer announces itself.
struct PresenceMessage
{
    static constexpr const char *WireCode = Code::Presence;
    QString workgroup;
    QString computerName;

    static PresenceMessage parse(const QString &envelopeText);
    QString compose() const;
};

// "@_&#;@_+C;port;version;identity;computer": a Corvina computer speaks
// the channel on that TCP port; identity is the SHA-256 of its
// certificate, in hex; computer its name, as its announcement gives it
// (an offer may come before the announcement is heard). Sent in the
// envelope form, broadcast or to one computer.
struct ChannelOfferMessage
{
    static constexpr const char *WireCode = Code::ChannelOffer;
    QString port;
    QString version;
    QString identity;
    QString computer;

    static ChannelOfferMessage parse(const QString &envelopeText);
    QString compose() const;
};

// "@_&#;@_+B;query": a search of everyone's shares.
struct SearchRequestMessage
{
    static constexpr const char *WireCode = Code::SearchRequest;
    QString query;

    static SearchRequestMessage parse(const QString &envelopeText);
    QString compose() const { return query; }
};

// "@_+S;requester;owner;path[;password]": asks an owner for a file.
struct FileRequestMessage
{
    static constexpr const char *WireCode = Code::FileRequest;
    QString requesterName;
    QString ownerName;
    QString remotePath; // folder and name on the owner, wire form
    QString password;   // scrambled; empty for none

    static FileRequestMessage parse(const QString &text);
    QString compose() const;
};

// "@_+I;path;size": the owner grants the file and says its size.
struct GrantedMessage
{
    static constexpr const char *WireCode = Code::Granted;
    QString remotePath;
    QString size; // as sent: judged by the requester

    static GrantedMessage parse(const QString &text);
    QString compose() const;
};

// "@_+R;requester;path;offset[;password]": asks for the bytes from offset on.
struct ResumeRequestMessage
{
    static constexpr const char *WireCode = Code::ResumeRequest;
    QString requesterName;
    QString remotePath;
    QString offset; // as sent: judged by the owner
    QString password;

    static ResumeRequestMessage parse(const QString &text);
    QString compose() const;
};

// "@_+K;port;path;size;": the owner's file server listens.
struct ServerStartedMessage
{
    static constexpr const char *WireCode = Code::ServerStarted;
    QString port; // as sent: judged by the requester
    QString remotePath;
    QString size;

    static ServerStartedMessage parse(const QString &text);
    QString compose() const;
};

// "@_*J", "@_*T", "@_*C" with "name;address": a chat asked for, accepted
// or refused by the computer that sends it.
struct ChatPartyMessage
{
    QString name;
    QString address;

    static ChatPartyMessage parse(const QString &text);
    QString compose() const;
};

// "@_*I;name;address;text": one line of a chat.
struct ChatLineMessage
{
    static constexpr const char *WireCode = Code::ChatLine;
    QString name;
    QString address;
    QString text;

    static ChatLineMessage parse(const QString &text);
    QString compose() const;
};

} // namespace corvina
