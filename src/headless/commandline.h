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
// Whether the command line asks only for the help or the version: those are
// printed without an application that needs a display.
bool asksOnlyForText(int argc, char *argv[]);
// Prints the help or the version as asked and returns the exit code.
int printHelpOrVersion(int argc, char *argv[]);
// The parser of the program's own command line, options and texts.
void setUpProgramParser(QCommandLineParser &parser);
// Started at login: to the tray, or minimized.
bool startsMinimized(const QCommandLineParser &parser);
CoreOptions coreOptionsFrom(const QCommandLineParser &parser);

} // namespace corvina
