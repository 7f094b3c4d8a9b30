#include "app/corvinacore.h"
#include "app/coretexts.h"

#include "channel/channelanswerpush.h"
#include "channel/channelframes.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "diagnostics/pingrun.h"
#include "downloads/downloadplan.h"
#include "downloads/fileservice.h"
#include "messaging/cp949codec.h"
#include "messaging/wiremessages.h"
#include "peers/presenceannouncer.h"
#include "platform/apppaths.h"
#include "platform/diskshares.h"
#include "platform/localaddress.h"
#include "platform/networkidentity.h"
#include "platform/openfilelimit.h"
#include "platform/workgroup.h"
#include "registry/downloadfolderfile.h"

#include "registry/shareimport.h"
#include "search/searchquery.h"
#include <QFileInfo>

#include <QCoreApplication>

namespace corvina {

CorvinaCore::CorvinaCore(CoreOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    if (m_options.programDir.isEmpty())
        m_options.programDir = QCoreApplication::applicationDirPath();
    if (m_options.configHome.isEmpty())
        m_options.configHome = userConfigHome();
    if (m_options.stateHome.isEmpty())
        m_options.stateHome = stateHomeFor({}, QDir::homePath());
    if (m_options.userDownloads.isEmpty())
        m_options.userDownloads = userDownloadFolder();
    if (m_options.sambaConfig.isEmpty())
        m_options.sambaConfig = sambaConfigPath();

    connect(&m_endpoint, &PeerEndpoint::datagramReceived, &m_dispatcher, &PeerDispatcher::dispatch);
    connect(&m_endpoint, &PeerEndpoint::datagramReceived, &m_networkCheck,
            &NetworkCheck::datagramSeen);
    connect(&m_endpoint, &PeerEndpoint::receiveFailed, this,
            [this] { Q_EMIT statusMessage(CoreTexts::cannotReceive()); });
    connect(&m_further, &FurtherAddressBook::statusMessage, this, &CorvinaCore::statusMessage);
    connect(&m_further, &FurtherAddressBook::information, this, &CorvinaCore::information);
    connect(&m_registryStore, &ShareRegistryStore::saveFailed, this,
            &CorvinaCore::reportSaveFailure);
    // Any change of the registry may change a password or a folder.
    const auto forgetVerifiers = [this] { m_verifiers->clear(); };
    connect(&m_registry, &ShareRegistry::rowAdded, this, forgetVerifiers);
    connect(&m_registry, &ShareRegistry::rowsRemoved, this, forgetVerifiers);
    connect(&m_registry, &ShareRegistry::rowsReset, this, forgetVerifiers);
    connect(&m_registry, &ShareRegistry::rowChanged, this, forgetVerifiers);
    connect(&m_chat, &ChatSession::beep, this, &CorvinaCore::beep);
    connect(&m_downloadList, &DownloadListKeeper::writeFailed, this, [this](const QString &path) {
        // Told once until a write succeeds again, also to the headless log.
        const QString text = CoreTexts::downloadListUnsaved(path);
        Q_EMIT statusMessage(text);
        inform(text);
    });
    connect(&m_registryStore, &ShareRegistryStore::loadFailed, this, [this](const QString &path) {
        Q_EMIT statusMessage(CoreTexts::unreadableSettings(path));
    });
    registerBranches();
    resolvePaths();
}

CorvinaCore::~CorvinaCore()
{
    shutDown();
}

void CorvinaCore::resolvePaths()
{
    m_env.downloadDir = resolveDownloadDir(m_options.programDir, m_options.userDownloads);
    m_env.iniPath = resolveIniPath(m_options.programDir, m_options.configHome);
    m_env.fileServerPath = resolveFileServerPath(m_options.programDir);
}

CorvinaCore::StartupResult CorvinaCore::startUp()
{
    raiseOpenFileLimit();
    if (m_options.localIp.isEmpty()) {
        m_env.localIp = chooseLocalIp();
    } else {
        // An address given on the command line must be one of this
        // computer's: nothing could be sent from or received at another.
        const QHostAddress given(m_options.localIp);
        if (given.protocol() == QAbstractSocket::IPv4Protocol && isAddressOfThisComputer(given))
            m_env.localIp = given.toString().left(16);
    }
    if (m_env.localIp.isEmpty())
        return StartupResult::NoAddress;
    m_registryStore.load(m_env.iniPath);

    m_env.computerName =
        m_options.computerName.isEmpty() ? readComputerName() : m_options.computerName;
    if (m_env.computerName.isEmpty())
        m_env.computerName = m_env.localIp;
    m_env.workgroupName = readWorkgroup(m_options.sambaConfig);
    m_dispatcher.setLocalIp(m_env.localIp);
    FileService::Setup service;
    service.endpoint = &m_endpoint;
    service.registry = &m_registry;
    service.fileServerPath = m_env.fileServerPath;
    service.withheldFiles = {m_env.iniPath};
    if (m_options.headless)
        service.fileServerEnvironment.append(QStringLiteral("QT_QPA_PLATFORM=offscreen"));
    m_fileService = std::make_unique<FileService>(std::move(service));
    m_fileService->registerHandlers(m_dispatcher,
                                    [this](const QString &sender) { return answersTo(sender); });

    EndpointConfig config;
    config.localAddress = QHostAddress(m_env.localIp);
    config.receiveAddress = m_options.receiveAddress;
    config.port = m_options.port;
    if (!m_options.broadcastTargets.isEmpty())
        config.broadcastTargets = m_options.broadcastTargets;
    if (!m_endpoint.open(config))
        return StartupResult::SocketsFailed;
    m_further.load();
    loadIdentity();

    qCDebug(lcApp) << "started as" << m_env.computerName << m_env.localIp << "in"
                   << m_env.workgroupName << "settings" << m_env.iniPath;
    m_presence =
        std::make_unique<PresenceAnnouncer>(m_endpoint, m_env.workgroupName, m_env.computerName);
    m_sharing = std::make_unique<SharingNetworks>(
        m_env.iniPath, [this] { return QHostAddress(m_env.localIp); },
        [this](const QHostAddress &address) {
            return m_options.identifyNetwork ? m_options.identifyNetwork(address)
                                             : currentNetworkIdentity(address);
        });
    connect(m_sharing.get(), &SharingNetworks::sharingChanged, this, [this](bool sharesHere) {
        m_presence->setQuiet(!sharesHere);
        tellSharing();
        Q_EMIT sharingChanged(sharesHere);
        if (sharesHere)
            m_presence->announce();
    });
    m_sharing->load();
    m_presence->setQuiet(!m_sharing->sharesHere());
    if (!m_sharing->sharesHere())
        tellSharing();
    // The gateway's hardware address may be learnt later: looked at again
    // every announcement cycle.
    connect(m_presence.get(), &PresenceAnnouncer::cycle, m_sharing.get(),
            &SharingNetworks::refresh);
    startChannel();
    m_presence->announce();
    restoreDownloads();
    // The address follows the network, unless the command line fixed it.
    if (m_options.localIp.isEmpty()) {
        connect(&m_addressFollower, &AddressFollower::addressFound, this,
                &CorvinaCore::followAddress);
        m_addressFollower.start();
    }
    return StartupResult::Started;
}

void CorvinaCore::followAddress(const QString &address)
{
    if (m_shutDown || !m_presence || address.isEmpty() || address == m_env.localIp)
        return;
    if (!m_endpoint.rebindSendSocket(QHostAddress(address)))
        return; // the next change tries again
    m_env.localIp = address;
    m_dispatcher.setLocalIp(address);
    m_ownNetworksAge.invalidate();
    m_further.apply();
    if (m_sharing)
        m_sharing->refresh(); // another network, perhaps one never shared on
    Q_EMIT localAddressChanged(address);
    Q_EMIT statusMessage(QHostAddress(address).isLoopback() ? CoreTexts::noLanAddress()
                                                            : CoreTexts::addressChanged(address));
    if (m_channels)
        m_channels->setLocalAddress(QHostAddress(address));
    if (m_channelServer) {
        m_channelServer->close();
        if (!m_channelServer->listen(QHostAddress(address)))
            qCDebug(lcApp) << "no channel: cannot listen at" << address;
    }
    m_presence->announce();
}

void CorvinaCore::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The list as it stands, before the transfer under way is torn down:
    // what ran runs again at the next start.
    m_downloadList.finish();
    m_addressFollower.stop();
    if (m_channelServer)
        m_channelServer->close();
    m_endpoint.closeSendSocket();
    m_endpoint.closeReceiveSocket();
    m_registryStore.save(); // only once loaded: an early failure keeps the file
    m_pool.shutdown();
    m_presencePool.shutdown();
}

