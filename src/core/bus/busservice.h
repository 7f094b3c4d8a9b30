#pragma once

#include "busrow.h"
#include "downloads/downloadorder.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace corvina {

class CorvinaCore;
class PingRun;
class ShareBrowser;
struct Peer;

// The core's operations on the session bus, for corvina-cli and scripts
// (the interface org.example.corvina.Core1, described in the XML beside
// this file, from which the adaptor is generated). Every rule stays in the
// core: this converts arguments and results, keeps each caller's requests,
// and turns what the user would be told into the call's error.
class BusService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ version)
    Q_PROPERTY(QString ComputerName READ computerName)
    Q_PROPERTY(QString Workgroup READ workgroup)
    Q_PROPERTY(QString Address READ address)
    Q_PROPERTY(QString DownloadFolder READ downloadFolder)
    Q_PROPERTY(bool QueueRunning READ queueRunning)
    Q_PROPERTY(QString Network READ network)
    Q_PROPERTY(QString Subnet READ subnet)
    Q_PROPERTY(QString Gateway READ gateway)
    Q_PROPERTY(QString GatewayHardware READ gatewayHardware)
    Q_PROPERTY(bool SharesHere READ sharesHere)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(bool SharesEverywhere READ sharesEverywhere)
    // When this instance started (ms since the epoch): computers announce
    // themselves every 30 s, so a young one may not have heard them all.
    Q_PROPERTY(qlonglong StartedAt READ startedAt)

public:
    BusService(CorvinaCore &core, QDBusConnection bus, QObject *parent = nullptr);
    ~BusService() override;

    // Exports the core on the bus under the program's service name: the
    // service lives as long as owner. Nothing when the bus cannot be
    // reached or the name is taken.
    static BusService *exportCore(CorvinaCore &core, QObject *owner, QDBusConnection bus);

    QString version() const;
    qlonglong startedAt() const { return m_startedAt; }
    QString computerName() const;
    QString workgroup() const;
    QString address() const;
    QString downloadFolder() const;
    bool queueRunning() const;
    QString network() const;
    QString subnet() const;
    QString gateway() const;
    QString gatewayHardware() const;
    bool sharesHere() const;
    QString identity() const;
    bool sharesEverywhere() const;

public Q_SLOTS:
    QList<QVariantMap> Peers();
    qulonglong ListShares(const QString &computer);
    qulonglong Search(const QString &pattern);
    QList<QVariantMap> Records(qulonglong request);
    QList<QVariantMap> RecordPage(qulonglong request, uint from, uint &next);
    QList<BusRow> Rows(qulonglong request, uint from, uint &next);
    void EndRequest(qulonglong request);
    QList<qulonglong> QueueFiles(qulonglong request, const QString &owner, const QStringList &paths,
                                 const QString &folder, const QVariantMap &options,
                                 QList<QVariantMap> &notQueued);
    QList<qulonglong> QueueFolder(qulonglong request, const QString &owner, const QString &folder,
                                  const QString &target, const QVariantMap &options,
                                  QList<QVariantMap> &notQueued);
    QList<qulonglong> Queue(qulonglong request, const QString &owner, const QStringList &names,
                            const QString &folder, const QVariantMap &options,
                            QList<QVariantMap> &notQueued);
    QList<QVariantMap> Downloads();
    QList<qulonglong> StartDownloads(const QList<qulonglong> &ids);
    QList<qulonglong> StartDownloadsTold(const QList<qulonglong> &ids, bool fromStart,
                                         QList<QVariantMap> &refused);
    QList<qulonglong> StopDownloads(const QList<qulonglong> &ids);
    QList<qulonglong> RemoveDownloads(const QList<qulonglong> &ids);
    QList<qulonglong> ClearFinished();
    QList<QVariantMap> Shares();
    void AddShare(const QString &path, const QString &comment, const QString &password);
    void RemoveShare(const QString &path);
    void SetShareComment(const QString &path, const QString &comment);
    void SetSharePassword(const QString &path, const QString &password);
    QStringList FurtherAddresses();
    void SetFurtherAddresses(const QStringList &addresses);
    QList<QVariantMap> CheckNetwork();
    QVariantMap Probe(const QString &address);
    void AllowNetwork();
    void ShareOnEveryNetwork(bool everywhere);
    qulonglong Ping(const QString &computer);
    bool ForgetIdentity(const QString &computer);
    bool AllowInTheClear(const QString &computer, bool allowed);
    void Quit();

