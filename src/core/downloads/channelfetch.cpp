#include "downloads/channelfetch.h"

#include "channel/channelframes.h"
#include "channel/channeltls.h"
#include "common/logging.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr qint64 FrameHead = ChannelFrame::HeadSize;

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The SHA-256 of a file's first bytes, or nothing when it holds fewer.
std::shared_ptr<Sha256> hashOfPart(const QString &path, qint64 length)
{
    const UniqueFd file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isValid())
        return nullptr;
    auto hash = std::make_shared<Sha256>();
    std::vector<char> block(1024 * 1024);
    qint64 done = 0;
    while (done < length) {
        const ssize_t count =
            ::pread(file.get(), block.data(),
                    size_t(qMin<qint64>(qint64(block.size()), length - done)), off_t(done));
        if (count <= 0)
            return nullptr;
        hash->add(block.data(), qsizetype(count));
        done += count;
    }
    return hash;
}

} // namespace

ChannelFetch::ChannelFetch(const ChannelIdentity &identity, QString ownName, QObject *parent)
    : QObject(parent), m_identity(identity), m_ownName(std::move(ownName))
{
    m_worker.setMaxThreadCount(1);
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, [this] {
        // A part proved here takes its time; the owner is not asked meanwhile.
        if (m_ready && std::any_of(m_asked.cbegin(), m_asked.cend(),
                                   [](const Asked &asked) { return asked.proving; })) {
            m_patience.start(IdleMs);
            return;
        }
        qCDebug(lcDownloads) << "channel: no answer from" << m_owner.address;
        failAll(m_ready ? Outcome::ConnectionLost : Outcome::Unreachable);
    });
    m_progress.setInterval(ProgressIntervalMs);
    connect(&m_progress, &QTimer::timeout, this, [this] {
        if (m_writing && !m_writing->discard)
            Q_EMIT progress(m_writing->entry, m_writing->received);
    });
}

ChannelFetch::~ChannelFetch()
{
    m_worker.waitForDone();
    // What was verified and not yet synced reaches the disk before the
    // program ends.
    for (const auto &[entry, file] : std::as_const(m_unsynced))
        ::fdatasync(file->get());
}

void ChannelFetch::plan(const Owner &owner, const QList<Request> &requests)
{
    if (m_socket && !(owner == m_owner))
        failAll(Outcome::Stopped);
    m_owner = owner;
    m_plan = requests;
    // What was asked and still stands in the plan, in its order, is kept;
    // from the first difference on, everything asked is taken back.
    qsizetype kept = 0;
    bool differs = false;
    for (Asked &asked : m_asked) {
        if (asked.cancelled)
            continue;
        if (!differs && kept < m_plan.size() && asked.request == m_plan.at(kept)) {
            ++kept;
            continue;
        }
        differs = true;
        cancel(asked);
    }
    for (qsizetype i = kept; i < m_plan.size(); ++i) {
        Asked asked;
        asked.id = m_nextId++;
        asked.request = m_plan.at(i);
        m_asked.append(std::move(asked));
    }
    if (m_plan.isEmpty() && m_asked.isEmpty())
        return;
    if (!m_socket)
        return connectTo(owner);
    sendReady();
    takeFrames();
}

void ChannelFetch::cancel(Asked &asked)
{
    asked.cancelled = true;
    if (asked.sent && m_ready)
        m_socket->write(ChannelFrame::encode(ChannelFrame::Type::FileCancel,
                                             ChannelFileCancel{asked.id}.encode()));
    if (m_writing && m_writing->id == asked.id)
        m_writing->discard = true;
}

void ChannelFetch::stop()
{
    if (m_writing && !m_writing->discard)
        endWriting(Outcome::Stopped);
    m_plan.clear();
    dropConnection();
}

