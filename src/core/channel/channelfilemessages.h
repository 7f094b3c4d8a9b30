#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvina {

// A file asked for over the channel. Each request has the requester's own
// id; the owner answers the requests in the order they came.
struct ChannelFileRequest
{
    quint32 id = 0;
    QString path;     // the share's wire form, as a list record names it
    QString password; // as typed: only ever inside the channel
    // > 0: the requester holds the file's first bytes up to here, and part
    // is their SHA-256; the owner continues there when its own match.
    qint64 offset = 0;
    QByteArray part;

    QByteArray encode() const;
    static std::optional<ChannelFileRequest> read(const QByteArray &payload);
};

struct ChannelFileCancel
{
    quint32 id = 0;
    QByteArray encode() const;
    static std::optional<ChannelFileCancel> read(const QByteArray &payload);
};

// The owner's answer to one request, before the file's bytes.
struct ChannelFileHeader
{
    enum class Result : quint8 {
        Granted,   // the file follows from "from" on, then its SHA-256
        NoFile,    // not offered, not readable, or the password is wrong
        Busy,      // the owner serves as much as it will
        Cancelled, // the requester took it back before it began
    };
    quint32 id = 0;
    Result result = Result::NoFile;
    qint64 size = 0;       // the whole file's
    qint64 modifiedMs = 0; // its modification time, ms since the epoch (UTC)
    qint64 from = 0;       // the offset asked for when the part matched, else 0

    QByteArray encode() const;
    static std::optional<ChannelFileHeader> read(const QByteArray &payload);
};

} // namespace corvina
