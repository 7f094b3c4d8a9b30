#include "downloads/fileservice.h"

#include "registry/sharepassword.h"

#include "common/asciitext.h"
#include "common/logging.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"
#include "platform/wirepath.h"
#include "registry/shareregistry.h"

#include "bytecount.h"
#include "programidentity.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

namespace corvina {

int transferPort(const QString &requesterIp, int windowCount)
{
    QString tail = requesterIp.right(3);
    const qsizetype dot = tail.lastIndexOf(u'.');
    if (dot >= 0)
        tail = tail.mid(dot + 1);
    bool ok = false;
    const int octet = tail.toInt(&ok, 10);
    return 9265 + (ok ? octet : 0) + windowCount;
}

QStringList fileServerArguments(const QString &requesterIp, int port, const QString &requesterName,
                                const QString &nativePath, qint64 size, qint64 offset)
{
    return {requesterIp,
            QString::number(port),
            requesterName,
            nativePath,
            QString::number(size),
            QString::number(offset),
            QString::fromLatin1(LaunchToken)};
}

struct FileService::PendingStart
{
    FileServerProcess::Start start;
    QElapsedTimer since;
};

FileService::FileService(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    m_clock.start();
    if (!m_setup.now)
        m_setup.now = [this] { return m_clock.elapsed(); };
    m_reviewTimer.setSingleShot(true);
    connect(&m_reviewTimer, &QTimer::timeout, this, &FileService::reviewAll);
}

FileService::~FileService() = default;

int FileService::runningFileServers() const
{
    return int(m_servers.size());
}

int FileService::runningFileServersFor(const QString &requesterIp) const
{
    return int(std::count_if(m_servers.begin(), m_servers.end(), [&](const FileServerProcess *s) {
        return s->requesterIp() == requesterIp;
    }));
}

int FileService::othersRunning(const QString &requesterIp) const
{
    return runningFileServers() - runningFileServersFor(requesterIp);
}

qint64 FileService::vainWaitMs(const FileServerProcess &server) const
{
    if (server.phase() == FileServerProcess::Phase::Connected)
        return 0;
    // A requester whose servers never see it connect stays stale across the
    // servers that replace one another in its name, for a while.
    const auto since = m_vainSince.constFind(server.requesterIp());
    const qint64 ago = since == m_vainSince.cend() ? 0 : m_clock.elapsed() - *since;
    const qint64 earlier = ago < VainMemoryMs ? ago : 0;
    return std::max(server.msInPhase(), earlier);
}

void FileService::forgetVainStartsOf(const QString &requesterIp)
{
    if (!m_pending.contains(requesterIp) && runningFileServersFor(requesterIp) == 0)
        m_vainSince.remove(requesterIp);
}

void FileService::noteVainStart(const QString &requesterIp)
{
    const qint64 now = m_clock.elapsed();
    if (m_vainSince.contains(requesterIp))
        return;
    if (m_vainSince.size() >= MaxVainRequesters)
        m_vainSince.removeIf([now](const auto &v) { return now - v.value() > VainMemoryMs; });
    if (m_vainSince.size() < MaxVainRequesters)
        m_vainSince.insert(requesterIp, now);
}

FileServerProcess *FileService::staleServerOfOthers(const QString &requesterIp) const
{
    FileServerProcess *stalest = nullptr;
    qint64 longest = 0;
    for (FileServerProcess *server : m_servers) {
        const qint64 vain = vainWaitMs(*server);
        if (server->requesterIp() == requesterIp || vain < StaleWaitMs)
            continue;
        if (!stalest || vain > longest) {
            stalest = server;
            longest = vain;
        }
    }
    return stalest;
}

bool FileService::passwordAllowed(const QString &sender,
                                  const QList<const ShareEntrySnapshot *> &entries,
                                  const QString &password)
{
    const auto accepts = [&entries](const QString &typed) {
        return std::any_of(entries.begin(), entries.end(), [&typed](const ShareEntrySnapshot *e) {
            const QString stored = trimBlanks(e->password);
            return stored.isEmpty() || stored == trimBlanks(typed);
        });
    };
    if (accepts(QString()))
        return true; // not protected
    const qint64 now = m_setup.now();
    auto it = m_guesses.find(sender);
    if (it != m_guesses.end() && it->lockedUntilMs >= 0) {
        if (now < it->lockedUntilMs)
            return false; // even the right one: guessing must not pay
        m_guesses.erase(it);
        it = m_guesses.end();
    }
    if (accepts(password))
        return true;
    if (it == m_guesses.end()) {
        // What strangers can make this computer remember is bounded.
        if (m_guesses.size() >= 4096)
            m_guesses.removeIf([now](const auto &g) { return g.value().lockedUntilMs < now; });
        if (m_guesses.size() >= 4096)
            return false;
        it = m_guesses.insert(sender, {});
    }
    if (++it->wrong >= WrongPasswordLimit)
        it->lockedUntilMs = now + PasswordLockMs;
    return false;
}

bool FileService::isWithheld(const FileIdentity &identity) const
{
    for (const QString &withheld : m_setup.withheldFiles) {
        struct stat status
        {};
        if (::stat(QFile::encodeName(withheld).constData(), &status) == 0 &&
            FileIdentity{quint64(status.st_dev), quint64(status.st_ino)} == identity)
            return true;
    }
    return false;
}

FileService::Verdict FileService::check(const QString &sender, const QString &wirePath,
                                        const QString &password, Checked *checked)
{
    const std::optional<QString> native = wirepath::toNative(wirePath);
    if (!native)
        return Verdict::NoFile;
    // One walk: what is checked here is what the file server sends.
    std::optional<ShareRegistry::SharedFile> shared = m_setup.registry->openShared(*native);
    if (!shared || isWithheld(shared->file.identity))
        return Verdict::NoFile;
    // A protected file is served only against its password, which comes
    // scrambled as the request's last field.
    if (!passwordAllowed(sender, shared->entries, password))
        return Verdict::NoFile;
    if (m_setup.fileServerPath.isEmpty() || !QFileInfo(m_setup.fileServerPath).isFile())
        return Verdict::NoServer;
    // The requester's own file server does not count: it makes way for its
    // next one, or serves it now. A stale one of another gives way.
    int others = othersRunning(sender);
    if (2 * others > MaxFileServerWindows && staleServerOfOthers(sender))
        --others;
    m_windowCount = 2 * others;
    if (m_windowCount > MaxFileServerWindows)
        return Verdict::Busy;
    checked->nativePath = *native;
    checked->size = shared->file.size;
    checked->identity = shared->file.identity;
    checked->file = std::make_shared<UniqueFd>(std::move(shared->file.fd));
    return Verdict::Granted;
}

std::optional<FileService::OpenedFile> FileService::openForChannel(const QString &requesterKey,
                                                                   const QString &wirePath,
                                                                   const QString &typedPassword)
{
    const std::optional<QString> native = wirepath::toNative(wirePath);
    if (!native)
        return std::nullopt;
    std::optional<ShareRegistry::SharedFile> shared = m_setup.registry->openShared(*native);
    if (!shared || isWithheld(shared->file.identity) ||
        !passwordAllowed(requesterKey, shared->entries, scramblePassword(typedPassword)))
        return std::nullopt;
    struct stat status
    {};
    if (::fstat(shared->file.fd.get(), &status) != 0)
        return std::nullopt;
    OpenedFile opened;
    opened.file = std::move(shared->file.fd);
    opened.size = shared->file.size;
    opened.modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return opened;
}

void FileService::registerHandlers(PeerDispatcher &dispatcher,
                                   std::function<bool(const QString &sender)> answersTo)
{
    dispatcher.setHandler(DispatchBranch::FileRequest, [this, answersTo](const PeerDatagram &d) {
        if (answersTo(d.sender))
            fileRequest(d);
    });
    dispatcher.setHandler(DispatchBranch::ResumeRequest, [this, answersTo](const PeerDatagram &d) {
        if (answersTo(d.sender))
            resumeRequest(d);
    });
}

void FileService::fileRequest(const PeerDatagram &datagram)
{
    const FileRequestMessage request = FileRequestMessage::parse(datagram.text);
    const QString &path = request.remotePath;
    Checked checked;
    switch (check(datagram.sender, path, request.password, &checked)) {
    case Verdict::NoFile:
        return reply(QLatin1StringView(Code::RefuseNoFile), datagram.sender);
    case Verdict::NoServer:
        return reply(QLatin1StringView(Code::RefuseNoServer), datagram.sender);
    case Verdict::Busy:
        return reply(QLatin1StringView(Code::RefuseBusy), datagram.sender);
    case Verdict::Granted:
        return m_setup.endpoint->send(GrantedMessage{path, QString::number(checked.size)},
                                      datagram.sender);
    }
}

void FileService::resumeRequest(const PeerDatagram &datagram)
{
    const ResumeRequestMessage request = ResumeRequestMessage::parse(datagram.text);
    const std::optional<qint64> offset = parseByteCount(request.offset);
    if (!offset || *offset < 0) {
        qCDebug(lcDownloads) << "resume request with a bad offset from" << datagram.sender;
        return;
    }
    // This request carries no state from an earlier one: it is checked
    // again in full, so an unanswerable one gets no reply and a stream of
    // them never starts more than three file servers.
    Checked checked;
    if (check(datagram.sender, request.remotePath, request.password, &checked) != Verdict::Granted)
        return;
    // The requests a requester waits with, oldest first, one per file: one
    // forged in its name never pushes its own out (it only waits its turn).
    // What strangers can make wait (each holds its file open) is bounded.
    if (m_pending.size() >= MaxPendingStarts && !m_pending.contains(datagram.sender))
        return;
    QList<PendingStart> &waiting = m_pending[datagram.sender];
    waiting.removeIf([&](const PendingStart &p) { return p.start.wirePath == request.remotePath; });
    if (waiting.size() >= MaxPendingPerRequester)
        return;
    PendingStart pending;
    pending.start = {datagram.sender,
                     request.requesterName,
                     request.remotePath,
                     checked.nativePath,
                     checked.identity,
                     checked.size,
                     *offset,
                     0,
                     checked.file};
    pending.since.start();
    waiting.append(std::move(pending));
    review(datagram.sender);
}

void FileService::review(const QString &requesterIp)
{
    const auto it = m_pending.find(requesterIp);
    if (it == m_pending.end())
        return;
    QList<PendingStart> &waiting = *it;
    waiting.removeIf([&](const PendingStart &p) {
        if (p.since.elapsed() < PlaceWaitMs)
            return false;
        qCDebug(lcDownloads) << "no place for the file server of" << requesterIp;
        return true;
    });
    if (waiting.isEmpty()) {
        m_pending.erase(it);
        forgetVainStartsOf(requesterIp);
        return;
    }
    bool waits = false;
    qint64 nextLook = PlaceWaitMs - waiting.first().since.elapsed();
    for (FileServerProcess *server : m_servers) {
        if (server->requesterIp() != requesterIp)
            continue;
        waits = true;
        // Whoever connected is served to the end: a forged request never
        // ends a transfer. One still starting says soon whether it listens.
        if (server->phase() != FileServerProcess::Phase::Listening)
            continue;
        // One that listens for its requester, who connects at once, gives
        // way only once it has itself waited in vain; then its port and its
        // place are the new one's. (Its requester's earlier servers count
        // only for others who want a place: a server that just began to
        // listen is its requester's to connect to.)
        const qint64 vain = server->msInPhase();
        if (vain >= StaleWaitMs)
            server->end();
        else
            nextLook = std::min(nextLook, StaleWaitMs - vain);
    }
    if (!waits && 2 * othersRunning(requesterIp) > MaxFileServerWindows) {
        waits = true;
        if (FileServerProcess *stale = staleServerOfOthers(requesterIp)) {
            stale->end();
        } else {
            m_pending.erase(it);
            forgetVainStartsOf(requesterIp);
            return; // busy for real: the request was granted when it was not
        }
    }
    if (waits) {
        scheduleReview(nextLook);
        return;
    }
    PendingStart next = waiting.takeFirst();
    if (waiting.isEmpty())
        m_pending.erase(it);
    launch(std::move(next));
}

void FileService::reviewAll()
{
    const QStringList requesters = m_pending.keys();
    for (const QString &requester : requesters)
        review(requester);
}

void FileService::scheduleReview(qint64 inMs)
{
    inMs = std::max<qint64>(inMs, 1);
    if (!m_reviewTimer.isActive() || m_reviewTimer.remainingTime() > inMs)
        m_reviewTimer.start(int(inMs));
}

void FileService::launch(PendingStart pending)
{
    pending.start.windowCount = 2 * othersRunning(pending.start.requesterIp);
    auto *server = new FileServerProcess(std::move(pending.start), m_setup.fileServerPath,
                                         m_setup.fileServerEnvironment, this);
    m_servers.append(server);
    noteVainStart(server->requesterIp());
    connect(server, &FileServerProcess::connected, this,
            [this, server] { m_vainSince.remove(server->requesterIp()); });
    connect(server, &FileServerProcess::listening, this, [this, server] {
        const FileServerProcess::Start &start = server->start();
        qCDebug(lcDownloads) << "file server for" << start.requesterIp << "listening after"
                             << server->msSinceStart() << "ms";
        m_setup.endpoint->send(ServerStartedMessage{QString::number(server->port()), start.wirePath,
                                                    QString::number(start.size)},
                               start.requesterIp);
        // A request that waits behind it waits for it to go stale now; it
        // is looked at from a fresh turn of the event loop, never while this
        // server is being told about.
        if (m_pending.contains(start.requesterIp))
            scheduleReview(1);
    });
    connect(server, &FileServerProcess::ended, this, [this, server] {
        m_servers.removeOne(server);
        forgetVainStartsOf(server->requesterIp());
        server->deleteLater();
        // Its place, and perhaps its port, are free.
        reviewAll();
    });
    server->begin();
}

void FileService::reply(const QString &code, const QString &to, const QString &data) const
{
    m_setup.endpoint->sendMessageTo(code, to, data);
}

} // namespace corvina
