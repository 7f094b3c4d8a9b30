#pragma once

#include <QString>

namespace quenby {

// The one message the program may put to the user goes through here, so
// that tests can answer it and read its text.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Modal information box with one OK button.
    virtual void information(const QString &text) = 0;
};

} // namespace quenby
