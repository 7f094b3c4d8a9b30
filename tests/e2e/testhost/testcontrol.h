#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QLocalServer;
class QLocalSocket;
class ScriptedPrompter;

namespace corvina {

class IcmpEcho;
class PingRun;
class MainWindow;
class TimedApplication;

// A line-based control socket for end-to-end tests. It reads the program's
// state and runs its commands the way the user would.
class TestControl : public QObject
{
    Q_OBJECT
public:
    TestControl(MainWindow &form, ScriptedPrompter &prompter, TimedApplication &app);
    ~TestControl() override;
    bool listen(const QString &path);

private:
    void serve(QLocalSocket *socket);
    QString run(const QString &command);

    MainWindow &m_form;
    ScriptedPrompter &m_prompter;
    TimedApplication &m_app;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<PingRun> m_ping; // the ping tool's run, without its modal window
    IcmpEcho *m_echo = nullptr;
    // The event loop's longest stall: a timer that should tick every few
    // milliseconds, and the longest gap between two ticks beyond that.
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longestStallMs = 0;
    QStringList m_statuses; // what the status panel showed, the last 200
};

} // namespace corvina
