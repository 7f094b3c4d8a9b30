#include "corvinacore.h"

#include "messaging/textfields.h"
#include "peers/broadcastjob.h"
#include "peers/presenceannouncer.h"
#include "platform/apppaths.h"
#include "platform/localaddress.h"
#include "platform/workgroup.h"
#include "search/searchresponder.h"
#include "sharing/sharesendjob.h"

#include <QCoreApplication>

namespace corvina {

CorvinaCore::CorvinaCore(CoreOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    if (m_options.programDir.isEmpty())
        m_options.programDir = QCoreApplication::applicationDirPath();
    if (m_options.configHome.isEmpty())
        m_options.configHome = userConfigHome();
    if (m_options.userDownloads.isEmpty())
        m_options.userDownloads = userDownloadFolder();
    if (m_options.sambaConfig.isEmpty())
        m_options.sambaConfig = sambaConfigPath();

    connect(&m_endpoint, &PeerEndpoint::datagramReceived, &m_dispatcher,
            &PeerDispatcher::WMPeerSocket);
    connect(&m_browser, &ShareBrowser::statusMessage, this, &CorvinaCore::statusMessage);
    connect(&m_endpoint, &PeerEndpoint::receiveFailed, this, [this] {
        Q_EMIT statusMessage(QString::fromUtf16(u"통신오류: 통신 메시지를 받을 수 없습니다."));
    });
    registerBranches();
}

CorvinaCore::~CorvinaCore()
{
    shutDown();
}

void CorvinaCore::FormCreate()
{
    m_env.DownloadDir = resolveDownloadDir(m_options.programDir, m_options.userDownloads);
    m_env.IniPath = resolveIniPath(m_options.programDir, m_options.configHome);
    m_env.FileServerPath = resolveFileServerPath(m_options.programDir);
}

CorvinaCore::StartupResult CorvinaCore::startUp()
{
    m_env.LocalIP = (m_options.localIp.isEmpty() ? GetLocalIP() : m_options.localIp).left(16);
    if (m_env.LocalIP.isEmpty())
        return StartupResult::NoAddress;
    m_registryStore.load(m_env.IniPath);

    m_env.ComputerName =
        m_options.computerName.isEmpty() ? GetComputerName() : m_options.computerName;
    if (m_env.ComputerName.isEmpty())
        m_env.ComputerName = m_env.LocalIP;
    m_env.WorkgroupName = GetWorkgroup(m_options.sambaConfig);
    m_dispatcher.setLocalIp(m_env.LocalIP);

    EndpointConfig config;
    config.localAddress = QHostAddress(m_env.LocalIP);
    config.receiveAddress = m_options.receiveAddress;
    config.port = m_options.port;
    if (!m_options.broadcastTargets.isEmpty())
        config.broadcastTargets = m_options.broadcastTargets;
    if (!m_endpoint.open(config))
        return StartupResult::SocketsFailed;

    m_persons.addRoot();
    m_presence = std::make_unique<PresenceAnnouncer>(m_endpoint, m_env.WorkgroupName,
                                                     m_env.ComputerName);
    m_presence->Timer_aliveTimer();
    return StartupResult::Started;
}

void CorvinaCore::shutDown()
{
    m_endpoint.CloseSendSocket();
    m_endpoint.CloseReceiveSocket();
    m_registryStore.save(); // only once loaded: an early failure keeps the file
    m_pool.shutdown();
    m_presencePool.shutdown();
}

QString CorvinaCore::startupFailureText(StartupResult result)
{
    switch (result) {
    case StartupResult::NoAddress:
        return QString::fromUtf16(u"컴퓨터에 할당된 IP가 없습니다.");
    case StartupResult::SocketsFailed:
        return QString::fromUtf16(u"통신 환경을 설정할 수 없습니다");
    case StartupResult::Started:
        break;
    }
    return {};
}

void CorvinaCore::registerBranches()
{
    m_dispatcher.setHandler(DispatchBranch::Envelope, [this](const PeerDatagram &d) {
        ShareSnapshot snapshot;
        const bool search = GetField(d.text, u';', 2) == QLatin1StringView(Code::SearchRequest);
        if (search)
            snapshot = m_registry.SnapshotShareRegistry();
        BroadcastTargets targets;
        targets.tree = &m_persons;
        targets.search = [this, owner = OwnerIdentity{m_env.ComputerName, m_env.LocalIP}](
                             const QString &asker, const QString &text,
                             const ShareSnapshot &entries) {
            runSearchResponder(asker, text, entries, owner, m_endpoint, m_pool);
        };
        (search ? m_pool : m_presencePool)
            .start(new TProcessBroadcastThread(d.sender, d.text, std::move(snapshot),
                                               std::move(targets)));
    });
    // Datagrams are taken in on this thread one at a time, each completely.
    m_dispatcher.setHandler(DispatchBranch::ShareList,
                            [this](const PeerDatagram &d) { m_browser.AddShareListRecords(d.text); });
    m_dispatcher.setHandler(DispatchBranch::ListRequest, [this](const PeerDatagram &d) {
        m_pool.start(new TProcessShareSendThread(d.sender, m_registry.SnapshotShareRegistry(),
                                                 {m_env.ComputerName, m_env.LocalIP}, m_endpoint,
                                                 m_pool));
    });
    m_dispatcher.setHandler(DispatchBranch::NoShare,
                            [this](const PeerDatagram &) { m_browser.noShareAnswer(); });
}

} // namespace corvina
