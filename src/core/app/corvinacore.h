#pragma once

#include "app/addressfollower.h"
#include "app/furtheraddressbook.h"
#include "app/shareanswering.h"
#include "browser/shareanswerrouter.h"
#include "browser/sharebrowser.h"
#include "channel/channeldirectory.h"
#include "channel/channelidentity.h"
#include "channel/channellisting.h"
#include "channel/channelpins.h"
#include "channel/channelserver.h"
#include "chat/chatsession.h"
#include "common/appenvironment.h"
#include "common/workerpool.h"
#include "diagnostics/networkcheck.h"
#include "diagnostics/pingrun.h"
#include "downloads/downloadengine.h"
#include "downloads/downloadlistkeeper.h"
#include "downloads/downloadorder.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "peers/peerdirectory.h"
#include "registry/shareregistry.h"
#include "registry/shareregistrystore.h"
#include "registry/sharingnetworks.h"
#include "search/searchquery.h"
#include "sharelists/answerscheduler.h"
#include "sharelists/listanswer.h"
#include "sharelists/offeredfiles.h"
#include "sharelists/sharelistpacker.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace corvina {

class FileService;
class PresenceAnnouncer;

// Where the program looks for its values. The program sets them from its
// command line; tests point them elsewhere.
struct CoreOptions
{
    QString programDir;    // default: the folder of the running program
    QString configHome;    // default: $XDG_CONFIG_HOME or ~/.config
    QString stateHome;     // the front end's $XDG_STATE_HOME; default ~/.local/state
    QString userDownloads; // default: the user's download folder
    QString sambaConfig;   // default: Samba's smb.conf
    QString localIp;       // empty: chooseLocalIp(); else one of this computer's addresses
    QString computerName;  // empty: readComputerName()
    QHostAddress receiveAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 port = MessagePort;
    QList<QHostAddress> broadcastTargets; // empty: 255.255.255.255
    // Nobody sees this program's windows: the file servers it starts need
    // no display either, whatever the environment names.
    bool headless = false;
    // Which network this computer is on (tests name one); the system's
    // tables by default.
    std::function<NetworkIdentity(const QHostAddress &localAddress)> identifyNetwork;
};

// Everything of one running program that is not a window. The user's
// operations are its calls; what they lead to comes back through its
// signals, its models and its requests. Every front end (the main
// window, a test host) drives this same core: none of them composes a
// datagram or times a protocol wait.
class CorvinaCore : public QObject
{
    Q_OBJECT
public:
    enum class StartupResult { Started, NoAddress, SocketsFailed };

    explicit CorvinaCore(CoreOptions options = {}, QObject *parent = nullptr);
    ~CorvinaCore() override;

    // The values fixed when the program starts: the download folder, the
    // settings file and the file server program. Done on construction;
    // again after the options' folders changed.
    void resolvePaths();
    // The one start of every front end: from the address to the first
    // announcement, with one result.
    StartupResult startUp();
    // Closes SendSocket, then ReceiveSocket, saves the share registry once it
    // was loaded, and stops the workers. Later calls do nothing more.
    void shutDown();

    static QString startupFailureText(StartupResult result);

    // --- The user's operations ---

