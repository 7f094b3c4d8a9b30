/*
 * Answers file requests on one socket, one file at a time and in the order they came. take queues
 * a request; pump then goes on step by step while the socket is connected and holds less than
 * m_unsentBound, beginning a request, proving the part the requester holds, or sending a block.
 * Once the socket is full pump returns, and it must be called again when bytes have drained. A
 * granted file ends with a FileEnd frame that carries the SHA-256 of the whole file, or nothing
 * when it broke off.
 */
#include "channel/channelfilesender.h"

#include "channel/channelframes.h"
#include "common/logging.h"

#include <QSslSocket>

#include <cerrno>
#include <unistd.h>

namespace corvina {

ChannelFileSender::ChannelFileSender(QSslSocket &socket, Opener opener, qint64 unsentBound,
                                     QObject *parent)
    : QObject(parent), m_socket(socket), m_opener(std::move(opener)), m_unsentBound(unsentBound)
{
    // With an interval of 0 the timer fires when the event loop next runs, so other events get
    // their turn between two steps of a long proof.
    m_proofTurn.setSingleShot(true);
    m_proofTurn.setInterval(0);
    connect(&m_proofTurn, &QTimer::timeout, this, &ChannelFileSender::pump);
}

bool ChannelFileSender::take(const ChannelFileRequest &request)
{
    // The file being sent does not count towards the limit. A refused request is neither kept nor
    // answered here: that is left to the caller.
    if (m_waiting.size() >= MaxWaiting)
        return false;
    m_waiting.append({request});
    pump();
    return true;
}

void ChannelFileSender::cancel(quint32 id)
{
    for (Waiting &waiting : m_waiting) {
        if (waiting.request.id == id)
            waiting.cancelled = true; // answered in its turn, so the order holds
    }
    // During the proof no header has gone out yet, so the request can still be answered as
    // Cancelled. Afterwards the header has already granted the file, and only a FileEnd without a
    // digest can tell that it stops short.
    if (m_current && m_current->request.id == id) {
        if (m_current->proving)
            writeHeader({id, ChannelFileHeader::Result::Cancelled});
        else
            m_socket.write(ChannelFrame::encode(ChannelFrame::Type::FileEnd, {}));
        const QString path = m_current->request.path;
        const qint64 sent = m_current->position;
        m_current.reset();
        Q_EMIT fileEnded(path, sent, false);
    }
    pump();
}

void ChannelFileSender::pump()
{
    // Tested again after each step, because a header or a block may just have filled the socket.
    while (m_socket.state() == QAbstractSocket::ConnectedState &&
           m_socket.bytesToWrite() < m_unsentBound) {
        if (!m_current) {
            if (m_waiting.isEmpty())
                return;
            begin(m_waiting.takeFirst());
            continue;
        }
        if (m_current->proving) {
            if (!prove()) {
                m_proofTurn.start(); // the rest of the part in a later turn
                Q_EMIT proving();
                return;
            }
            continue;
        }
        sendBlock();
    }
}

void ChannelFileSender::begin(Waiting waiting)
{
    const quint32 id = waiting.request.id;
    if (waiting.cancelled)
        return writeHeader({id, ChannelFileHeader::Result::Cancelled});
    Opening opening = m_opener(waiting.request);
    // A grant without a valid file descriptor is answered as NoFile, so m_current is set only when
    // there is something to read.
    if (opening.result != ChannelFileHeader::Result::Granted || !opening.file.isValid())
        return writeHeader({id, opening.result == ChannelFileHeader::Result::Granted
                                    ? ChannelFileHeader::Result::NoFile
                                    : opening.result});
    m_current.emplace();
    m_current->request = std::move(waiting.request);
    m_current->file = std::move(opening.file);
    m_current->size = opening.size;
    m_current->modifiedMs = opening.modifiedMs;
    // A part longer than the file cannot be its beginning: the file comes
    // whole.
    m_current->proving = m_current->request.offset > 0 && m_current->request.offset <= opening.size;
    // When there is a part to prove the header has to wait, since it names the offset the file
    // continues from, which only prove can tell.
    if (!m_current->proving) {
        writeHeader(
            {id, ChannelFileHeader::Result::Granted, m_current->size, m_current->modifiedMs, 0});
        Q_EMIT fileStarted(m_current->request.path, 0, m_current->size);
    }
}

// Hashes the file's first bytes up to the offset and compares them with the requester's digest;
// false means that another turn is needed. If 1000 bytes were claimed and match, sending goes on
// at 1000 with the same running hash, so the closing digest covers the whole file although only
// the rest is sent. If they differ, position and hash start over and the header says 0.
bool ChannelFileSender::prove()
{
    Current &current = *m_current;
    const qint64 goal = current.request.offset;
    QByteArray block(qsizetype(qMin<qint64>(BlockBytes, goal)), Qt::Uninitialized);
    qint64 readThisTurn = 0;
    while (current.position < goal && readThisTurn < ProofStepBytes) {
        const qint64 want = qMin<qint64>(block.size(), goal - current.position);
        const ssize_t count =
            ::pread(current.file.get(), block.data(), size_t(want), off_t(current.position));
        if (count <= 0)
            break; // shorter than it was: the proof fails
        current.hash.add(block.constData(), qsizetype(count));
        current.position += count;
        readThisTurn += count;
    }
    // Only a used-up step is put off to another turn. A read that stopped early gets past this
    // test and fails the comparison below.
    if (current.position < goal && readThisTurn >= ProofStepBytes)
        return false;
    current.proving = false;
    qint64 from = goal;
    if (current.position != goal || current.hash.digest() != current.request.part) {
        // Not the beginning of this file: it comes from its start.
        from = 0;
        current.position = 0;
        current.hash = Sha256();
    }
    writeHeader({current.request.id, ChannelFileHeader::Result::Granted, current.size,
                 current.modifiedMs, from});
    Q_EMIT fileStarted(current.request.path, from, current.size);
    return true;
}

void ChannelFileSender::sendBlock()
{
    Current &current = *m_current;
    // The size announced in the header is the limit: bytes appended to the file since it was
    // opened are not sent.
    const qint64 want = qMin(BlockBytes, current.size - current.position);
    if (want <= 0) {
        m_socket.write(ChannelFrame::encode(ChannelFrame::Type::FileEnd, current.hash.digest()));
        return endCurrent(true);
    }
    // The frame is made around the bytes read: no copy of the block.
    QByteArray frame(ChannelFrame::HeadSize + qsizetype(want), Qt::Uninitialized);
    const ssize_t count = ::pread(current.file.get(), frame.data() + ChannelFrame::HeadSize,
                                  size_t(want), off_t(current.position));
    if (count <= 0) {
        // The file became shorter or unreadable while it was sent.
        qCDebug(lcDownloads) << "channel: cannot read" << current.request.path << ":"
                             << (count < 0 ? strerror(errno) : "shorter now");
        m_socket.write(ChannelFrame::encode(ChannelFrame::Type::FileEnd, {}));
        return endCurrent(false);
    }
    // pread may give less than was asked, so the head is written after it, with the real length.
    // If 1000 bytes were wanted and 600 came, the frame shrinks to its head and 600 bytes, and the
    // next block starts 600 further on.
    frame.resize(ChannelFrame::HeadSize + qsizetype(count));
    ChannelFrame::writeHead(frame.data(), ChannelFrame::Type::FileData, qsizetype(count));
    current.hash.add(frame.constData() + ChannelFrame::HeadSize, qsizetype(count));
    current.position += count;
    m_socket.write(frame);
}

// Path and position are copied out because reset destroys them, and the reset comes before the
// signal, so a slot that calls back in finds no current file. The number reported is the position
// in the file: it includes proven bytes that were not sent.
void ChannelFileSender::endCurrent(bool whole)
{
    const QString path = m_current->request.path;
    const qint64 sent = m_current->position;
    m_current.reset();
    Q_EMIT fileEnded(path, sent, whole);
}

void ChannelFileSender::writeHeader(const ChannelFileHeader &header)
{
    m_socket.write(ChannelFrame::encode(ChannelFrame::Type::FileHeader, header.encode()));
}

} // namespace corvina
