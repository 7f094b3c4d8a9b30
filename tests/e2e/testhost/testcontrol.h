#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class ScriptedPrompter;

namespace corvina {

class TMainForm;

// A line-based control socket for end-to-end tests. It reads the program's
// state and runs its commands the way the user would.
class TestControl : public QObject
{
    Q_OBJECT
public:
    TestControl(TMainForm &form, ScriptedPrompter &prompter);
    bool listen(const QString &path);

private:
    void serve(QLocalSocket *socket);
    QString run(const QString &command);

    TMainForm &m_form;
    ScriptedPrompter &m_prompter;
    QLocalServer *m_server = nullptr;
};

} // namespace corvina