void ChannelFetch::connectTo(const Owner &owner)
{
    m_socket = new QSslSocket(this);
    m_socket->setSslConfiguration(channelTlsConfiguration(m_identity));
    m_socket->setReadBufferSize(ReadBufferBytes);
    m_ready = false;
    QSslSocket *socket = m_socket;
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        // Only the identity pinned for this computer is talked to.
        if (peerFingerprint(*socket) != m_owner.identity) {
            qCDebug(lcDownloads) << "channel: another identity at" << m_owner.address;
            return failAll(Outcome::IdentityRefused);
        }
        m_ready = true;
        socket->write(ChannelFrame::hello(m_ownName));
        m_patience.start(IdleMs);
        sendReady();
    });
    connect(socket, &QSslSocket::readyRead, this, [this] {
        m_patience.start(IdleMs);
        takeFrames();
    });
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] {
        if (socket != m_socket)
            return;
        qCDebug(lcDownloads) << "channel to" << m_owner.address << ":" << socket->errorString();
        takeFrames(); // what came before the end still counts
        if (socket == m_socket)
            failAll(m_ready ? Outcome::ConnectionLost : Outcome::Unreachable);
    });
    m_patience.start(ConnectMs);
    if (!owner.localAddress.isNull())
        socket->bind(owner.localAddress);
    socket->connectToHostEncrypted(owner.address, owner.port);
}

