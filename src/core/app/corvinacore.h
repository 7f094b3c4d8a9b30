#pragma once

#include "appenvironment.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "peers/persontreemodel.h"
#include "sharing/sharebrowser.h"
#include "sharing/sharelistmodel.h"
#include "sharing/shareregistrymodel.h"
#include "sharing/shareregistrystore.h"
#include "sharing/sharetreemodel.h"
#include "workerpool.h"

#include <QHostAddress>
#include <QObject>

#include <memory>

namespace corvina {

class PresenceAnnouncer;

// Where the program looks for its values; tests point these elsewhere.
struct CoreOptions
{
    QString programDir;    // default: the folder of the running program
    QString configHome;    // default: $XDG_CONFIG_HOME or ~/.config
    QString userDownloads; // default: the user's download folder
    QString sambaConfig;   // default: Samba's smb.conf
    QString localIp;       // empty: GetLocalIP()
    QString computerName;  // empty: GetComputerName()
    QHostAddress receiveAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 port = MessagePort;
    QList<QHostAddress> broadcastTargets; // empty: 255.255.255.255
};

// Everything of one running program that is not a window: the process-wide
// values, the endpoint with its dispatcher, the worker pool and the models.
class CorvinaCore : public QObject
{
    Q_OBJECT
public:
    enum class StartupResult { Started, NoAddress, SocketsFailed };

    explicit CorvinaCore(CoreOptions options = {}, QObject *parent = nullptr);
    ~CorvinaCore() override;

    // The values fixed at creation (download folder, settings file, file
    // server program).
    void FormCreate();
    // Start-up steps from the address to the first announcement.
    StartupResult startUp();
    // Closes SendSocket, then ReceiveSocket, saves the share registry once it
    // was loaded, and stops the workers.
    void shutDown();

    static QString startupFailureText(StartupResult result);

    const AppEnvironment &env() const { return m_env; }
    AppEnvironment &env() { return m_env; }
    PeerEndpoint &endpoint() { return m_endpoint; }
    PeerDispatcher &dispatcher() { return m_dispatcher; }
    WorkerPool &pool() { return m_pool; }
    PersonTreeModel &persons() { return m_persons; }
    ShareListModel &shareList() { return m_shareList; }
    ShareTreeModel &shareTree() { return m_shareTree; }
    ShareBrowser &browser() { return m_browser; }
    ShareRegistryModel &registry() { return m_registry; }
    ShareRegistryStore &registryStore() { return m_registryStore; }
    PresenceAnnouncer *presence() const { return m_presence.get(); }

Q_SIGNALS:
    // Text for the status panel.
    void statusMessage(const QString &text);

private:
    void registerBranches();

    CoreOptions m_options;
    AppEnvironment m_env;
    PeerEndpoint m_endpoint;
    PeerDispatcher m_dispatcher;
    PersonTreeModel m_persons;
    ShareListModel m_shareList;
    ShareTreeModel m_shareTree;
    ShareBrowser m_browser{m_shareList, m_shareTree};
    ShareRegistryModel m_registry;
    ShareRegistryStore m_registryStore{m_registry};
    std::unique_ptr<PresenceAnnouncer> m_presence;
    // Last members: destroyed first, so no job outlives the models it feeds.
    // Answers to list and search requests pause for seconds between their
    // datagrams; announcements get a pool of their own so that a burst of
    // requests never holds up the peer tree.
    WorkerPool m_pool{16, 256};
    WorkerPool m_presencePool{2, 256};
};

} // namespace corvina