QString CorvinaCore::startupFailureText(StartupResult result)
{
    switch (result) {
    case StartupResult::NoAddress:
        return CoreTexts::noAddress();
    case StartupResult::SocketsFailed:
        return CoreTexts::socketsFailed();
    case StartupResult::Started:
        break;
    }
    return {};
}

void CorvinaCore::listShares(ShareBrowser &request, const QString &address)
{
    request.restart();
    request.expectListFrom(address);
    request.startWait();
    // The answers carry no request of their own: a computer asked twice at
    // once would send its list twice, and both requests would take both.
    ShareBrowser *underWay = m_shareAnswers.listUnderWay(address, &request);
    m_shareAnswers.add(request);
    if (underWay)
        request.joinListOf(*underWay);
    else if (!listOverChannel(address))
        m_endpoint.sendMessageTo(QLatin1StringView(Code::ListRequest), address, QString());
}

bool CorvinaCore::listOverChannel(const QString &address)
{
    // Only a computer whose pinned identity was proved: any other is asked
    // the described way.
    const std::optional<ChannelDirectory::Status> channel = provenChannel(address);
    if (!channel)
        return false;
    auto *started = new ChannelListing(m_identity, m_env.computerName, this);
    connect(started, &ChannelListing::datagramReceived, this,
            [this](const QString &from, const QByteArray &bytes) {
                dispatchChannelAnswer(from, bytes, true);
            });
    connect(started, &ChannelListing::finished, this,
            [this, started](const QString &from, bool whole) {
                if (whole)
                    m_shareAnswers.listCameWhole(from);
                // No channel after all: the described way, while the
                // request still waits for its answers.
                else if (!started->hasTakenParts() && !m_shutDown)
                    m_endpoint.sendMessageTo(QLatin1StringView(Code::ListRequest), from, QString());
                m_channelListings.remove(started);
                started->deleteLater();
            });
    started->start(QHostAddress(m_env.localIp), address, channel->port, channel->pinned);
    m_channelListings.insert(started);
    return true;
}

