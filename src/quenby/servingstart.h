#pragma once

#include "serverarguments.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quenby {

class FileServer;

// Reads the arguments corvina starts a file server with and starts serving
// them, the file identity corvina approved (from the environment) with them.
// Nothing when they are not corvina's: the program was started by hand.
std::optional<ServerArguments> startServing(FileServer &server, const QStringList &arguments);

// What a start by hand is told.
QString startedByHandText();

// What whoever started the program hears of the run: the status words on
// the pipe corvina handed down (-1: none), "listening" once the port is held
// and "connected" once the requester came.
void reportProgress(FileServer &server, int statusPipe);

// The run's last word, on stderr, where whoever started the program can
// read it after the program is gone.
void tellFinalMessage(const QString &text);

} // namespace quenby
