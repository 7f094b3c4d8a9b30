#pragma once

#include <QtGlobal>

#include <unistd.h>

// A UDP port for the peers of one test process, away from 8765 and from
// the ports of other test processes that run at the same time: the process
// id spreads them, salt keeps the test programs apart from each other.
inline quint16 testPort(int salt)
{
    return quint16(30000 + (getpid() + salt) % 20000);
}
