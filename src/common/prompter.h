#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvina {

// Every question and message the program puts to the user goes through
// here, so that tests can answer them and read their texts.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Modal information box with one OK button.
    virtual void information(const QString &text) = 0;
    // Modal Yes/No question; true for Yes.
    virtual bool question(const QString &text) = 0;
    // One-line input box; nothing when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         const QString &initial, bool masked) = 0;
    // Files to open; empty when cancelled.
    virtual QStringList openFiles(const QString &title, const QString &folder) = 0;
    // A folder, starting the dialog at start (the home folder when empty).
    // The user may type a folder that does not exist yet; the dialog asks
    // and creates it. Empty when cancelled.
    virtual QString folder(const QString &title, const QString &start) = 0;
    virtual void beep() = 0;
};

} // namespace corvina
