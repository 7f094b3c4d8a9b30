#pragma once

#include "app/corvinacore.h"

class QCommandLineParser;

namespace corvina {

// The command-line options that set where the core looks for its values,
// shared by the program and its test host.
void addCoreOptions(QCommandLineParser &parser);
// Whether the command line asks for the program without windows; read
// before any application object exists, as that decides which one.
bool asksForHeadless(int argc, char *argv[]);
// Started at login: to the tray, or minimized.
bool startsMinimized(const QCommandLineParser &parser);
CoreOptions coreOptionsFrom(const QCommandLineParser &parser);

} // namespace corvina
