#pragma once

#include "fileidentity.h"
#include "serverarguments.h"
#include "uniquefd.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <netinet/in.h>

#include <vector>

class QSocketNotifier;

namespace quenby {

using corvina::UniqueFd;

// One serving run: listens on every IPv4 address, accepts one connection
// from the requester only, and streams the file's raw bytes from the resume
// offset to its end. Driven by the event loop; every path ends in exactly
// one finished().
class FileServer : public QObject
{
    Q_OBJECT
public:
    // Draining: everything is sent and our side of the connection is shut;
    // the run waits for the requester to close its side, so that nothing it
    // sent us can make the kernel reset the connection and drop the end of
    // the file on its way.
    enum class State { Idle, Listening, Streaming, Draining, Ended };
    Q_ENUM(State)

    enum class End {
        EndOfFile,        // everything from the offset was sent
        RequesterStalled, // the requester accepted no data for the stall limit
        Stopped,          // stop() while listening or streaming
        Failed,           // see the caption
    };
    Q_ENUM(End)

    static constexpr int ConnectionWaitMs = 10000;
    static constexpr int StallLimitMs = 10000;
    static constexpr int StallCheckMs = 500;
    static constexpr int DrainLimitMs = 10000;

    explicit FileServer(QObject *parent = nullptr);
    ~FileServer() override;

    // Uses the requester address, the port, the file path and the resume
    // offset. Failures to listen end the run before this returns.
    void start(const ServerArguments &arguments);
    // The file the owner approved: the one opened must be it. Without one,
    // any regular file at the path that is no link is served.
    void setApprovedFile(const corvina::FileIdentity &identity) { m_approved = identity; }
    // The file as the owner opened it when it checked the request: served
    // from this descriptor, the path is never opened again.
    void setServedFile(UniqueFd file) { m_servedFile = std::move(file); }
    // Ends a running serve at once, closing the connection as at the end of
    // the file; does nothing otherwise.
    void stop();

    State state() const { return m_state; }
    qint64 bytesSent() const { return m_bytesSent; }

Q_SIGNALS:
    void listening();
    void streaming();
    // caption: what the window shows for a failure; empty otherwise.
    void finished(quenby::FileServer::End end, const QString &caption);
    // Everything from the offset left through the connection (the run ends
    // once the requester has closed its side, or after the drain limit).
    void allSent();

private:
    void acceptConnection();
    bool openFile();
    void beginStreaming(UniqueFd connection);
    void sendBlocks();
    qint64 readBlock();
    qint64 acceptedByRequester() const;
    void checkStall();
    void beginDraining();
    void drainInput();
    void finish(End end, const QString &caption = {});
    void dropNotifier(QSocketNotifier *&notifier);

    State m_state = State::Idle;
    in_addr m_requester{};
    bool m_requesterValid = false;
    QString m_filePath;
    std::optional<corvina::FileIdentity> m_approved;
    qint64 m_resumeOffset = 0;
    bool m_nothingToSend = false; // the offset is at or past the end of the file
    qint64 m_bytesSent = 0;

    UniqueFd m_listener;
    UniqueFd m_connection;
    UniqueFd m_file;
    UniqueFd m_servedFile;
    QSocketNotifier *m_listenerNotifier = nullptr;
    QSocketNotifier *m_connectionNotifier = nullptr;
    QTimer m_connectionWait;
    QTimer m_stallCheck;
    QTimer m_drainWait;
    QElapsedTimer m_sinceAccepted;
    qint64 m_acceptedSeen = 0;

    std::vector<char> m_block;
    qint64 m_blockBegin = 0;
    qint64 m_blockEnd = 0;
};

} // namespace quenby