void ChannelFetch::dropConnection()
{
    m_patience.stop();
    m_progress.stop();
    m_writing.reset();
    m_asked.clear();
    m_ready = false;
    ++m_generation; // a proof under way belongs to nothing now
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void ChannelFetch::failAll(Outcome outcome)
{
    // The file being written ends; the first of the plan, if it was not
    // begun, ends too: the caller decides what follows.
    std::optional<quint64> unbegun;
    if (m_writing && !m_writing->discard)
        endWriting(outcome);
    else if (!m_plan.isEmpty())
        unbegun = m_plan.first().entry;
    m_plan.clear();
    dropConnection();
    if (unbegun)
        Q_EMIT ended(*unbegun, outcome, -1, std::nullopt);
}

void ChannelFetch::sendReady()
{
    if (!m_ready)
        return;
    for (qsizetype i = 0; i < m_asked.size(); ++i) {
        Asked &asked = m_asked[i];
        if (asked.sent)
            continue;
        if (asked.cancelled) {
            m_asked.remove(i--); // never sent: no answer to wait for
            continue;
        }
        if (asked.request.resumeOffset > 0 && !asked.part) {
            // The part is proved by its hash; later requests wait their turn.
            if (!asked.proving)
                proveLater(asked);
            return;
        }
        asked.offset = asked.part && !asked.unreadable ? asked.request.resumeOffset : 0;
        ChannelFileRequest request{asked.id, asked.request.path, asked.request.password,
                                   asked.offset, asked.part ? asked.part->digest() : QByteArray()};
        m_socket->write(ChannelFrame::encode(ChannelFrame::Type::FileRequest, request.encode()));
        asked.sent = true;
    }
}

void ChannelFetch::proveLater(Asked &asked)
{
    asked.proving = true;
    m_worker.start([this, id = asked.id, generation = m_generation,
                    path = asked.request.localTarget, length = asked.request.resumeOffset] {
        std::shared_ptr<Sha256> part = hashOfPart(path, length);
        QMetaObject::invokeMethod(
            this,
            [this, id, generation, part] {
                if (generation != m_generation)
                    return;
                for (Asked &asked : m_asked) {
                    if (asked.id != id)
                        continue;
                    asked.proving = false;
                    // A part that cannot be read is fetched anew.
                    asked.part = part ? part : std::make_shared<Sha256>();
                    asked.unreadable = !part;
                }
                sendReady();
            },
            Qt::QueuedConnection);
    });
}

void ChannelFetch::takeFrames()
{
    while (m_socket && m_ready && m_unsynced.size() < MaxUnsynced) {
        char head[FrameHead];
        if (m_socket->bytesAvailable() < FrameHead || m_socket->peek(head, FrameHead) != FrameHead)
            return;
        const std::optional<ChannelFrame::Head> frameHead = ChannelFrame::readHead(head);
        if (!frameHead)
            return failAll(Outcome::ConnectionLost);
        const qint64 payload = frameHead->payload;
        if (m_socket->bytesAvailable() < FrameHead + payload)
            return;
        switch (frameHead->type) {
        case ChannelFrame::Type::Hello:
            m_socket->skip(FrameHead + payload);
            break;
        case ChannelFrame::Type::FileHeader: {
            const QByteArray frame = m_socket->peek(FrameHead + payload);
            const std::optional<ChannelFileHeader> header =
                ChannelFileHeader::read(frame.mid(FrameHead));
            if (!header || m_writing || m_asked.isEmpty() || m_asked.first().id != header->id)
                return failAll(Outcome::ConnectionLost);
            // An answer for a file the caller has not come to yet waits in
            // the connection (which then stops reading: TCP holds the owner).
            const Asked &asked = m_asked.first();
            if (!asked.cancelled &&
                (m_plan.isEmpty() || m_plan.first().entry != asked.request.entry))
                return;
            m_socket->skip(FrameHead + payload);
            if (!takeHeader(*header))
                return;
            break;
        }
        case ChannelFrame::Type::FileData:
            m_socket->skip(FrameHead);
            if (!takeData(payload))
                return;
            break;
        case ChannelFrame::Type::FileEnd: {
            const QByteArray frame = m_socket->read(FrameHead + payload);
            if (!takeEnd(frame.mid(FrameHead)))
                return;
            break;
        }
        default: // what only a requester sends, or a list
            return failAll(Outcome::ConnectionLost);
        }
    }
}

bool ChannelFetch::takeHeader(const ChannelFileHeader &header)
{
    Asked &asked = m_asked.first();
    const bool granted = header.result == ChannelFileHeader::Result::Granted;
    if (asked.cancelled || !granted) {
        const Asked answered = m_asked.takeFirst();
        if (granted) {
            m_writing.emplace();
            m_writing->id = answered.id;
            m_writing->entry = answered.request.entry;
            m_writing->size = header.size;
            m_writing->discard = true;
            return true;
        }
        if (!answered.cancelled) {
            m_plan.clear();
            Q_EMIT ended(answered.request.entry,
                         header.result == ChannelFileHeader::Result::Busy ? Outcome::Busy
                                                                          : Outcome::NoSuchFile,
                         -1, std::nullopt);
        }
        return true;
    }
    if (header.from != 0 && header.from != asked.offset) {
        failAll(Outcome::ConnectionLost);
        return false;
    }
    m_writing.emplace();
    Writing &writing = *m_writing;
    writing.id = asked.id;
    writing.entry = asked.request.entry;
    writing.size = header.size;
    writing.modifiedMs = header.modifiedMs;
    // A local file longer than the owner's is never written over by a
    // resume: the entry fails, and the bytes that come are dropped.
    if (asked.offset > header.size) {
        cancel(asked);
        writing.discard = true;
        m_plan.clear();
        Q_EMIT ended(writing.entry, Outcome::LocalFileLonger, -1, std::nullopt);
        return true;
    }
    const bool resume = header.from > 0;
    const int fd = openDownloadTarget(asked.request.localTarget,
                                      resume ? TargetOpening::Resume : TargetOpening::Fresh);
    writing.file.reset(fd);
    struct stat status
    {};
    // A resume continues exactly where the proved part ends; what lay
    // beyond it goes.
    if (fd < 0 || ::fstat(fd, &status) != 0 || (resume && status.st_size < header.from) ||
        ::ftruncate(fd, off_t(header.from)) != 0 || ::lseek(fd, off_t(header.from), SEEK_SET) < 0) {
        qCDebug(lcDownloads) << "channel: cannot open" << asked.request.localTarget;
        writing.received = header.from;
        endWriting(Outcome::CannotCreateFile);
        dropConnection();
        return false;
    }
    if (const std::optional<FileIdentity> identity = identityOfDescriptor(fd))
        Q_EMIT opened(writing.entry, *identity);
    writing.received = writing.writebackFrom = header.from;
    if (resume && asked.part)
        writing.hash = std::move(*asked.part);
    Q_EMIT started(writing.entry, writing.size, header.from);
    m_progress.start();
    return true;
}

bool ChannelFetch::takeData(qint64 size)
{
    if (!m_writing) {
        failAll(Outcome::ConnectionLost);
        return false;
    }
    Writing &writing = *m_writing;
    if (m_block.size() < size)
        m_block.resize(qsizetype(size));
    if (m_socket->read(m_block.data(), size) != size) {
        failAll(Outcome::ConnectionLost);
        return false;
    }
    if (writing.discard)
        return true;
    // Never more than the owner announced.
    if (writing.received + size > writing.size) {
        endWriting(Outcome::Broken);
        dropConnection();
        return false;
    }
    writing.hash.add(m_block.constData(), qsizetype(size));
    if (!writeAll(writing.file.get(), m_block.constData(), size)) {
        endWriting(Outcome::CannotWriteFile);
        dropConnection();
        return false;
    }
    writing.received += size;
    // The system writes back what came a step at a time, so that the sync
    // at the end need not wait for a whole file's worth.
    if (writing.received - writing.writebackFrom >= WritebackStepBytes) {
        ::sync_file_range(writing.file.get(), writing.writebackFrom,
                          writing.received - writing.writebackFrom, SYNC_FILE_RANGE_WRITE);
        writing.writebackFrom = writing.received;
    }
    return true;
}

bool ChannelFetch::takeEnd(const QByteArray &digest)
{
    if (!m_writing || m_asked.isEmpty() || m_asked.first().id != m_writing->id) {
        failAll(Outcome::ConnectionLost);
        return false;
    }
    if (m_writing->discard) {
        m_writing.reset();
        m_asked.removeFirst();
        return true;
    }
    Writing &writing = *m_writing;
    if (writing.received != writing.size || digest.isEmpty()) {
        endWriting(Outcome::Broken);
        return true;
    }
    if (digest != writing.hash.digest()) {
        qCDebug(lcDownloads) << "channel: SHA-256 differs for entry" << writing.entry;
        endWriting(Outcome::NotVerified);
        return true;
    }
    // The file keeps the owner's modification time.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(writing.modifiedMs / 1000),
                                long((writing.modifiedMs % 1000 + 1000) % 1000) * 1000000}};
    ::futimens(writing.file.get(), times);
    const quint64 entry = writing.entry;
    const qint64 size = writing.size;
    UniqueFd file = std::move(writing.file);
    m_writing.reset();
    popAnswered();
    Q_EMIT verified(entry, size);
    settle(entry, std::move(file), size);
    return true;
}

