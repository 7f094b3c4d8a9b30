#pragma once

#include "fileidentity.h"
#include "uniquefd.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace corvina {

// One file server this computer started, from its start to its end. The
// server tells how it fares through a pipe it inherits: when it listens on
// its port (only then may the requester hear the port), when the requester
// connected, and, by the pipe's end, that it ended. The owner so knows
// every file server it started without looking at the processes.
class FileServerProcess : public QObject
{
    Q_OBJECT
public:
    struct Start
    {
        QString requesterIp;
        QString requesterName;
        QString wirePath;      // as the requester named it
        QString nativePath;    // as the requester named it, in local form: what the window shows
        FileIdentity approved; // the file checked: the file server serves this one or none
        qint64 size = 0;       // as checked: told to the file server and to the requester
        qint64 offset = 0;
        int windowCount = 0;
        // The file as the check opened it: the server serves from it and
        // never opens the path again.
        std::shared_ptr<UniqueFd> file;
    };
    enum class Phase { Starting, Listening, Connected, Ended };
    Q_ENUM(Phase)

    // How long the server has to say it listens before it is told to end.
    static constexpr int ReadyWaitMs = 3000;

    FileServerProcess(Start start, QString programPath, QStringList environment,
                      QObject *parent = nullptr);
    ~FileServerProcess() override;

    // Starts the server; the phases follow, ended() in any case, once.
    void begin();
    // Tells the server to end (it ends as its window's stop does); ended()
    // follows once it has.
    void end();
    // After end(), a server still running this long is killed.
    static constexpr int KillWaitMs = 3000;

    const Start &start() const { return m_start; }
    const QString &requesterIp() const { return m_start.requesterIp; }
    int port() const;
    Phase phase() const { return m_phase; }
    // Milliseconds since the phase began.
    qint64 msInPhase() const { return m_inPhase.elapsed(); }
    // Milliseconds since the program was started.
    qint64 msSinceStart() const { return m_sinceStart.elapsed(); }

Q_SIGNALS:
    void listening();
    void connected();
    void ended();

private:
    void readStatus();
    void sendSignal(int number);
    void enter(Phase phase);
    void finish();

    Start m_start;
    QString m_programPath;
    QStringList m_environment;
    Phase m_phase = Phase::Starting;
    QElapsedTimer m_inPhase;
    QElapsedTimer m_sinceStart;
    int m_statusFd = -1;
    int m_processFd = -1; // a pidfd: signals reach this process, never a successor of its id
    qint64 m_pid = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_readyWait;
    QTimer m_killWait;
    QByteArray m_said;
};

} // namespace corvina