void CorvinaCore::dispatchChannelAnswer(const QString &from, const QByteArray &bytes,
                                        bool noShareToo)
{
    // Taken as the same datagram from the same computer would be.
    const PeerDatagram datagram = PeerDatagram::fromBytes(from, bytes);
    if (datagram.text.startsWith(QLatin1StringView(Code::ShareList)) ||
        (noShareToo && datagram.text.startsWith(QLatin1StringView(Code::NoShare))))
        m_dispatcher.dispatch(datagram);
}

std::optional<ChannelDirectory::Status> CorvinaCore::provenChannel(const QString &address) const
{
    std::optional<ChannelDirectory::Status> channel =
        m_channels ? m_channels->status(address) : std::nullopt;
    if (!channel || channel->state != ChannelDirectory::State::Verified ||
        channel->pinned.isEmpty() || channel->pinned != channel->proven)
        return std::nullopt;
    return channel;
}

bool CorvinaCore::searchOverChannel(const QString &asker,
                                    const ShareAnswering::Setup::MakeAnswer &answer,
                                    std::function<void()> byDatagram)
{
    const std::optional<ChannelDirectory::Status> channel = provenChannel(asker);
    int total = 0;
    for (int count : std::as_const(m_channelAnswers))
        total += count;
    // What a flood of forged searches can start is bounded: beyond it, the
    // paced datagrams take the answers.
    if (!channel || total >= MaxChannelAnswers ||
        m_channelAnswers.value(asker) >= MaxChannelAnswersPerAsker)
        return false;
    ++m_channelAnswers[asker];
    auto *push = new ChannelAnswerPush(m_identity, m_env.computerName, this);
    connect(push, &ChannelAnswerPush::finished, this,
            [this, push, asker, byDatagram = std::move(byDatagram)](bool connected) {
                if (--m_channelAnswers[asker] <= 0)
                    m_channelAnswers.remove(asker);
                if (!connected && !m_shutDown)
                    byDatagram();
                push->deleteLater();
            });
    push->start(QHostAddress(m_env.localIp), asker, channel->port, channel->pinned, answer());
    return true;
}

