#include "downloads/fileservice.h"

#include "common/asciitext.h"
#include "common/logging.h"
#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/textfields.h"
#include "platform/fileservers.h"
#include "platform/wirepath.h"
#include "registry/shareregistrymodel.h"

#include "bytecount.h"
#include "programidentity.h"

#include <QFileInfo>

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

FileService::FileService(Setup setup)
    : m_setup(std::move(setup)), m_startsUnderWay(std::make_shared<std::atomic<int>>(0))
{
    m_clock.start();
    if (!m_setup.countFileServers) {
        const QString path = m_setup.fileServerPath;
        m_setup.countFileServers = [path] { return countRunningPrograms(path); };
    }
}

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
    const qint64 now = m_clock.elapsed();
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
    m_windowCount = 2 * (m_setup.countFileServers() + m_startsUnderWay->load());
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

void FileService::fileRequest(const PeerDatagram &datagram)
{
    const QString path = textField(datagram.text, u';', 4);
    const QString password = textField(datagram.text, u';', 5);
    QString native;
    qint64 size = 0;
    switch (check(datagram.sender, path, password, &native, &size)) {
    case Verdict::NoFile:
        return reply(QLatin1StringView(Code::RefuseNoFile), datagram.sender);
    case Verdict::NoServer:
        return reply(QLatin1StringView(Code::RefuseNoServer), datagram.sender);
    case Verdict::Busy:
        return reply(QLatin1StringView(Code::RefuseBusy), datagram.sender);
    case Verdict::Granted:
        return reply(QLatin1StringView(Code::Granted), datagram.sender,
                     path + u';' + QString::number(size));
    }
}

void FileService::resumeRequest(const PeerDatagram &datagram)
{
    const QString name = textField(datagram.text, u';', 2);
    const QString path = textField(datagram.text, u';', 3);
    const std::optional<qint64> offset = parseByteCount(textField(datagram.text, u';', 4));
    const QString password = textField(datagram.text, u';', 5);
    if (!offset || *offset < 0) {
        qCDebug(lcDownloads) << "resume request with a bad offset from" << datagram.sender;
        return;
    }
    // This request carries no state from an earlier one: it is checked
    // again in full, so a stream of them never starts more than three file
    // servers, and an unanswerable one gets no reply.
    QString native;
    qint64 size = 0;
    FileIdentity identity;
    if (check(datagram.sender, path, password, &native, &size, &identity) != Verdict::Granted)
        return;
    ++*m_startsUnderWay;
    FileServerStartJob::Start start{datagram.sender, name,    path,         native,
                                    identity,        *offset, m_windowCount};
    m_setup.pool->start(new FileServerStartJob(std::move(start), m_setup.fileServerPath,
                                               *m_setup.endpoint, m_startsUnderWay));
}

void FileService::reply(const QString &code, const QString &to, const QString &data) const
{
    m_setup.endpoint->sendMessageTo(code, to, data);
}

FileServerStartJob::FileServerStartJob(Start start, QString fileServerPath,
                                       const PeerEndpoint &endpoint,
                                       std::shared_ptr<std::atomic<int>> startsUnderWay)
    : m_start(std::move(start)), m_fileServerPath(std::move(fileServerPath)), m_endpoint(endpoint),
      m_startsUnderWay(std::move(startsUnderWay))
{}

FileServerStartJob::~FileServerStartJob()
{
    finishStart(); // a job dropped before it ran
}

void FileServerStartJob::finishStart()
{
    if (m_underWay) {
        m_underWay = false;
        --*m_startsUnderWay;
    }
}

void FileServerStartJob::run()
{
    const int port = transferPort(m_start.requesterIp, m_start.windowCount);
    const qint64 size = QFileInfo(m_start.nativePath).size();
    // The outcome of the start is not awaited: a file server that does not
    // come up shows as a failed connection on the requester's side.
    const bool started =
        startProgram(m_fileServerPath,
                     fileServerArguments(m_start.requesterIp, port, m_start.requesterName,
                                         m_start.nativePath, size, m_start.offset),
                     {QLatin1StringView(ApprovedFileVariable) + u'=' + m_start.approved.toText()});
    // From here the process counts by itself.
    finishStart();
    // The requester connects 100 ms after it hears the port, so the file
    // server should listen by then.
    if (started)
        waitUntilListening(quint16(port), FileServerStartWaitMs);
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ServerStarted), m_start.requesterIp,
                             QString::number(port) + u';' + m_start.wirePath + u';' +
                                 QString::number(size) + u';');
}

} // namespace corvina