    // Asks one computer for its share list: the request is emptied and
    // takes that computer's answers while they are awaited. Returns at once;
    // the request reports through its signals. The caller owns the request.
    void listShares(ShareBrowser &request, const QString &address);
    // Searches every computer's shares, the answers going to the request. A
    // query the rules refuse sends nothing and leaves the request as it was:
    // the check says why.
    SearchQueryCheck searchShares(ShareBrowser &request, const QString &query);
    // The disk shares the computer publishes by other means (Samba) join
    // the registry as folder entries; the count is told.
    void importSambaShares();
    // The presence announcement now, instead of at the end of the cycle.
    void announceNow();
    // The download queue: what the user fetches, and its engine.
    DownloadEngine &downloads() { return m_downloads; }
    // The one way from a caller's choice to entries of the queue.
    DownloadOrders &downloadOrders() { return m_orders; }
    // One-to-one chat: the request, the answer and the conversation.
    ChatSession &chat() { return m_chat; }
    // Where the download list is kept between runs.
    QString downloadListPath() const;
    // Where the windows keep their sizes and columns between runs.
    QString windowLayoutPath() const;
    // This computer's identity among Corvina computers (made at the first
    // start); invalid when it could not be made.
    const ChannelIdentity &identity() const { return m_identity; }
    // The other Corvina computers' channels, and the identities pinned;
    // nothing before the start or without an identity.
    ChannelDirectory *channels() { return m_channels.get(); }
    // Whether the files of a computer known by its identity may come the
    // described way, in the clear, when its channel cannot be reached (the
    // user's word for that computer, kept with its pin). False when it has
    // no pin or the choice could not be kept.
    bool allowInTheClear(const QString &computer, bool allowed);
    bool allowsInTheClear(const QString &computer) const { return m_pins.allowsClear(computer); }
    // Where the pinned identities are kept between runs.
    QString channelPinsPath() const;
    // A ping tool's runs through the system's ICMP echo.
    std::unique_ptr<PingRun> createPingRun();
    // The further addresses announcements and searches also go to.
    const QList<FurtherAddress> &furtherAddresses() const { return m_further.entries(); }
    FurtherAddressBook &furtherAddressBook() { return m_further; }
    FurtherAddressParse checkFurtherAddress(const QString &text,
                                            const QList<FurtherAddress> &list) const
    {
        return m_further.check(text, list);
    }
    QString furtherAddressUnused(const FurtherAddress &entry) const
    {
        return m_further.unusedReason(entry);
    }
    bool setFurtherAddresses(const QList<FurtherAddress> &list) { return m_further.set(list); }
    // Why a computer does not show up: the checks of the network window.
    NetworkCheck &networkCheck() { return m_networkCheck; }
    // The networks this computer shares on; quiet elsewhere (no
    // announcement, no answer). Exists once started.
    bool sharesOnThisNetwork() const { return !m_sharing || m_sharing->sharesHere(); }
    NetworkIdentity thisNetwork() const
    {
        return m_sharing ? m_sharing->present() : NetworkIdentity();
    }
    bool sharesOnEveryNetwork() const { return m_sharing && m_sharing->everywhere(); }
    // Shares on the present network from now on (remembered); false when
    // the choice could not be saved (it holds for this run).
    bool allowThisNetwork();
    bool setShareOnEveryNetwork(bool everywhere);

    // The folder the user confirmed last: proposed next time, and opened by
    // the download list's folder button. Not saved.
    void setDownloadDir(const QString &folder)
    {
        noteDownloadFolder(folder);
        if (std::exchange(m_env.downloadDir, folder) != folder)
            Q_EMIT downloadDirChanged(folder);
    }
    // A folder the user chose for a download: a restored list may write
    // beneath it (kept in the settings file, newest first).
    void noteDownloadFolder(const QString &folder);

    // --- State the views show ---

    const AppEnvironment &env() const { return m_env; }
    const CoreOptions &options() const { return m_options; }
    PeerDirectory &peers() { return m_peers; }
    ShareRegistry &registry() { return m_registry; }
    ShareRegistryStore &registryStore() { return m_registryStore; }

Q_SIGNALS:
    // Text for the status panel.
    void statusMessage(const QString &text);
    // Something the user is to be told (a failure to save, an import's
    // count); each front end tells it its own way.
    void information(const QString &text);
    // What the channel directory knows of the computer at the address changed.
    void channelStatusChanged(const QString &address);
    // The user's attention is wanted (a chat request or line came in).
    void beep();
    // This computer's address changed while running (the network changed).
    void localAddressChanged(const QString &address);
    void downloadDirChanged(const QString &folder);
    // This computer shares on its present network, or has gone quiet there
    // (a network it never shared on).
    void sharingChanged(bool sharesHere);

private:
    // The tests that speak the protocol below the operations.
    friend struct CoreInternals;

