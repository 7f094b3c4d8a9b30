#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvina {

// What travels on the channel: frames of a 4-byte length (big-endian, the
// type and payload that follow), a 1-byte type, and the payload.
namespace ChannelFrame {
enum class Type : quint8 {
    Hello = 1,       // JSON {"version": n, "name": "..."}: each side's first frame
    ListRequest = 2, // the requester asks for the owner's share list (no payload)
    ListPart = 3,    // one part of it: a share-list datagram's bytes, as they travel
    ListEnd = 4,     // the list is whole
    FileRequest = 5, // one file asked for (channelfilemessages.h); many may wait
    FileHeader = 6,  // the owner's answer to the oldest request not answered yet
    FileData = 7,    // bytes of the file being sent, in order
    // The SHA-256 of the whole file (32 bytes) after its last byte; empty
    // when the sending stopped before (cancelled, or the file failed).
    FileEnd = 8,
    FileCancel = 9, // the requester wants a request no more
    // The other way round: a computer that was asked to search by a
    // datagram connects to the asker's channel and answers there, an
    // answer datagram's bytes a part, then the end.
    SearchPart = 10,
    SearchEnd = 11,
};
inline constexpr Type LastType = Type::SearchEnd;
inline constexpr int Version = 1;
inline constexpr qsizetype MaxPayload = 1024 * 1024;

inline constexpr qsizetype HeadSize = 5;
QByteArray encode(Type type, const QByteArray &payload);
// A frame's first HeadSize bytes: its type and its payload's size, or
// nothing when the channel has no such frame (a type it lacks, a payload
// beyond the bound).
struct Head
{
    Type type;
    qsizetype payload;
};
std::optional<Head> readHead(const char *head);
// Writes a frame's head before a payload of that size (made in place).
void writeHead(char *head, Type type, qsizetype payload);
// Each side's hello frame, and what one said.
QByteArray hello(const QString &computerName);
struct Hello
{
    int version = 0;
    QString name;
};
Hello readHello(const QByteArray &payload);
} // namespace ChannelFrame

// Takes the channel's bytes as they come and gives its frames whole. A
// frame beyond the bound or of an unknown type spoils the stream: nothing
// more is taken from it.
class ChannelFrameReader
{
public:
    struct Frame
    {
        ChannelFrame::Type type;
        QByteArray payload;
    };
    void append(const QByteArray &bytes);
    std::optional<Frame> next();
    bool isSpoiled() const { return m_spoiled; }

private:
    QByteArray m_buffer;
    bool m_spoiled = false;
};

} // namespace corvina