// A refused query returns before the restart, so the request keeps the results it had.
SearchQueryCheck CorvinaCore::searchShares(ShareBrowser &request, const QString &query)
{
    const SearchQueryCheck check = checkSearchQuery(query);
    if (check.refused)
        return check;
    request.restart();
    // The answerers see the query as the datagram carries it: code page 949,
    // cut to what fits.
    const QString prefix = composeBroadcast(QLatin1StringView(Code::SearchRequest), QString());
    // A message composed with an empty query is just what stands before the query. Dropping that
    // many characters from the message, once encoded and decoded, leaves the query as the
    // answerers read it.
    request.expectSearchAnswers(
        cp949::decode(wireBytes(composeBroadcast(QLatin1StringView(Code::SearchRequest), query)))
            .mid(prefix.size()));
    m_shareAnswers.add(request);
    // The query goes as typed; a query too long for one datagram is cut to
    // the whole characters that fit.
    m_endpoint.broadcastMessage(QLatin1StringView(Code::SearchRequest), query);
    request.startWait();
    return check;
}

void CorvinaCore::importSambaShares()
{
    SambaShares shares(m_options.sambaConfig, m_env.computerName);
    const ShareImportResult result =
        corvina::importSambaShares(shares, m_env.computerName, m_registry);
    if (!result.unreadableFile.isEmpty()) {
        inform(CoreTexts::sambaUnreadable(result.unreadableFile));
        return;
    }
    Q_EMIT statusMessage(CoreTexts::foldersImported(result.added)); // an outcome, no error
    if (result.full)
        inform(shareRegistryFullMessage());
}

QString CorvinaCore::downloadListPath() const
{
    return QDir(m_options.stateHome).filePath(QStringLiteral("Corvina/downloads.json"));
}

void CorvinaCore::loadIdentity()
{
    // Beside the settings: a portable run keeps its identity with them.
    const QString folder = QFileInfo(m_env.iniPath).absolutePath() + QStringLiteral("/identity");
    const IdentityLoad load = loadOrCreateIdentity(folder, m_env.computerName);
    m_identity = load.identity;
    switch (load.outcome) {
    case IdentityLoad::Outcome::Loaded:
    case IdentityLoad::Outcome::Created:
        return;
    case IdentityLoad::Outcome::Replaced:
        inform(CoreTexts::identityReplaced(load.problem, m_identity.code()));
        return;
    case IdentityLoad::Outcome::Failed:
        // The program works on without the channel (read-only settings, a
        // full disk): said, not asked about at every start.
        qCWarning(lcApp).noquote() << CoreTexts::identityFailed(load.problem);
        Q_EMIT statusMessage(CoreTexts::identityFailed(load.problem));
        return;
    }
}

QString CorvinaCore::channelPinsPath() const
{
    return QDir(m_options.stateHome).filePath(QStringLiteral("Corvina/pins.json"));
}

