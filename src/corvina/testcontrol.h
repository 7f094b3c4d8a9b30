#pragma once

#include "app/prompter.h"

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace corvina {

class TMainForm;

// Records messages instead of showing them, so that a test host never
// blocks on a box nobody can click; questions are answered No.
class RecordingPrompter : public Prompter
{
public:
    QStringList messages;

    void information(const QString &text) override { messages << text; }
    bool question(const QString &text) override
    {
        messages << text;
        return false;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &,
                                 bool) override
    {
        return std::nullopt;
    }
    QStringList openFiles(const QString &, const QString &) override { return {}; }
    QString folder(const QString &) override { return {}; }
    void beep() override {}
};

// A line-based control socket for end-to-end tests, opened only when
// CORVINA_CONTROL_SOCKET names a path. It reads the program's state and
// runs its commands the way the user would.
class TestControl : public QObject
{
    Q_OBJECT
public:
    static bool isRequested();

    TestControl();
    void attach(TMainForm &form);
    Prompter *prompter() { return &m_prompter; }

private:
    void serve(QLocalSocket *socket);
    QString run(const QString &command);

    TMainForm *m_form = nullptr;
    QLocalServer *m_server = nullptr;
    RecordingPrompter m_prompter;
};

} // namespace corvina
