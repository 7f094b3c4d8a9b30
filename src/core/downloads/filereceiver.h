#pragma once

#include "fileidentity.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

namespace corvina {

// One transfer: connects to the owner's file server and writes the stream
// into the local file, from the resume offset on. Driven by the event loop;
// every start ends in exactly one finished().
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

    explicit FileReceiver(QObject *parent = nullptr);

    void start(const Request &request);
    void stop();
    bool isRunning() const { return m_running; }
    qint64 received() const { return m_received; }

Q_SIGNALS:
    // The local target is open for writing: from now on the file with that
    // identity is this download's file.
    void fileOpened(const corvina::FileIdentity &file);
    // A few times a second while receiving: bytes held so far, offset included.
    void progress(qint64 received);
    void finished(corvina::FileReceiver::Outcome outcome, qint64 received);

private:
    void connected();
    void takeData();
    void streamEnded();
    void socketError(QAbstractSocket::SocketError error);
    void watch();
    void finish(Outcome outcome);

    Request m_request;
    QTcpSocket *m_socket = nullptr;
    QFile m_file;
    QTimer m_connectWait;
    QTimer m_watch;
    QElapsedTimer m_sinceData;
    std::vector<char> m_buffer;
    qint64 m_received = 0;
    bool m_running = false;
    bool m_receiving = false;
};

} // namespace corvina