void ChannelFetch::popAnswered()
{
    m_progress.stop();
    if (!m_asked.isEmpty())
        m_asked.removeFirst();
    m_plan.clear();
}

void ChannelFetch::endWriting(Outcome outcome)
{
    Writing writing = std::move(*m_writing);
    m_writing.reset();
    popAnswered();
    std::optional<CompletedFile> file;
    if (writing.file.isValid()) {
        // What came is on the disk for a resume.
        if (::fdatasync(writing.file.get()) != 0 && outcome == Outcome::Broken)
            outcome = Outcome::CannotWriteFile;
        file = completedFileOf(writing.file.get());
    }
    Q_EMIT ended(writing.entry, outcome, writing.received, file);
}

void ChannelFetch::settle(quint64 entry, UniqueFd file, qint64 size)
{
    Q_UNUSED(size);
    m_unsynced.append({entry, std::make_shared<UniqueFd>(std::move(file))});
    syncNext();
}

void ChannelFetch::syncNext()
{
    if (m_syncing || m_unsynced.isEmpty())
        return;
    m_syncing = true;
    auto batch = std::make_shared<QList<std::pair<quint64, std::shared_ptr<UniqueFd>>>>(
        std::exchange(m_unsynced, {}));
    m_worker.start([this, batch] {
        // Many small files reach the disk in one sync of each file system
        // they are on; a few, each by its own.
        bool ok = true;
        if (batch->size() >= 8) {
            QList<dev_t> synced;
            for (const auto &[entry, file] : *batch) {
                struct stat status
                {};
                if (::fstat(file->get(), &status) != 0) {
                    ok = false;
                    break;
                }
                if (synced.contains(status.st_dev))
                    continue;
                synced.append(status.st_dev);
                if (::syncfs(file->get()) != 0) {
                    ok = false;
                    break;
                }
            }
        }
        if (batch->size() < 8 || !ok) {
            ok = true;
            for (const auto &[entry, file] : *batch)
                ok = ::fdatasync(file->get()) == 0 && ok;
        }
        QMetaObject::invokeMethod(
            this,
            [this, batch, ok] {
                m_syncing = false;
                for (const auto &[entry, file] : *batch) {
                    const std::optional<CompletedFile> ended = completedFileOf(file->get());
                    Q_EMIT this->ended(entry, ok ? Outcome::Complete : Outcome::CannotWriteFile,
                                       ended ? ended->size : 0, ended);
                }
                syncNext();
                takeFrames(); // reading may have waited for the disk
            },
            Qt::QueuedConnection);
    });
}

} // namespace corvina
