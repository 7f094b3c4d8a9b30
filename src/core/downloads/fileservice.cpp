#include "downloads/fileservice.h"

#include "common/asciitext.h"
#include "common/logging.h"
#include "downloads/fileserverstart.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"
#include "platform/fileservers.h"
#include "platform/wirepath.h"
#include "registry/shareregistrymodel.h"

#include "bytecount.h"
#include "programidentity.h"

#include <QFileInfo>
#include <QTimer>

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

FileService::FileService(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    m_clock.start();
    if (!m_setup.now)
        m_setup.now = [this] { return m_clock.elapsed(); };
    if (!m_setup.countFileServers) {
        const QString path = m_setup.fileServerPath;
        m_setup.countFileServers = [path](const QString &requesterIp) {
            return countRunningFileServers(path, requesterIp);
        };
    }
    if (!m_setup.endFileServersFor) {
        const QString path = m_setup.fileServerPath;
        m_setup.endFileServersFor = [path](const QString &requesterIp) {
            endRunningFileServersFor(path, requesterIp);
        };
    }
}

FileService::~FileService() = default;

bool FileService::passwordAccepted(const QString &nativePath, const QString &password) const
{
    const QList<const ShareEntry *> entries = m_setup.registry->entriesOffering(nativePath);
    for (const ShareEntry *entry : entries) {
        const QString stored = trimBlanks(entry->password);
        if (stored.isEmpty() || stored == trimBlanks(password))
            return true;
    }
    return false;
}

bool FileService::isProtected(const QString &nativePath) const
{
    return !passwordAccepted(nativePath, QString());
}

bool FileService::passwordAllowed(const QString &sender, const QString &nativePath,
                                  const QString &password)
{
    if (!isProtected(nativePath))
        return true;
    const qint64 now = m_setup.now();
    auto it = m_guesses.find(sender);
    if (it != m_guesses.end() && it->lockedUntilMs >= 0) {
        if (now < it->lockedUntilMs)
            return false; // even the right one: guessing must not pay
        m_guesses.erase(it);
        it = m_guesses.end();
    }
    if (passwordAccepted(nativePath, password))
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

bool FileService::isWithheld(const QFileInfo &file) const
{
    const QString canonical = file.canonicalFilePath();
    for (const QString &withheld : m_setup.withheldFiles) {
        if (!canonical.isEmpty() && canonical == QFileInfo(withheld).canonicalFilePath())
            return true;
    }
    return false;
}

FileService::Verdict FileService::check(const QString &sender, const QString &wirePath,
                                        const QString &password, QString *nativePath, qint64 *size,
                                        FileIdentity *identity)
{
    const std::optional<QString> native = wirepath::toNative(wirePath);
    if (!native || !m_setup.registry->isSharedPath(*native))
        return Verdict::NoFile;
    const QFileInfo file(*native);
    if (!file.isFile() || !file.isReadable() || isWithheld(file))
        return Verdict::NoFile;
    // A protected file is served only against its password, which comes
    // scrambled as the request's last field.
    if (!passwordAllowed(sender, *native, password))
        return Verdict::NoFile;
    if (m_setup.fileServerPath.isEmpty() || !QFileInfo(m_setup.fileServerPath).isFile())
        return Verdict::NoServer;
    // The requester's own file server, if one runs, makes way for the new
    // one: one file server a requester, and a queue that asks file after
    // file never finds its own last one in the way.
    const FileServerCount running = m_setup.countFileServers(sender);
    const int own = running.forRequester + m_startsFor.value(sender);
    m_windowCount = 2 * (running.all + m_startsUnderWay - own);
    if (m_windowCount > MaxFileServerWindows)
        return Verdict::Busy;
    // The file server gets the file itself: no link on its way, and the
    // identity of what was checked here.
    const QString resolved = file.canonicalFilePath();
    const std::optional<FileIdentity> checked = identityOfEntry(resolved);
    if (resolved.isEmpty() || !checked)
        return Verdict::NoFile;
    *nativePath = resolved;
    *size = file.size();
    if (identity)
        *identity = *checked;
    return Verdict::Granted;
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
    QString native;
    qint64 size = 0;
    switch (check(datagram.sender, path, request.password, &native, &size)) {
    case Verdict::NoFile:
        return reply(QLatin1StringView(Code::RefuseNoFile), datagram.sender);
    case Verdict::NoServer:
        return reply(QLatin1StringView(Code::RefuseNoServer), datagram.sender);
    case Verdict::Busy:
        return reply(QLatin1StringView(Code::RefuseBusy), datagram.sender);
    case Verdict::Granted:
        return m_setup.endpoint->send(GrantedMessage{path, QString::number(size)}, datagram.sender);
    }
}

void FileService::resumeRequest(const PeerDatagram &datagram)
{
    const ResumeRequestMessage request = ResumeRequestMessage::parse(datagram.text);
    const QString &name = request.requesterName;
    const QString &path = request.remotePath;
    const std::optional<qint64> offset = parseByteCount(request.offset);
    const QString &password = request.password;
    if (!offset || *offset < 0) {
        qCDebug(lcDownloads) << "resume request with a bad offset from" << datagram.sender;
        return;
    }
    // This request carries no state from an earlier one: it is checked
    // again in full, so a stream of them never starts more than three file
    // servers, and an unanswerable one gets no reply.
    // One start a requester at a time: a stream of resume requests starts
    // nothing more while one is under way.
    if (m_startsFor.value(datagram.sender) > 0)
        return;
    QString native;
    qint64 size = 0;
    FileIdentity identity;
    if (check(datagram.sender, path, password, &native, &size, &identity) != Verdict::Granted)
        return;
    FileServerStart::Start start{datagram.sender, name, path,    native,
                                 identity,        size, *offset, m_windowCount};
    ++m_startsUnderWay;
    ++m_startsFor[datagram.sender];
    m_setup.endFileServersFor(datagram.sender);
    startWhenAlone(std::move(start), ReplaceWaitMs / ReplacePollMs);
}

void FileService::startWhenAlone(FileServerStart::Start start, int pollsLeft)
{
    // The requester's earlier file server was told to end: the new one
    // starts once it has (its port and its place are free), or after a
    // short wait in any case.
    if (pollsLeft > 0 && m_setup.countFileServers(start.requesterIp).forRequester > 0) {
        QTimer::singleShot(ReplacePollMs, this, [this, start = std::move(start), pollsLeft] {
            startWhenAlone(start, pollsLeft - 1);
        });
        return;
    }
    auto *launch = new FileServerStart(std::move(start), m_setup.fileServerPath,
                                       m_setup.fileServerEnvironment, *m_setup.endpoint, this);
    // From its end on, a started file server counts as a process.
    connect(launch, &FileServerStart::ended, this, [this, launch] {
        --m_startsUnderWay;
        const QString requester = launch->start().requesterIp;
        if (--m_startsFor[requester] <= 0)
            m_startsFor.remove(requester);
        launch->deleteLater();
    });
    launch->begin();
}

void FileService::reply(const QString &code, const QString &to, const QString &data) const
{
    m_setup.endpoint->sendMessageTo(code, to, data);
}

} // namespace corvina
