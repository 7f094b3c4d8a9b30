#pragma once

#include <QtGlobal>

#include <unistd.h>

// Test ports lie below the system's ephemeral range (32768 and up on
// Linux), so no socket bound to port 0 anywhere on this machine, another
// test's included, can take one of them meanwhile.
inline constexpr int TestPortFirst = 10000;
inline constexpr int TestPortCount = 20000;

// A UDP port for the peers of one test process, away from 8765 and from
// the ports of other test processes that run at the same time: the process
// id spreads them, salt keeps the test programs apart from each other.
inline quint16 testPort(int salt)
{
    return quint16(TestPortFirst + (getpid() + salt) % TestPortCount);
}
