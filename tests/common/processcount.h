#pragma once

#include <QString>

// What runs, as the process table shows it: the tests look from outside at
// the file servers a program started.

// Processes of this user that run the program at this path now (its real
// location compared).
int countRunningPrograms(const QString &programPath);
// Those of them whose first argument is the requester's address.
int countRunningFileServersFor(const QString &programPath, const QString &requesterIp);
