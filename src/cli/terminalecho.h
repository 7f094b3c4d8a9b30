#pragma once

namespace corvina {

// Turns the terminal's echo off for as long as it lives (a password is
// typed), and puts the terminal back as it was however the program ends
// meanwhile: on return, and on SIGINT, SIGTERM, SIGHUP or SIGQUIT, after
// which the signal does what it would have done.
class TerminalEchoOff
{
public:
    explicit TerminalEchoOff(int fd);
    ~TerminalEchoOff();
    TerminalEchoOff(const TerminalEchoOff &) = delete;
    TerminalEchoOff &operator=(const TerminalEchoOff &) = delete;

    // Whether echo was turned off (the descriptor is a terminal).
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace corvina
