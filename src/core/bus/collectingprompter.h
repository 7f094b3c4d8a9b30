#pragma once

#include "prompter.h"

#include <QStringList>

namespace corvina {

// The prompts of one call from the bus: what the user would be told is
// kept for the caller, a password asked for is the one the call carries,
// and every question is answered No (a wrong password ends the command).
class CollectingPrompter : public Prompter
{
public:
    explicit CollectingPrompter(QString password = {}) : m_password(std::move(password)) {}

    QStringList told;
    int questions = 0;
    int passwordsAsked = 0;

    void information(const QString &text) override { told.append(text); }
    bool question(const QString &text) override
    {
        told.append(text);
        ++questions;
        return false;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override
    {
        ++passwordsAsked;
        if (m_password.isEmpty())
            return std::nullopt;
        return m_password;
    }
    QStringList openFiles(const QString &, const QString &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    void beep() override {}

private:
    QString m_password;
};

} // namespace corvina
