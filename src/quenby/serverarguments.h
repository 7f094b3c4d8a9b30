#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quenby {

// The seven arguments corvina starts a file server with, in this order.
struct ServerArguments
{
    QString requesterIp;   // the only address a connection is accepted from
    int port = 0;          // may lie outside 0..65535; listening then fails
    QString requesterName; // shown only
    QString filePath;
    qint64 fileSize = 0;     // shown only; never limits what is sent
    qint64 resumeOffset = 0; // sending starts here when greater than 0
};

// The arguments after the program path. Nothing when their count is not
// seven, when the last one is not the launch token, or when the size or the
// offset is not a number: corvina never starts a file server that way.
std::optional<ServerArguments> parseServerArguments(const QStringList &arguments);

} // namespace quenby