Q_SIGNALS:
    void PeerAppeared(const QVariantMap &peer);
    void PeerLeft(const QVariantMap &peer);
    // A computer went quiet (not heard within two announcements) or is
    // heard again: its online flag changed.
    void PeerOnlineChanged(const QVariantMap &peer);
    // What this computer knows of a computer's channel changed.
    void PeerChannelChanged(const QVariantMap &peer);
    void RecordsAdded(qulonglong request, const QList<QVariantMap> &records);
    void RowsArrived(qulonglong request, uint count);
    void RequestEnded(qulonglong request, const QString &outcome);
    void DownloadAdded(const QVariantMap &entry);
    void DownloadChanged(const QVariantMap &entry);
    void DownloadRemoved(qulonglong id);
    void QueueFinished();
    void PingLine(qulonglong request, uint index, const QString &line);
    void PingEnded(qulonglong request, const QVariantMap &statistics);
    // A caller asked the program to end; its reply has gone.
    void quitRequested();

private:
    // A list request or search of one caller on the bus.
    struct Request
    {
        QString caller; // the caller's unique bus name
        std::unique_ptr<ShareBrowser> browser;
        bool ended = false;
        bool noShares = false;
    };
    struct PingRequest
    {
        QString caller;
        std::unique_ptr<PingRun> run;
    };
    // Requests a caller may hold at once, and all callers together: the
    // oldest goes first.
    static constexpr int RequestsPerCaller = 8;
    static constexpr int RequestsInAll = 64;

    // Each fails the call (when it came from the bus) and returns false.
    bool fail(const char *error, const QString &text);
    bool invalid(const QString &text);
    // The address of a computer of the peer tree given by address or by a
    // name only one address claims; empty after failing the call.
    QString computerAddress(const QString &computer);
    Request &newRequest();
    // The caller's request with that id, or nothing after failing the call.
    ShareBrowser *callersBrowser(qulonglong id);
    void endRequest(qulonglong id, const QString &outcome);
    void forgetCaller(const QString &caller);
    // The options of a queueing call, or nothing after failing it.
    struct QueueOptions
    {
        bool overwrite = false;
        bool noClobber = false;
        bool withSubfolders = false;
        QString password;
    };
    std::optional<QueueOptions> queueOptions(const QVariantMap &options, bool folder);
    // A folder of this computer given by a caller, cleaned; empty after
    // failing the call.
    QString checkedFolder(const QString &folder);
    bool checkedOwner(const QString &owner);
    QList<qulonglong> queueChoice(qulonglong requestId, const QString &owner, DownloadChoice choice,
                                  const QString &folder, const QueueOptions &options,
                                  bool namesMustBeFound, QList<QVariantMap> &notQueued);
    QList<qulonglong> planAndPlace(const ShareBrowser &request, const DownloadChoice &choice,
                                   const QString &destination, const QueueOptions &options,
                                   bool namesMustBeFound, QList<QVariantMap> &notQueued);
    // The ids of the list among ids, or nothing after failing the call
    // for those it does not know.
    std::optional<QList<quint64>> knownIds(const QList<qulonglong> &ids);
    int shareRow(const QString &path) const;
    QVariantMap peerOf(const QString &workgroup, const Peer &peer) const;
    void watchPeers();
    void tellOnlineChanges();
    // The properties as they are now, and PropertiesChanged for those
    // that changed since they were last told.
    QVariantMap properties() const;
    void tellChangedProperties();

    CorvinaCore &m_core;
    QDBusConnection m_bus; // where the calls come from and the late replies go
    // A call whose reply waited (for a listing's end) and is answered now:
    // failures and the reply go to it.
    std::optional<QDBusMessage> m_replayed;
    qint64 m_startedAt = QDateTime::currentMSecsSinceEpoch();
    QTimer m_onlineWatch;
    QHash<QString, bool> m_online; // by address, as last told
    bool m_replayDeferred = false; // its reply waits once more (a password)
    bool m_replayFailed = false;
    std::map<qulonglong, Request> m_requests;
    std::map<qulonglong, PingRequest> m_pings;
    quint64 m_lastPingId = 0;
    QDBusServiceWatcher *m_callers = nullptr; // requests end with their caller
    QVariantMap m_toldProperties;
    // Entries whose received bytes changed since they were last told: told
    // together every ProgressTellMs; a change of state is told at once.
    QSet<quint64> m_progressed;
    QTimer m_progressTell;
    static constexpr int ProgressTellMs = 100;
};

} // namespace corvina
