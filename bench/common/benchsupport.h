#pragma once

// Pieces the sharing and search benchmarks have in common: generated file
// names, a folder full of empty files, clocks, medians and the plain folder
// listing that serves as their reference.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace corvina::bench {

// A realistic mix of file names from a fixed seed: ASCII and Korean words,
// camera and song names, upper- and lower-case extensions. About a third
// hold Hangul. Names may repeat unless unique is set, which appends a
// running number before the extension.
QStringList generateFileNames(int count, std::uint32_t seed, bool unique = false);

// Creates an empty file for every name in folder (which must exist).
bool createEmptyFiles(const QString &folder, const QStringList &names);

// Makes <parent>/<name> holding count empty files with generated names and
// returns its path, or prints why it could not and returns "". The time the
// files took goes to createdMs.
QString makeFolderOfFiles(const QString &parent, const QString &name, int count, std::uint32_t seed,
                          qint64 &createdMs);

// The reference listing: readdir and an fstatat of every entry, as cheap as a
// listing with sizes gets. Returns the regular files seen.
qint64 plainListing(const QString &folder);

// Wall and CPU time of one run of a piece of work, in microseconds. CPU time
// is that of the calling thread.
struct Timing
{
    double wallUs = 0;
    double cpuUs = 0;
};

Timing timeOnce(const std::function<void()> &work);

// The timings of one piece of work over several rounds.
class TimingSeries
{
public:
    void add(const Timing &timing);
    Timing median() const;

private:
    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};

// Runs the work the given number of rounds and returns the median of each
// clock.
Timing medianTiming(int rounds, const std::function<void()> &work);

double median(std::vector<double> values);

// The text in UTF-8, padded with spaces to the given number of terminal
// columns; Hangul takes two columns.
QByteArray padded(const QString &text, int columns);

// Reads a positive integer argument, else the fallback.
int intArgument(const QStringList &arguments, int index, int fallback);

} // namespace corvina::bench
