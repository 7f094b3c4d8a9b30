/*
 * Gives the fuzz targets their common ground: one Qt application object, the raw input as a byte
 * array, and a check that aborts so the fuzzer records a crash.
 */
#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

// One application object for the whole fuzzing run.
inline QCoreApplication &fuzzApplication()
{
    // Static, since QCoreApplication keeps a reference to argc and uses argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

inline QByteArray fuzzBytes(const unsigned char *data, size_t size)
{
    // Copies exactly size bytes, so embedded NULs survive and the targets can split at them.
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// An invariant that does not hold: a finding, whatever the sanitizers say.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__,           \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
