#pragma once

#include "channel/channelfilemessages.h"
#include "channel/sha256.h"

#include "uniquefd.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QSslSocket;

namespace corvina {

// The owner's files over one channel connection: the requests answered in
// the order they came, one file at a time, each as a header, its bytes
// while little waits unsent, and its SHA-256. No process and no further
// connection per file: a connection holds at most MaxWaiting requests and
// the server's unsent bound of bytes.
class ChannelFileSender : public QObject
{
    Q_OBJECT
public:
    // What a request opened: the file, checked by every share rule, or why not.
    struct Opening
    {
        ChannelFileHeader::Result result = ChannelFileHeader::Result::NoFile;
        UniqueFd file;
        qint64 size = 0;
        qint64 modifiedMs = 0;
    };
    using Opener = std::function<Opening(const ChannelFileRequest &request)>;

    static constexpr int MaxWaiting = 64;
    static constexpr qint64 BlockBytes = 256 * 1024;
    // The part a resume proves is read this much per turn of the event loop.
    static constexpr qint64 ProofStepBytes = 8 * 1024 * 1024;

    ChannelFileSender(QSslSocket &socket, Opener opener, qint64 unsentBound,
                      QObject *parent = nullptr);

    // False when the requester has more requests waiting than it may.
    bool take(const ChannelFileRequest &request);
    void cancel(quint32 id);
    bool isIdle() const { return !m_current && m_waiting.isEmpty(); }
    // Writes what the connection takes now.
    void pump();

Q_SIGNALS:
    // A file began (from the offset) or ended; whole: every byte and its
    // hash went.
    void fileStarted(const QString &path, qint64 from, qint64 size);
    void fileEnded(const QString &path, qint64 sent, bool whole);
    // A part is being proved: the connection is busy though nothing is sent.
    void proving();

private:
    struct Waiting
    {
        ChannelFileRequest request;
        bool cancelled = false;
    };
    struct Current
    {
        Current() {} // (not defaulted: clang takes it in std::optional in this class)
        ChannelFileRequest request;
        UniqueFd file;
        qint64 size = 0;
        qint64 modifiedMs = 0;
        qint64 position = 0; // the next byte read
        bool proving = false;
        Sha256 hash;
    };
    void begin(Waiting waiting);
    // Reads and hashes the requester's part; true once it is judged.
    bool prove();
    void sendBlock();
    void endCurrent(bool whole);
    void writeHeader(const ChannelFileHeader &header);

    QSslSocket &m_socket;
    Opener m_opener;
    qint64 m_unsentBound;
    QList<Waiting> m_waiting;
    std::optional<Current> m_current;
    QTimer m_proofTurn;
};

} // namespace corvina
