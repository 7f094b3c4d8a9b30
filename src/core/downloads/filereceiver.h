#pragma once

#include "fileidentity.h"
#include "platform/downloadtarget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <vector>

namespace corvina {

// One transfer: connects to the owner's file server and writes the stream
// into the local file, from the resume offset on. Driven by the event loop;
// every start ends in exactly one finished(). What is received reaches the
// disk as it goes: the system is asked to write it back every
// WritebackStepBytes, and every DurableStepBytes a sync off the main thread
// tells how far the file is on the disk for sure (durable()). The transfer
// ends with a sync: a file that finished() calls complete is on the disk,
// whole.
class FileReceiver : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Complete,        // the stream ended with exactly the announced size
        Broken,          // it ended early or long, or the connection failed while receiving
        Stopped,         // stop()
        ConnectFailed,   // refused or failed
        ConnectTimedOut, // not connected within the connect wait
        CannotCreateFile,
        CannotWriteFile,
        NoSocket,
    };
    Q_ENUM(Outcome)

    struct Request
    {
        QHostAddress localAddress; // the connecting socket binds here
        QHostAddress owner;
        quint16 port = 0;
        QString localTarget;
        qint64 resumeOffset = 0; // > 0: append to the existing file from here
        qint64 remoteSize = 0;
    };

    static constexpr int ConnectWaitMs = 5000;
    static constexpr int IdleLimitMs = 5000;
    static constexpr int ProgressIntervalMs = 250;
    static constexpr qint64 WritebackStepBytes = 8 * 1024 * 1024;
    static constexpr qint64 DurableStepBytes = 64 * 1024 * 1024;

    explicit FileReceiver(QObject *parent = nullptr);
    ~FileReceiver() override;

    void start(const Request &request);
    void stop();
    bool isRunning() const { return m_running; }
    qint64 received() const { return m_received; }
    // The file as it was when the last transfer ended (when it had one).
    const std::optional<CompletedFile> &endedFile() const { return m_endedFile; }

Q_SIGNALS:
    // The local target is open for writing: from now on the file with that
    // identity is this download's file.
    void fileOpened(const corvina::FileIdentity &file);
    // A few times a second while receiving: bytes held so far, offset included.
    void progress(qint64 received);
    // The file is on the disk for sure up to that count (offset included).
    void durable(qint64 received);
    void finished(corvina::FileReceiver::Outcome outcome, qint64 received);

private:
    void connected();
    void takeData();
    void streamEnded();
    void socketError(QAbstractSocket::SocketError error);
    void watch();
    void finish(Outcome outcome);
    void writtenSoFar();
    void syncDone(quint64 run, qint64 count, bool ok);

    Request m_request;
    QTcpSocket *m_socket = nullptr;
    QFile m_file;
    QTimer m_connectWait;
    QTimer m_watch;
    QElapsedTimer m_sinceData;
    std::vector<char> m_buffer;
    qint64 m_received = 0;
    qint64 m_durable = 0;
    qint64 m_writebackFrom = 0;
    bool m_syncing = false;
    quint64 m_run = 0; // which start a sync's result belongs to
    std::optional<CompletedFile> m_endedFile;
    QThreadPool m_syncer;
    bool m_running = false;
    bool m_receiving = false;
};

} // namespace corvina