void CorvinaCore::startChannel()
{
    if (!m_identity.isValid())
        return;
    m_pins = ChannelPins(channelPinsPath());
    m_pins.load();
    m_channelServer = std::make_unique<ChannelServer>(
        m_identity, m_env.computerName,
        [this](const QHostAddress &requester) { return answersTo(requester.toString()); });
    if (!m_channelServer->listen(QHostAddress(m_env.localIp))) {
        qCDebug(lcApp) << "no channel: cannot listen at" << m_env.localIp;
        m_channelServer.reset();
        return;
    }
    // The same rules as for a list request by datagram.
    m_channelServer->setListSource([this](const QHostAddress &requester) {
        std::unique_ptr<AnswerCursor> answer;
        if (isWithinReach(requester, ownNetworks(), m_further.entries()) &&
            answersTo(requester.toString()))
            answer = std::make_unique<ListAnswerCursor>(m_registry.snapshot(), ownerIdentity());
        return answer;
    });
    // The same rules as for a file request by datagram; the password lock
    // keys on the requester's identity, which nobody else can claim.
    m_channelServer->setFileSource([this](const QByteArray &identity, const QHostAddress &requester,
                                          const ChannelFileRequest &request) {
        ChannelFileSender::Opening opening;
        if (!m_fileService || !answersTo(requester.toString()))
            return opening;
        std::optional<FileService::OpenedFile> opened = m_fileService->openForChannel(
            QStringLiteral("identity:") + QString::fromLatin1(identity.toHex()), request.path,
            request.password);
        if (!opened)
            return opening;
        opening.result = ChannelFileHeader::Result::Granted;
        opening.file = std::move(opened->file);
        opening.size = opened->size;
        opening.modifiedMs = opened->modifiedMs;
        return opening;
    });
    // Search answers another Corvina computer sends over this one's channel:
    // taken as the same datagrams from that computer, when its pinned
    // identity is the one that connected.
    m_channelServer->setAnswerSink(
        [this](const QString &address, const QByteArray &identity, const QByteArray &bytes) {
            const std::optional<ChannelDirectory::Status> channel = provenChannel(address);
            if (!channel || channel->pinned != identity)
                return false;
            dispatchChannelAnswer(address, bytes, false);
            return true;
        });
    connect(m_channelServer.get(), &ChannelServer::fileServed, this,
            [](const QString &address, const QString &path, qint64 sent, bool whole) {
                qCDebug(lcApp) << "channel:" << path << "to" << address << sent << "bytes"
                               << (whole ? "whole" : "not whole");
            });
    m_channels = std::make_unique<ChannelDirectory>(m_identity, m_env.computerName, m_pins);
    m_channels->setLocalAddress(QHostAddress(m_env.localIp));
    m_downloads.setChannel(m_identity, [this](const QString &ownerIp, const QString &ownerName) {
        return channelRouteTo(ownerIp, ownerName);
    });
    connect(m_channels.get(), &ChannelDirectory::statusChanged, this,
            &CorvinaCore::channelStatusChanged);
    connect(m_channels.get(), &ChannelDirectory::identityChanged, this,
            [this](const QString &computer, const QString &address, const QString &pinned,
                   const QString &proven) {
                const QString text = CoreTexts::identityChanged(computer, address, pinned, proven);
                qCWarning(lcApp).noquote() << text;
                Q_EMIT statusMessage(text);
            });
    // With each announcement that goes out, and to each computer heard for
    // the first time: an older peer ignores the code it does not know.
    connect(m_presence.get(), &PresenceAnnouncer::announced, this, [this] {
        m_endpoint.broadcastMessage(QLatin1StringView(Code::ChannelOffer), channelOfferText());
    });
    connect(&m_peers, &PeerDirectory::peerAdded, this, [this](quint64 id, int, int) {
        if (const Peer *peer = m_peers.peer(id))
            offerChannelTo(peer->address);
    });
}

DownloadEngine::ChannelRoute CorvinaCore::channelRouteTo(const QString &ownerIp,
                                                         const QString &ownerName) const
{
    using Route = DownloadEngine::ChannelRoute;
    const std::optional<ChannelDirectory::Status> status =
        m_channels ? m_channels->status(ownerIp) : std::nullopt;
    const std::optional<QByteArray> pinned = m_pins.pinned(status ? status->computer : ownerName);
    if (status && status->state == ChannelDirectory::State::IdentityChanged)
        return {Route::Kind::Refused, 0, {}, DownloadFailure::IdentityChanged};
    if (!pinned)
        return {}; // a computer without the channel, or not proved yet
    const bool clearAllowed = m_pins.allowsClear(status ? status->computer : ownerName);
    // The port it offered, or the one its identity was last proved at (the
    // program started again before its next offer): the connection proves
    // the identity or fails.
    const quint16 port = status && status->port != 0 ? status->port : m_pins.portOf(ownerName);
    if (port != 0)
        return {Route::Kind::Channel, port, *pinned, DownloadFailure::None, clearAllowed};
    // A computer known by its identity is never asked in the clear unless
    // the user allows it for that computer.
    if (!clearAllowed)
        return {Route::Kind::Refused, 0, {}, DownloadFailure::ChannelUnreachable};
    return {};
}

