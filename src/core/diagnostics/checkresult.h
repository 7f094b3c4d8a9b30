#pragma once

#include <QString>

namespace corvina {

// The outcome of one check of the network: how it went, what it found,
// what to do.
struct CheckResult
{
    enum class Verdict { Good, Warning, Bad };
    Verdict verdict = Verdict::Bad;
    QString finding;
    QString advice; // empty when nothing needs doing
};

} // namespace corvina
