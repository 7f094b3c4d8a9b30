#pragma once

#include <QtGlobal>

#include <optional>

// A plain blocking TCP reader: connects to 127.0.0.1:port (retrying while
// nobody listens yet) and reads until the sender closes.
struct ReadResult
{
    qint64 bytes = 0;
    qint64 nanoseconds = 0; // from the established connection to the end of data
};

std::optional<ReadResult> readAllFrom(quint16 port, int connectPatienceMs);

// A port nobody uses at the moment of asking.
quint16 freeLoopbackPort();