bool CorvinaCore::allowInTheClear(const QString &computer, bool allowed)
{
    return m_pins.setAllowsClear(computer, allowed);
}

QString CorvinaCore::channelOfferText() const
{
    return ChannelOfferMessage{
        QString::number(m_channelServer->port()), QString::number(ChannelFrame::Version),
        QString::fromLatin1(m_identity.fingerprint.toHex()), m_env.computerName}
        .compose();
}

void CorvinaCore::offerChannelTo(const QString &address)
{
    if (!m_channelServer || address == m_env.localIp || !m_sharing || !m_sharing->sharesHere() ||
        !answersTo(address))
        return;
    // The envelope's form, as a broadcast has it: the same handler takes both.
    m_endpoint.sendMessageTo(QLatin1StringView(Code::Envelope), address,
                             QLatin1StringView(Code::ChannelOffer) + u';' + channelOfferText());
}

QString CorvinaCore::windowLayoutPath() const
{
    return QDir(m_options.stateHome).filePath(QStringLiteral("Corvina/windows.ini"));
}

void CorvinaCore::noteDownloadFolder(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder) || m_env.iniPath.isEmpty())
        return;
    const QString clean = QDir::cleanPath(folder);
    QStringList folders = loadDownloadFolders(m_env.iniPath);
    if (folders.value(0) == clean)
        return;
    folders.removeAll(clean);
    folders.prepend(clean);
    if (!saveDownloadFolders(folders.mid(0, DownloadFolderLimit), m_env.iniPath))
        qCDebug(lcApp) << "cannot note the download folder" << clean;
}

void CorvinaCore::restoreDownloads()
{
    QString aside;
    // A restored entry writes only where this user chose to download. The
    // settings of a version that did not keep those folders (a settings
    // file without the section) take them once from the list itself: the folders of its entries
    // (plain paths, none hidden), so that an upgrade loses nothing.
    QStringList folders = loadDownloadFolders(m_env.iniPath);
    folders.prepend(m_env.downloadDir);
    const bool firstKept = !m_env.iniPath.isEmpty() && QFileInfo::exists(m_env.iniPath) &&
                           !hasDownloadFolders(m_env.iniPath);
    QStringList seeded;
    const auto mayWrite = [&folders, &seeded, firstKept](const QString &target) {
        if (liesInDownloadFolder(target, folders))
            return true;
        const QString folder = QFileInfo(target).path();
        const QList<QStringView> parts = QStringView(folder).split(u'/', Qt::SkipEmptyParts);
        if (!firstKept || !isPlainLocalTarget(folder) || !liesInDownloadFolder(target, {folder}) ||
            std::any_of(parts.begin(), parts.end(),
                        [](QStringView part) { return part.startsWith(u'.'); }))
            return false;
        if (!seeded.contains(folder))
            seeded.append(folder);
        return true;
    };
    const DownloadListKeeper::Restored restored =
        m_downloadList.restore(downloadListPath(), &aside, mayWrite);
    if (firstKept && !saveDownloadFolders(seeded.mid(0, DownloadFolderLimit), m_env.iniPath))
        qCDebug(lcApp) << "cannot keep the download folders";
    switch (restored) {
    case DownloadListKeeper::Restored::Nothing:
        return;
    case DownloadListKeeper::Restored::Partly:
        inform(CoreTexts::downloadListPartly(m_downloadList.refusedEntries(), aside));
        [[fallthrough]];
    case DownloadListKeeper::Restored::Restored:
        m_downloads.updateCounters();
        // What waited or was under way goes on by itself.
        if (m_downloads.list().firstWaiting())
            m_downloads.runQueue();
        return;
    case DownloadListKeeper::Restored::SetAside:
        inform(CoreTexts::downloadListSetAside(aside));
        return;
    case DownloadListKeeper::Restored::Stuck:
        inform(CoreTexts::downloadListStuck(downloadListPath()));
        return;
    }
}

