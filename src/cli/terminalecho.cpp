/*
 * Switches a terminal's echo off and puts the saved mode back either from the destructor or from a
 * signal handler. Both work from the same file-level state, which the constructor fills: the
 * descriptor, the terminal mode and the earlier signal actions. That state holds one set of
 * values, so one object at a time may use it.
 */
#include "terminalecho.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr int RestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a signal handler may read: set before the handlers are installed.
int savedFd = -1;
termios savedMode{};
struct sigaction previous[std::size(RestoringSignals)];

void restoreAndRaise(int signal)
{
    const int savedErrno = errno;
    ::tcsetattr(savedFd, TCSANOW, &savedMode); // async-signal-safe
    // The earlier action goes back before the raise, so that the signal reaches that action and
    // not this handler again.
    for (size_t i = 0; i < std::size(RestoringSignals); ++i) {
        if (RestoringSignals[i] == signal)
            ::sigaction(signal, &previous[i], nullptr);
    }
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

TerminalEchoOff::TerminalEchoOff(int fd)
{
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0)
        return;
    savedFd = fd;
    savedMode = mode;
    struct sigaction action
    {};
    action.sa_handler = restoreAndRaise;
    ::sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(RestoringSignals); ++i) {
        ::sigaction(RestoringSignals[i], &action, &previous[i]);
        // A signal the caller ignores (nohup, trap '' INT) stays ignored.
        if (previous[i].sa_handler == SIG_IGN)
            ::sigaction(RestoringSignals[i], &previous[i], nullptr);
    }
    mode.c_lflag &= ~tcflag_t(ECHO);
    m_active = ::tcsetattr(fd, TCSANOW, &mode) == 0;
}

TerminalEchoOff::~TerminalEchoOff()
{
    // Still -1 when tcgetattr failed in the constructor: nothing was changed then, so nothing is
    // put back.
    if (savedFd < 0)
        return;
    ::tcsetattr(savedFd, TCSANOW, &savedMode);
    for (size_t i = 0; i < std::size(RestoringSignals); ++i)
        ::sigaction(RestoringSignals[i], &previous[i], nullptr);
    savedFd = -1;
}

} // namespace corvina
