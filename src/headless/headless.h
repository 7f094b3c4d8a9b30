#pragma once

namespace corvina {

// corvina --headless: the same core without windows and without a display.
// It announces itself, answers, serves and runs its download queue; chat
// requests are refused at once; the bus interface is its front end. Ends on
// SIGTERM, SIGINT or SIGHUP, saving what the window saves at close.
int runHeadless(int argc, char *argv[]);

} // namespace corvina