    void registerBranches();
    OwnerIdentity ownerIdentity() const;
    void followAddress(const QString &address);
    const QList<LocalNetwork> &ownNetworks();
    void inform(const QString &text);
    void loadIdentity();
    // The channel's server and the offers: told with each announcement and
    // to a computer heard for the first time, taken from the others.
    void startChannel();
    // Asks for a list over the channel where its identity was proved; false
    // when the described way is to be taken.
    bool listOverChannel(const QString &address);
    void offerChannelTo(const QString &address);
    // Answers a Corvina asker's search over its channel, where its pinned
    // identity was proved; false when the described way is to be taken.
    bool searchOverChannel(const QString &asker, const ShareAnswering::Setup::MakeAnswer &answer,
                           std::function<void()> byDatagram);
    // A share-list datagram (and, for a list, a "no shares" answer) that came
    // over the channel, dispatched as if it came by datagram; nothing else.
    void dispatchChannelAnswer(const QString &from, const QByteArray &bytes, bool noShareToo);
    // The pinned identity proved for the computer at the address, if any.
    std::optional<ChannelDirectory::Status> provenChannel(const QString &address) const;
    // How the downloads reach an owner: over the channel where its pinned
    // identity is offered, never in the clear when it is pinned (unless the
    // user allowed that), else the described way.
    DownloadEngine::ChannelRoute channelRouteTo(const QString &ownerIp,
                                                const QString &ownerName) const;
    QString channelOfferText() const;
    // The status text of where this computer shares, or why it is quiet.
    void tellSharing();
    // A request from sender is answered: it comes from a network this
    // computer shares on.
    bool answersTo(const QString &sender);
    void reportSaveFailure(const QString &iniPath);
    void restoreDownloads();

    CoreOptions m_options;
    ChannelIdentity m_identity;
    ChannelPins m_pins;
    std::unique_ptr<ChannelServer> m_channelServer;
    std::unique_ptr<ChannelDirectory> m_channels;
    QSet<ChannelListing *> m_channelListings; // under way (children of the core)
    // Search answers going to askers' channels (children of the core).
    QHash<QString, int> m_channelAnswers; // by asker: how many under way
    static constexpr int MaxChannelAnswers = 32;
    static constexpr int MaxChannelAnswersPerAsker = 2;
    AppEnvironment m_env;
    bool m_shutDown = false;
    PeerEndpoint m_endpoint;
    PeerDispatcher m_dispatcher;
    PeerDirectory m_peers;
    ShareAnswerRouter m_shareAnswers;
    ShareRegistry m_registry;
    ShareRegistryStore m_registryStore{m_registry};
    QSet<QString> m_saveFailuresShown; // one box per settings file, then the status text
    // Computed once per registry change, not once per answer.
    std::shared_ptr<PasswordVerifiers> m_verifiers = std::make_shared<PasswordVerifiers>();
    std::unique_ptr<PresenceAnnouncer> m_presence;
    DownloadEngine m_downloads{m_endpoint, m_env};
    DownloadListKeeper m_downloadList{m_downloads.list()};
    ChatSession m_chat{m_endpoint, m_env};
    std::unique_ptr<FileService> m_fileService;
    FurtherAddressBook m_further{m_endpoint, m_env};
    static constexpr int OwnNetworksMaxAgeMs = 10000;
    std::unique_ptr<SharingNetworks> m_sharing;
    QList<LocalNetwork> m_ownNetworks;
    QElapsedTimer m_ownNetworksAge;
    NetworkCheck m_networkCheck{NetworkCheck::Setup{&m_endpoint, &m_env, [this] { announceNow(); },
                                                    [this] { return m_further.entries(); },
                                                    [this] { return sharesOnThisNetwork(); }}};
    // Answers to list and search requests: prepared in the pool, paced by
    // the scheduler's timers. Declared before the pool, so that it outlives
    // every job that reports to it.
    AnswerScheduler m_answers{m_endpoint, m_pool, ShareListPauseMs};
    ShareAnswering m_shareAnswering{ShareAnswering::Setup{
        &m_registry, &m_answers, [this] { return ownerIdentity(); },
        [this](const QString &sender) {
            return isWithinReach(QHostAddress(sender), ownNetworks(), m_further.entries());
        },
        [this](const QString &sender) { return answersTo(sender); },
        [this](const QString &sender, const ShareAnswering::Setup::MakeAnswer &answer,
               std::function<void()> byDatagram) {
            return searchOverChannel(sender, answer, std::move(byDatagram));
        }}};
    DownloadOrders m_orders{m_downloads, m_pool,
                            [this](const QString &folder) { noteDownloadFolder(folder); }};
    // Last members: destroyed first, so no job outlives the models it feeds.
    WorkerPool m_pool{16, 256};
    // The address lookup (it may take its 2 s) runs here.
    WorkerPool m_presencePool{2, 256};
    AddressFollower m_addressFollower{m_presencePool};
};

} // namespace corvina
