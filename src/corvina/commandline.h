#pragma once

#include "app/corvinacore.h"

class QCommandLineParser;

namespace corvina {

// The command-line options that set where the core looks for its values,
// shared by the program and its test host.
void addCoreOptions(QCommandLineParser &parser);
CoreOptions coreOptionsFrom(const QCommandLineParser &parser);

} // namespace corvina