std::unique_ptr<PingRun> CorvinaCore::createPingRun()
{
    return std::make_unique<PingRun>(std::make_unique<IcmpEcho>());
}

void CorvinaCore::tellSharing()
{
    if (!m_sharing)
        return;
    if (m_sharing->sharesHere())
        Q_EMIT statusMessage(CoreTexts::sharesHere(m_sharing->present().network));
    else
        Q_EMIT statusMessage(CoreTexts::quietHere(m_sharing->present().network));
}

// Handed to the handlers as a function and not as a fixed answer, so a change of network or of the
// sharing choice counts without registering again. Without m_sharing the answer is yes.
bool CorvinaCore::answersTo(const QString &sender)
{
    return !m_sharing || m_sharing->sharesWith(QHostAddress(sender), ownNetworks());
}

bool CorvinaCore::allowThisNetwork()
{
    return !m_sharing || m_sharing->allowPresent();
}

bool CorvinaCore::setShareOnEveryNetwork(bool everywhere)
{
    return !m_sharing || m_sharing->setEverywhere(everywhere);
}

// Does nothing before startUp() has made the announcer.
void CorvinaCore::announceNow()
{
    if (m_presence)
        m_presence->announce();
}

void CorvinaCore::inform(const QString &text)
{
    Q_EMIT information(text);
}

void CorvinaCore::reportSaveFailure(const QString &iniPath)
{
    const QString text = CoreTexts::cannotSaveSettings(iniPath);
    Q_EMIT statusMessage(text);
    if (!m_saveFailuresShown.contains(iniPath)) {
        m_saveFailuresShown.insert(iniPath);
        inform(text);
    }
}

// The timer is invalid before the first call and after a change of address; both lead to a fresh
// read. The reference is to the member, whose content a later call may replace, so it should not
// be kept.
const QList<LocalNetwork> &CorvinaCore::ownNetworks()
{
    // Read again now and then, not for every datagram.
    if (!m_ownNetworksAge.isValid() || m_ownNetworksAge.elapsed() > OwnNetworksMaxAgeMs) {
        m_ownNetworks = readLocalNetworks();
        m_ownNetworksAge.start();
    }
    return m_ownNetworks;
}

OwnerIdentity CorvinaCore::ownerIdentity() const
{
    return {m_env.computerName, m_env.localIp, m_verifiers};
}

void CorvinaCore::registerBranches()
{
    // Presence and searches are taken from computers this one can reach: a
    // flood from beyond every network it knows fills nothing and gets no
    // answer.
    const auto withinReach = [this](const QString &sender) {
        return isWithinReach(QHostAddress(sender), ownNetworks(), m_further.entries());
    };
    const auto answers = [this](const QString &sender) { return answersTo(sender); };
    m_peers.registerHandlers(m_dispatcher, withinReach);
    m_shareAnswering.registerHandlers(m_dispatcher);
    m_shareAnswers.registerHandlers(m_dispatcher);
    m_downloads.registerHandlers(m_dispatcher);
    m_chat.registerHandlers(m_dispatcher, answers);
    m_dispatcher.setEnvelopeHandler(Code::ChannelOffer, [this, withinReach](const PeerDatagram &d) {
        if (!m_channels || d.sender == m_env.localIp || !withinReach(d.sender))
            return;
        const ChannelOfferMessage offer = ChannelOfferMessage::parse(d.text);
        const std::optional<qint64> port = parseWireInteger(offer.port);
        const QByteArray identity = QByteArray::fromHex(offer.identity.toLatin1());
        // Its name is the one its announcement gave, or, for an address not
        // heard yet, the one the offer gives.
        const Peer *peer = m_peers.peerAt(d.sender);
        const QString name = peer ? peer->name : trimBlanks(offer.computer).left(64);
        if (name.isEmpty() || !port || *port < 1 || *port > 65535 || offer.version.toInt() < 1 ||
            offer.identity.size() != 64 || identity.size() != 32)
            return;
        m_channels->takeOffer(d.sender, name, quint16(*port), identity);
    });
}

} // namespace corvina
