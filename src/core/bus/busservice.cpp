/*
 * Offers the program's core to other processes over D-Bus: incoming calls become core calls, and
 * core signals become bus signals, with rows turned into maps or structs on the way. Searches,
 * listings and pings are kept per calling bus name, capped or dropped when that caller leaves.
 * Errors go through one helper that also answers calls whose reply was put off. Such late replies
 * rest on a copied call message and a signal that finishes the work, so each path must answer its
 * call exactly once. The service is built through a factory, which exports the object before
 * claiming the bus name.
 */
#include "bus/busservice.h"

#include "app/corvinacore.h"
#include "bus/bustexts.h"
#include "bus/busvalues.h"
#include "bus/core1adaptor.h"
#include "common/asciitext.h"
#include "diagnostics/networkchecktexts.h"
#include "platform/freedmemory.h"
#include "registry/registrytexts.h"
#include "registry/sharepassword.h"

#include "busnames.h"
#include "programidentity.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace corvina {

namespace {

QString key(const char *name)
{
    return QLatin1StringView(name);
}

bool isIpv4Address(const QString &text)
{
    QHostAddress address;
    return text.count(u'.') == 3 && address.setAddress(text) &&
           address.protocol() == QAbstractSocket::IPv4Protocol;
}

QVariantMap notQueuedEntry(const QString &path, const char *reason, const QString &message,
                           const QString &target)
{
    return {{key("path"), path},
            {key("reason"), key(reason)},
            {key("message"), message},
            {key("target"), target}};
}

} // namespace

BusService::BusService(CorvinaCore &core, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_core(core), m_bus(std::move(bus))
{
    // Qt D-Bus can only marshal container and struct types that were registered. This has to
    // happen before the object is exported, or signals and replies that carry these types could
    // not be sent.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<QList<qulonglong>>();
    qDBusRegisterMetaType<BusRow>();
    qDBusRegisterMetaType<QList<BusRow>>();
    DownloadEngine &engine = m_core.downloads();
    const DownloadList &list = engine.list();
    connect(&list, &DownloadList::entryAdded, this, [this, &list](quint64, int row) {
        Q_EMIT DownloadAdded(busDownload(list.entry(row)));
    });
    connect(&list, &DownloadList::entryChanged, this, [this, &list](quint64 id, int row) {
        m_progressed.remove(id); // told with it
        Q_EMIT DownloadChanged(busDownload(list.entry(row)));
    });
    // Bytes flow many times a second for each entry: a caller hears the
    // count a few times a second, not every step.
    m_progressTell.setSingleShot(true);
    m_progressTell.setInterval(ProgressTellMs);
    // Only the id is noted here; the entry is read when the timer fires, so a hundred steps of one
    // download within an interval become one signal with the latest count.
    connect(&list, &DownloadList::receivedChanged, this, [this](quint64 id, int) {
        m_progressed.insert(id);
        // A running timer is left alone. Restarting it at each step would push the deadline ahead
        // for as long as bytes flow, and nothing would be told until they paused.
        if (!m_progressTell.isActive())
            m_progressTell.start();
    });
    connect(&m_progressTell, &QTimer::timeout, this, [this, &list] {
        // The set is swapped out before anything is emitted, so an id added during the loop lands
        // in a fresh set and waits for the next tick. An entry removed in the meantime is no
        // longer found by its id and is passed over.
        for (quint64 id : std::exchange(m_progressed, {})) {
            if (const DownloadEntry *entry = list.entryWithId(id))
                Q_EMIT DownloadChanged(busDownload(*entry));
        }
    });
    connect(&list, &DownloadList::entryRemoved, this,
            [this](quint64 id, int) { Q_EMIT DownloadRemoved(id); });
    connect(&engine, &DownloadEngine::queueFinished, this, &BusService::QueueFinished);
    connect(&engine, &DownloadEngine::queueRunningChanged, this,
            &BusService::tellChangedProperties);
    connect(&m_core, &CorvinaCore::localAddressChanged, this, &BusService::tellChangedProperties);
    connect(&m_core, &CorvinaCore::sharingChanged, this, &BusService::tellChangedProperties);
    connect(&m_core, &CorvinaCore::downloadDirChanged, this, &BusService::tellChangedProperties);
    // The baseline for later comparisons. Without it the first change of one property would be
    // announced as a change of all that have a value.
    m_toldProperties = properties();
    watchPeers();
    m_callers = new QDBusServiceWatcher(this);
    m_callers->setConnection(m_bus);
    // Only the departure of a bus name matters here: it is the cue to free what that caller held.
    m_callers->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_callers, &QDBusServiceWatcher::serviceUnregistered, this, &BusService::forgetCaller);
}

BusService::~BusService() = default;

// Returns the exported service, owned by the given parent, or null when the bus is not connected
// or a registration fails. On failure nothing stays behind on the bus path.
BusService *BusService::exportCore(CorvinaCore &core, QObject *owner, QDBusConnection bus)
{
    if (!bus.isConnected())
        return nullptr;
    auto *service = new BusService(core, bus, owner);
    new Core1Adaptor(service);
    // The object comes first and the name second, so a client that sees the name appear already
    // finds the object behind it. The adaptor must exist by then too, because registering the
    // object exports the adaptors attached to it. If the name is refused, the path has to be
    // released again.
    if (!bus.registerObject(QLatin1StringView(BusPath), service) ||
        !bus.registerService(QLatin1StringView(BusServiceName))) {
        bus.unregisterObject(QLatin1StringView(BusPath));
        delete service;
        return nullptr;
    }
    return service;
}

// Sends an error for the call at hand and always returns false, so a check can end in "return
// fail(...)". During a replayed call the bus context no longer belongs to that call, so the stored
// message is answered and the failure is noted, which keeps queueChoice from sending a second
// reply. Called from within the process, it sends nothing.
bool BusService::fail(const char *error, const QString &text)
{
    if (m_replayed) {
        m_replayFailed = true;
        m_bus.send(m_replayed->createErrorReply(QLatin1StringView(error), text));
    } else if (calledFromDBus()) {
        sendErrorReply(QLatin1StringView(error), text);
    }
    return false;
}

bool BusService::invalid(const QString &text)
{
    return fail(BusErrorInvalidArgs, text);
}

// --- Properties ---

QString BusService::version() const
{
    return QLatin1StringView(ProgramVersion);
}

QString BusService::computerName() const
{
    return m_core.env().computerName;
}

QString BusService::workgroup() const
{
    return m_core.env().workgroupName;
}

QString BusService::address() const
{
    return m_core.env().localIp;
}

QString BusService::downloadFolder() const
{
    return m_core.env().downloadDir;
}

bool BusService::queueRunning() const
{
    return m_core.downloads().isQueueRunning();
}

// D-Bus strings have no null, so an unknown network is told as an empty text.
QString BusService::network() const
{
    const NetworkIdentity present = m_core.thisNetwork();
    return present.isValid() ? present.text() : QString();
}

QString BusService::subnet() const
{
    return m_core.thisNetwork().network;
}

QString BusService::gateway() const
{
    return m_core.thisNetwork().gateway;
}

QString BusService::gatewayHardware() const
{
    return m_core.thisNetwork().gatewayHardware;
}

QString BusService::identity() const
{
    return m_core.identity().isValid() ? m_core.identity().code() : QString();
}

bool BusService::sharesHere() const
{
    return m_core.sharesOnThisNetwork();
}

bool BusService::sharesEverywhere() const
{
    return m_core.sharesOnEveryNetwork();
}

// The snapshot that tellChangedProperties compares. A property has its changes announced only when
// it is listed here, under the name it carries on the bus.
QVariantMap BusService::properties() const
{
    return {{key("Version"), version()},
            {key("ComputerName"), computerName()},
            {key("Workgroup"), workgroup()},
            {key("Address"), address()},
            {key("DownloadFolder"), downloadFolder()},
            {key("QueueRunning"), queueRunning()},
            {key("Network"), network()},
            {key("Subnet"), subnet()},
            {key("Gateway"), gateway()},
            {key("GatewayHardware"), gatewayHardware()},
            {key("SharesHere"), sharesHere()},
            {key("SharesEverywhere"), sharesEverywhere()}};
}

// Sends just the properties whose values differ from the last telling. It may be called freely:
// when two core signals follow from one change, the second call finds no difference and sends
// nothing.
void BusService::tellChangedProperties()
{
    const QVariantMap now = properties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A name missing from the old snapshot yields an invalid variant, which differs from a
        // real value, so it counts as changed.
        if (m_toldProperties.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_toldProperties = now;
    if (changed.isEmpty())
        return;
    // Qt D-Bus does not emit this standard signal for exported properties by itself, so it is put
    // together by hand.
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1StringView(BusPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The last argument is the list of properties that changed without their value being told. It
    // stays empty because the new values travel along.
    signal << QString::fromLatin1(BusInterface) << changed << QStringList();
    m_bus.send(signal);
}

// --- Computers ---

QVariantMap BusService::peerOf(const QString &workgroup, const Peer &peer) const
{
    // The time a peer was heard is kept on the directory's own clock, while callers get wall-clock
    // time. The age is therefore taken on the first clock and subtracted from the second: heard at
    // 60000 with the clock at 90000 gives 30 seconds before now. A negative age is cut to 0, so
    // the result never lies in the future.
    const qint64 ago = m_core.peers().clockMs() - peer.heardAtMs;
    QVariantMap map =
        busPeer(workgroup, peer, QDateTime::currentMSecsSinceEpoch() - qMax<qint64>(ago, 0),
                !m_core.peers().isQuiet(peer));
    // The channel as this computer knows it: a token, and the codes of the
    // identity proved and of the one pinned for the name.
    std::optional<ChannelDirectory::Status> channel;
    if (ChannelDirectory *channels = m_core.channels())
        channel = channels->status(peer.address);
    // The channel status is looked up by address, and the address may since have passed to a
    // computer of another name. Such a status is dropped, so that the identity of one computer is
    // not shown under the name of another.
    if (channel && channel->computer != peer.name)
        channel.reset();
    // With no status, the state reads "none" and both identity codes stay empty, so the map has
    // the same keys for each peer.
    map.insert(key("channel"),
               channel ? ChannelDirectory::stateToken(channel->state) : key("none"));
    map.insert(key("identity"), channel && !channel->proven.isEmpty()
                                    ? verificationCode(channel->proven)
                                    : QString());
    map.insert(key("pinnedIdentity"), channel && !channel->pinned.isEmpty()
                                          ? verificationCode(channel->pinned)
                                          : QString());
    map.insert(key("clearAllowed"), m_core.allowsInTheClear(peer.name));
    return map;
}

// Returns what the directory says about forgetting the name. Without a channel directory an error
// has already been sent by the time false is returned, and the error is what the bus caller
// receives.
bool BusService::ForgetIdentity(const QString &computer)
{
    ChannelDirectory *channels = m_core.channels();
    if (!channels) {
        fail(BusErrorRefused, BusTexts::noChannel());
        return false;
    }
    return channels->forget(trimBlanks(computer));
}

bool BusService::AllowInTheClear(const QString &computer, bool allowed)
{
    if (!m_core.channels()) {
        fail(BusErrorRefused, BusTexts::noChannel());
        return false;
    }
    return m_core.allowInTheClear(trimBlanks(computer), allowed);
}

void BusService::watchPeers()
{
    const PeerDirectory &peers = m_core.peers();
    connect(&peers, &PeerDirectory::peerAdded, this, [this, &peers](quint64, int group, int row) {
        const Workgroup &g = peers.workgroups().at(group);
        Q_EMIT PeerAppeared(peerOf(g.name, g.peers.at(row)));
    });
    // The departed peer comes with the signal itself, as it can no longer be looked up by row in
    // the directory.
    connect(&peers, &PeerDirectory::peerRemoved, this,
            [this](const Peer &peer, const QString &workgroup) {
                Q_EMIT PeerLeft(peerOf(workgroup, peer));
            });
    // A vanished workgroup has no signal of its own on the bus; it is told as the departure of
    // each peer it still held.
    connect(&peers, &PeerDirectory::workgroupRemoved, this, [this](const Workgroup &group) {
        for (const Peer &peer : group.peers)
            Q_EMIT PeerLeft(peerOf(group.name, peer));
    });
    // Going quiet is the absence of a datagram: looked at a few times a
    // minute (an announcement comes every 30 s).
    m_onlineWatch.setInterval(5000);
    connect(&m_onlineWatch, &QTimer::timeout, this, &BusService::tellOnlineChanges);
    // The core reports only an address, so the peers are searched for it, and each entry with that
    // address is told with its workgroup.
    connect(&m_core, &CorvinaCore::channelStatusChanged, this, [this](const QString &address) {
        for (const Workgroup &group : m_core.peers().workgroups()) {
            for (const Peer &peer : group.peers) {
                if (peer.address == address)
                    Q_EMIT PeerChannelChanged(peerOf(group.name, peer));
            }
        }
    });
    m_onlineWatch.start();
}

// Compares the online state of each peer with that of the previous tick. A change is therefore
// told up to one interval late.
void BusService::tellOnlineChanges()
{
    QHash<QString, bool> now;
    for (const QVariantMap &peer : Peers()) {
        const QString address = peer.value(QStringLiteral("address")).toString();
        const bool online = peer.value(QStringLiteral("online")).toBool();
        now.insert(address, online);
        const auto before = m_online.constFind(address);
        // An address seen for the first time is only recorded: PeerAppeared has carried its online
        // state already.
        if (before != m_online.constEnd() && *before != online)
            Q_EMIT PeerOnlineChanged(peer);
    }
    // Replacing the whole map also drops the addresses of peers that are gone, so a peer that
    // returns later counts as new again.
    m_online = std::move(now);
}

QList<QVariantMap> BusService::Peers()
{
    QList<QVariantMap> peers;
    for (const Workgroup &group : m_core.peers().workgroups()) {
        for (const Peer &peer : group.peers)
            peers.append(peerOf(group.name, peer));
    }
    return peers;
}

// Turns an address or a name into the address of a computer that was heard. An empty result means
// that the error has been sent, so callers just return.
QString BusService::computerAddress(const QString &computer)
{
    const QString wanted = trimBlanks(computer);
    if (wanted.isEmpty()) {
        invalid(BusTexts::unknownComputer(computer));
        return {};
    }
    QStringList byName;
    for (const QVariantMap &peer : Peers()) {
        const QString address = peer.value(key("address")).toString();
        // An exact address match wins at once, even when a name matched earlier in the loop.
        if (address == wanted)
            return address;
        // Names are compared without regard to ASCII case, so "alpha" finds "ALPHA". The matches
        // are collected rather than returned, because only the full list shows whether the name is
        // unique.
        if (asciiUpper(peer.value(key("name")).toString()) == asciiUpper(wanted))
            byName.append(address);
    }
    if (byName.size() == 1)
        return byName.first();
    // Two computers claim the name: an impostor may be the first heard.
    if (byName.size() > 1)
        fail(BusErrorNotFound, BusTexts::ambiguousName(computer, byName));
    else
        fail(BusErrorUnknownComputer, BusTexts::unknownComputer(computer));
    return {};
}

// --- Lists and searches ---

BusService::Request &BusService::newRequest()
{
    // Makes and registers a request for the current caller, first dropping older ones to stay
    // within the limits. An in-process call has an empty caller name and is counted under it.
    const QString caller = calledFromDBus() ? message().service() : QString();
    // The oldest requests go first: neither one caller nor many hold more
    // rows than a few windows would.
    int callersCount = 0;
    for (const auto &[id, request] : m_requests)
        callersCount += request.caller == caller ? 1 : 0;
    for (auto it = m_requests.begin();
         it != m_requests.end() &&
         (callersCount >= RequestsPerCaller || int(m_requests.size()) >= RequestsInAll);) {
        // While only the caller is at its limit, the requests of others are stepped over and its
        // own earliest one goes. Once the total is at its limit, the earliest request goes whoever
        // holds it. The loop ends as soon as both counts are below their limits, so room is left
        // for the new one.
        if (it->second.caller == caller || int(m_requests.size()) >= RequestsInAll) {
            callersCount -= it->second.caller == caller ? 1 : 0;
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
    auto browser = std::make_unique<ShareBrowser>();
    ShareBrowser &request = *browser;
    const qulonglong id = request.id();
    // The handler holds a plain reference to the browser. That is sound because the browser is the
    // sender: its connections end when it is destroyed.
    connect(&request, &ShareBrowser::rowsAdded, this, [this, &request, id](int first, int count) {
        // In signals of a bounded size, however many rows came at once.
        QList<QVariantMap> records;
        qsizetype bytes = 0;
        for (int row = first; row < first + count && row < request.recordCount(); ++row) {
            const ShareRecord &record = request.record(row);
            const qsizetype size = busRecordBytes(record);
            // The bound is tested only when the batch already holds something, so a record larger
            // than the bound still goes out, alone. Were the bound 100, records of 40, 40 and 30
            // would go as two signals: the first two together, then the third.
            if (!records.isEmpty() && bytes + size > BusRecordsBytesBound) {
                Q_EMIT RecordsAdded(id, records);
                records.clear();
                bytes = 0;
            }
            records.append(busRecord(record));
            bytes += size;
        }
        if (!records.isEmpty())
            Q_EMIT RecordsAdded(id, records);
        // Comes after the records themselves and carries the total so far, for clients that count
        // rows or fetch them by page.
        Q_EMIT RowsArrived(id, uint(request.recordCount()));
    });
    // The request is looked up by id instead of being captured, because it may have been dropped
    // from the map. The flag is read when the outcome is chosen.
    connect(&request, &ShareBrowser::noSharesAnswered, this, [this, id] {
        const auto it = m_requests.find(id);
        if (it != m_requests.end())
            it->second.noShares = true;
    });
    const auto ended = [this, id, &request] {
        const auto it = m_requests.find(id);
        if (it == m_requests.end())
            return;
        const bool listing = request.asked() == ShareBrowser::Asked::OneComputer;
        // The order matters: rows outweigh a "no shares" answer, and that outweighs silence. Only
        // with neither does the kind of request decide, so a silent computer gives "no-answer" and
        // a search without hits gives "nothing-found".
        const QString outcome = request.recordCount() > 0 ? key("answered")
                                : it->second.noShares     ? key("no-shares")
                                : listing                 ? key("no-answer")
                                                          : key("nothing-found");
        endRequest(id, outcome);
    };
    // Both signals lead to the same handler, and one request may raise both. endRequest lets only
    // the first through.
    connect(&request, &ShareBrowser::answersEnded, this, ended);
    connect(&request, &ShareBrowser::nothingFound, this, ended);
    // Moving the pointer into the map leaves the browser at its heap address, so the references
    // captured above stay valid.
    Request &kept = m_requests[id];
    kept.caller = caller;
    kept.browser = std::move(browser);
    // Each bus name is watched once, however many requests it has. For a caller already gone, the
    // clean-up is queued rather than called directly, since it would destroy the request that is
    // about to be returned and used.
    if (!caller.isEmpty() && !m_callers->watchedServices().contains(caller)) {
        m_callers->addWatchedService(caller);
        // A caller that left before it was watched is never reported.
        if (m_bus.interface() && !m_bus.interface()->isServiceRegistered(caller))
            QMetaObject::invokeMethod(
                this, [this, caller] { forgetCaller(caller); }, Qt::QueuedConnection);
    }
    return kept;
}

// Tells the end of a request at most once. The flag is exchanged in the same test, so a second
// end, or one for a request already dropped, does nothing.
void BusService::endRequest(qulonglong id, const QString &outcome)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || std::exchange(it->second.ended, true))
        return;
    Q_EMIT RequestEnded(id, outcome);
}

// Finds a request only for the caller that made it. Someone else's id gets the same error as an id
// that does not exist. The pointer is borrowed: it is good only until the request is erased. On
// null the error has been sent.
ShareBrowser *BusService::callersBrowser(qulonglong id)
{
    const QString caller = calledFromDBus() ? message().service() : QString();
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || it->second.caller != caller) {
        fail(BusErrorNotFound, BusTexts::unknownRequest(id));
        return nullptr;
    }
    return it->second.browser.get();
}

// Runs when a bus name leaves, and drops its requests and pings with the objects they own.
void BusService::forgetCaller(const QString &caller)
{
    const auto ended =
        std::erase_if(m_requests, [&](const auto &entry) { return entry.second.caller == caller; });
    std::erase_if(m_pings, [&](const auto &entry) { return entry.second.caller == caller; });
    // The watch goes with the requests, so that newRequest or Ping sets a new one should the name
    // come back.
    m_callers->removeWatchedService(caller);
    // Handing memory back is worth it only when search results were freed; pings alone do not
    // trigger it.
    if (ended > 0)
        returnFreedMemory();
}

qulonglong BusService::ListShares(const QString &computer)
{
    // An address not heard yet may be asked as well: only its own answers
    // are taken.
    const QString wanted = trimBlanks(computer);
    const QString address = isIpv4Address(wanted) ? wanted : computerAddress(computer);
    if (address.isEmpty())
        return 0;
    // The request is made only once the address is known. Making it may evict an older request of
    // the caller, which a mistyped name should not cost.
    Request &request = newRequest();
    // By now the request is in the map with its handlers connected, so even an answer that comes
    // at once is told under the right id.
    m_core.listShares(*request.browser, address);
    return request.browser->id();
}

qulonglong BusService::Search(const QString &pattern)
{
    // A query the rules refuse makes no request (and ends none of the caller's).
    const SearchQueryCheck check = checkSearchQuery(pattern);
    if (check.refused) {
        fail(BusErrorRefused, check.message.isEmpty() ? BusTexts::refusedQuery() : check.message);
        return 0;
    }
    Request &request = newRequest();
    m_core.searchShares(*request.browser, pattern);
    return request.browser->id();
}

// Returns all rows of a request in one reply, or refuses when they do not fit, for callers that do
// not page.
QList<QVariantMap> BusService::Records(qulonglong requestId)
{
    uint next = 0;
    QList<QVariantMap> records = RecordPage(requestId, 0, next);
    // Never a list cut short without a word: more than one page is read
    // page by page.
    const ShareBrowser *request = callersBrowser(requestId);
    // After the page, "next" is the first row not delivered. With 250 rows, a value of 250 means
    // that all were read, while 180 means that 70 were left out, and the call is refused.
    if (request && next < uint(request->recordCount())) {
        fail(BusErrorRefused, BusTexts::morePagesThanOne());
        return {};
    }
    return records;
}

// Returns the rows from a given index up to the size bound and sets where to go on. A reader
// passes "next" back as "from" until it reaches the row count; a start past the end gives an empty
// page and leaves "next" as it was. Rows are appended while a request runs, so an empty page does
// not prove that it has ended.
QList<QVariantMap> BusService::RecordPage(qulonglong requestId, uint from, uint &next)
{
    QList<QVariantMap> records;
    next = from;
    ShareBrowser *request = callersBrowser(requestId);
    if (!request)
        return records;
    const QList<ShareRecord> &all = request->records();
    qsizetype bytes = 0;
    for (qsizetype i = from; i < all.size(); ++i) {
        const qsizetype size = busRecordBytes(all[i]);
        // As in the record signals, the first row is taken whatever its size. Otherwise a single
        // large row would give an empty page and the reader would never get past it.
        if (!records.isEmpty() && bytes + size > BusRecordsBytesBound)
            break;
        records.append(busRecord(all[i]));
        bytes += size;
        next = uint(i + 1);
    }
    return records;
}

// The same paging as RecordPage, with each row as a compact struct instead of a dictionary.
QList<BusRow> BusService::Rows(qulonglong requestId, uint from, uint &next)
{
    QList<BusRow> rows;
    next = from;
    ShareBrowser *request = callersBrowser(requestId);
    if (!request)
        return rows;
    const QList<ShareRecord> &all = request->records();
    qsizetype bytes = 0;
    for (qsizetype i = from; i < all.size(); ++i) {
        // The dictionary's bound holds the struct's all the more.
        const qsizetype size = busRecordBytes(all[i]);
        if (!rows.isEmpty() && bytes + size > BusRecordsBytesBound)
            break;
        rows.append(busRow(all[i]));
        bytes += size;
        next = uint(i + 1);
    }
    return rows;
}

void BusService::EndRequest(qulonglong requestId)
{
    if (callersBrowser(requestId)) {
        // Erasing destroys the browser. A queueing call still waiting for this listing is answered
        // from the browser's destroyed signal.
        m_requests.erase(requestId);
        returnFreedMemory();
    }
}

// --- Downloads ---

std::optional<BusService::QueueOptions> BusService::queueOptions(const QVariantMap &options,
                                                                 bool folder)
{
    QueueOptions o;
    // Options are read strictly: one unknown key or wrong type refuses the whole call, so a
    // misspelled option is never silently ignored. The type is tested before toBool because a
    // variant would convert: the text "true" for "overwrite" is an error here, not a yes.
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        const QMetaType type = it.value().metaType();
        const bool boolean = type.id() == QMetaType::Bool;
        if (it.key() == u"overwrite" && boolean)
            o.overwrite = it.value().toBool();
        else if (it.key() == u"noClobber" && boolean)
            o.noClobber = it.value().toBool();
        else if (it.key() == u"withSubfolders" && boolean && folder)
            o.withSubfolders = it.value().toBool();
        else if (it.key() == u"password" && type.id() == QMetaType::QString)
            o.password = it.value().toString();
        else {
            // A known option of the wrong type is told as such.
            const bool known = it.key() == u"overwrite" || it.key() == u"noClobber" ||
                               it.key() == u"password" || (it.key() == u"withSubfolders" && folder);
            invalid(known ? BusTexts::optionOfType(it.key(), it.key() == u"password" ? u's' : u'b')
                          : BusTexts::unknownOption(it.key()));
            return std::nullopt;
        }
    }
    return o;
}

// Checks a destination and returns its tidied form, so "/data/in/../out/" becomes "/data/out".
// Relative paths are refused because they would be resolved against this process's working
// directory, not the caller's. The folder must exist already. An empty result means that the error
// has been sent.
QString BusService::checkedFolder(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder)) {
        invalid(BusTexts::notAbsolute(folder));
        return {};
    }
    const QString clean = QDir::cleanPath(folder);
    if (!QFileInfo(clean).isDir()) {
        fail(BusErrorNotFound, BusTexts::noSuchFolder(folder));
        return {};
    }
    return clean;
}

// The right side runs only for a bad address; it sends the error and yields false, so the result
// can be used directly as the check.
bool BusService::checkedOwner(const QString &owner)
{
    return isIpv4Address(owner) || invalid(BusTexts::notAnAddress(owner));
}

namespace {

// Describes for the caller one file that was not queued: a fixed token for programs and a message
// for people.
QVariantMap busNotQueued(const NotQueued &n)
{
    QString message;
    switch (n.reason) {
    case NotQueuedReason::UnsafeName:
        message = BusTexts::unsafeName(n.path);
        break;
    case NotQueuedReason::NotListed:
        message = BusTexts::notListedFile(n.path);
        break;
    case NotQueuedReason::Ambiguous:
        message = BusTexts::severalFiles(n.path, n.candidates);
        break;
    case NotQueuedReason::AlreadyListed:
        message = BusTexts::alreadyListed(elidedPeerText(n.owner), elidedPeerText(n.name, 80));
        break;
    case NotQueuedReason::SameTarget:
        message = BusTexts::sameTarget(n.target);
        break;
    case NotQueuedReason::Exists:
        message = BusTexts::exists(n.target);
        break;
    case NotQueuedReason::PasswordNeeded:
        message = BusTexts::passwordNeeded(n.path);
        break;
    case NotQueuedReason::WrongPassword:
        message = BusTexts::wrongPassword();
        break;
    }
    // The reason passed here is only a placeholder. The insert below replaces it with the token
    // that belongs to the enum value.
    QVariantMap entry = notQueuedEntry(n.path, "", message, n.target);
    entry.insert(key("reason"), notQueuedToken(n.reason));
    // An id of 0 means that no download in the list stands in the way. Otherwise the caller gets
    // its id and target and can act on that entry.
    if (n.entryId != 0) {
        entry.insert(key("id"), QVariant::fromValue<qulonglong>(n.entryId));
        entry.insert(key("entryTarget"), n.entryTarget);
    }
    if (!n.candidates.isEmpty())
        entry.insert(key("candidates"), n.candidates);
    return entry;
}

// Keeping an existing file outranks overwriting it, so with both options set nothing is
// overwritten. With neither, a partial file is continued.
ExistingFile existingFileOf(bool overwrite, bool noClobber)
{
    return noClobber   ? ExistingFile::Keep
           : overwrite ? ExistingFile::Overwrite
                       : ExistingFile::Resume;
}

} // namespace

// The one queueing path of the bus: the core's order plans the choice;
// what is protected is judged off the main thread before anything is
// queued, so that a retry with the right password finds nothing half done;
// the reply goes out when the order is placed.
QList<qulonglong> BusService::queueChoice(qulonglong requestId, const QString &owner,
                                          DownloadChoice choice, const QString &folder,
                                          const QueueOptions &options, bool namesMustBeFound,
                                          QList<QVariantMap> &notQueued)
{
    // The folder is checked first, and the request only if the folder passed. When both are bad,
    // just one error is sent, as a call can have only one reply.
    const QString destination = checkedFolder(folder);
    ShareBrowser *request = destination.isEmpty() ? nullptr : callersBrowser(requestId);
    if (!request)
        return {};
    choice.owner = owner;
    // A folder is planned from its whole listing: while rows still come,
    // the reply waits for the listing's end.
    const bool wholeFolder = std::any_of(choice.names.begin(), choice.names.end(),
                                         [](const QString &name) { return name.endsWith(u'\\'); });
    if (wholeFolder && request->awaitsAnswers() && calledFromDBus()) {
        setDelayedReply(true);
        // The message is copied because the bus context ends when this method returns, and both
        // handlers below need it to answer later.
        const QDBusMessage call = message();
        const QPointer<ShareBrowser> watched(request);
        // Shared by the two handlers. Whichever comes first sets it, so the call gets one reply
        // whether the listing ends or the request is dropped before that.
        auto replied = std::make_shared<bool>(false);
        connect(request, &QObject::destroyed, this, [this, call, replied, requestId] {
            if (!std::exchange(*replied, true))
                m_bus.send(call.createErrorReply(QLatin1StringView(BusErrorNotFound),
                                                 BusTexts::unknownRequest(requestId)));
        });
        connect(
            request, &ShareBrowser::answersEnded, this,
            [this, call, watched, replied, choice, destination, options, namesMustBeFound] {
                if (!watched || std::exchange(*replied, true))
                    return;
                // From here until the reset, fail() answers the stored call. The two flags report
                // whether planAndPlace has left the reply to the password check or has already
                // sent an error; only if neither happened is the reply sent here.
                m_replayed = call;
                m_replayDeferred = false;
                m_replayFailed = false;
                QList<QVariantMap> told;
                const QList<qulonglong> ids =
                    planAndPlace(*watched, choice, destination, options, namesMustBeFound, told);
                if (!m_replayDeferred && !m_replayFailed)
                    m_bus.send(
                        call.createReply({QVariant::fromValue(ids), QVariant::fromValue(told)}));
                // Must be cleared on the way out, or the next error of an unrelated call would be
                // sent to this one.
                m_replayed.reset();
            },
            Qt::SingleShotConnection);
        return {};
    }
    return planAndPlace(*request, choice, destination, options, namesMustBeFound, notQueued);
}

// Plans the order, settles its password, then places it. Nothing is queued before the refusals
// have been passed. The result is returned directly when no file is protected; otherwise it is
// empty and the reply follows once the check is finished.
QList<qulonglong> BusService::planAndPlace(const ShareBrowser &request,
                                           const DownloadChoice &choice, const QString &destination,
                                           const QueueOptions &options, bool namesMustBeFound,
                                           QList<QVariantMap> &notQueued)
{
    DownloadOrders &orders = m_core.downloadOrders();
    const OrderPlan plan = orders.plan(request, choice, destination);
    for (const NotQueued &n : plan.notPlanned) {
        // With exact names, one that is missing or ambiguous refuses the whole order. Other
        // reasons, such as a file already in the list, do not stop it: they are passed on by
        // placeAll and the rest is queued.
        if (namesMustBeFound &&
            (n.reason == NotQueuedReason::NotListed || n.reason == NotQueuedReason::Ambiguous)) {
            fail(BusErrorNotFound, choice.withSubfolders || n.path.endsWith(u'\\')
                                       ? BusTexts::notListedFolder(n.path)
                                       : BusTexts::notListedFile(n.path));
            return {};
        }
    }
    // Without a password there is nothing to verify, so the call is refused at once, naming the
    // first protected file as an example of what needs one.
    if (plan.anyProtected() && options.password.isEmpty()) {
        const auto protectedFile =
            std::find_if(plan.files.begin(), plan.files.end(), [](const PlannedDownload &p) {
                return !trimBlanks(p.record.password).isEmpty();
            });
        fail(BusErrorPasswordNeeded, BusTexts::passwordNeeded(protectedFile->record.directory +
                                                              protectedFile->record.name));
        return {};
    }
    // The plan and options are captured by value because this may run long after the method has
    // returned, from the finished signal. The core's orders object is fetched anew for the same
    // reason.
    const auto placeAll = [this, plan, destination, options](const PasswordVerification *check,
                                                             QList<QVariantMap> &told) {
        DownloadOrders &orders = m_core.downloadOrders();
        QList<qulonglong> ids;
        for (const NotQueued &n : plan.notPlanned)
            told.append(busNotQueued(n));
        for (const PlannedDownload &file : plan.files) {
            // The password goes only to files that the check has matched. When there was no check,
            // files are placed with an empty one, even if the caller gave a password.
            const DownloadOrders::Placed one =
                orders.place(file, existingFileOf(options.overwrite, options.noClobber),
                             check && check->matches(file.record) ? options.password : QString());
            if (one.notQueued)
                told.append(busNotQueued(*one.notQueued));
            else
                ids.append(one.id);
        }
        // Called once for the whole batch, after the loop, with the ids that were really placed.
        orders.placed({ids.begin(), ids.end()}, destination);
        return ids;
    };
    if (!plan.anyProtected())
        return placeAll(nullptr, notQueued);
    // The reply waits for the password's verdict.
    QList<ShareRecord> records;
    for (const PlannedDownload &file : plan.files)
        records.append(file.record);
    PasswordVerification *check = orders.verify(records, options.password, this);
    // In a replay, message() no longer refers to the call being served, so the stored one is
    // taken. The copy is needed either way, since the verdict comes later.
    const QDBusMessage call = m_replayed ? *m_replayed : message();
    // Tells the waiting handler in queueChoice not to reply: the finished handler below does it.
    // Its call was already marked as delayed, so only a fresh bus call has to be marked here.
    if (m_replayed)
        m_replayDeferred = true;
    else if (calledFromDBus())
        setDelayedReply(true);
    connect(check, &PasswordVerification::finished, this, [this, check, plan, call, placeAll] {
        // Deleted from the event loop, because the object is still emitting the signal that led
        // here, and its matches are read below.
        check->deleteLater();
        // One file that does not match refuses the entire order before any is placed, so the
        // caller can repeat it unchanged with another password.
        const bool wrong =
            std::any_of(plan.files.begin(), plan.files.end(),
                        [check](const PlannedDownload &p) { return !check->matches(p.record); });
        if (wrong) {
            m_bus.send(call.createErrorReply(QLatin1StringView(BusErrorWrongPassword),
                                             BusTexts::wrongPassword()));
            return;
        }
        QList<QVariantMap> told;
        const QList<qulonglong> ids = placeAll(check, told);
        // The two values follow the method's signature: first the returned ids, then the list of
        // what was not queued.
        m_bus.send(call.createReply({QVariant::fromValue(ids), QVariant::fromValue(told)}));
    });
    return {};
}

QList<qulonglong> BusService::QueueFiles(qulonglong requestId, const QString &owner,
                                         const QStringList &paths, const QString &folder,
                                         const QVariantMap &optionMap,
                                         QList<QVariantMap> &notQueued)
{
    const std::optional<QueueOptions> options = queueOptions(optionMap, false);
    if (!options || !checkedOwner(owner))
        return {};
    DownloadChoice choice;
    // Files by their full paths only: a name here is never a folder.
    for (const QString &path : paths) {
        // A full path has a separator, but not at its end: Music\song.mp3 passes, while song.mp3
        // alone and a path that closes with a separator are refused. The first bad path ends the
        // call before anything is planned.
        if (path.endsWith(u'\\') || !path.contains(u'\\')) {
            fail(BusErrorNotFound, BusTexts::notListedFile(path));
            return {};
        }
    }
    choice.names = paths;
    choice.withSubfolders = false;
    return queueChoice(requestId, owner, choice, folder, *options, true, notQueued);
}

// Queues one folder of a listing. The closing separator is what marks a name as a folder for
// queueChoice, which then waits for the complete listing before planning.
QList<qulonglong> BusService::QueueFolder(qulonglong requestId, const QString &owner,
                                          const QString &folder, const QString &target,
                                          const QVariantMap &optionMap,
                                          QList<QVariantMap> &notQueued)
{
    const std::optional<QueueOptions> options = queueOptions(optionMap, true);
    if (!options || !checkedOwner(owner))
        return {};
    DownloadChoice choice;
    // A folder, with or without its trailing separator, as the caller wrote it.
    choice.names = {folder.endsWith(u'\\') ? folder : folder + u'\\'};
    choice.withSubfolders = options->withSubfolders;
    return queueChoice(requestId, owner, choice, target, *options, true, notQueued);
}

// The lenient form: names may be files or folders, the owner may be left empty, and names that are
// not found are reported in the out list instead of failing the call.
QList<qulonglong> BusService::Queue(qulonglong requestId, const QString &owner,
                                    const QStringList &names, const QString &folder,
                                    const QVariantMap &optionMap, QList<QVariantMap> &notQueued)
{
    const std::optional<QueueOptions> options = queueOptions(optionMap, true);
    if (!options || (!owner.isEmpty() && !checkedOwner(owner)))
        return {};
    DownloadChoice choice;
    choice.names = names;
    // Subfolders are included unless the caller says otherwise: with the option absent this is
    // true whatever the default in the options struct, and only an explicit false turns it off.
    choice.withSubfolders = !optionMap.contains(key("withSubfolders")) || options->withSubfolders;
    return queueChoice(requestId, owner, choice, folder, *options, false, notQueued);
}

QList<QVariantMap> BusService::Downloads()
{
    QList<QVariantMap> entries;
    for (const DownloadEntry &e : m_core.downloads().list().entries())
        entries.append(busDownload(e));
    return entries;
}

// Lets a list of ids through only if each is in the download list, so the methods below act on all
// of the request or none of it. Asked for 3, 7 and 9 with only 3 known, it sends an error naming
// "7, 9" and returns nothing. An empty list passes.
std::optional<QList<quint64>> BusService::knownIds(const QList<qulonglong> &ids)
{
    QStringList unknown;
    QList<quint64> known;
    for (qulonglong id : ids) {
        if (m_core.downloads().list().entryWithId(id))
            known.append(id);
        else
            unknown.append(QString::number(id));
    }
    if (!unknown.isEmpty()) {
        fail(BusErrorNotFound, BusTexts::unknownEntries(unknown.join(u", ")));
        return std::nullopt;
    }
    return known;
}

QList<qulonglong> BusService::StartDownloads(const QList<qulonglong> &ids)
{
    const std::optional<QList<quint64>> known = knownIds(ids);
    if (!known)
        return {};
    // The answer is taken from what the engine reports, not from what was asked, so the caller can
    // compare the two.
    const QList<quint64> started = m_core.downloads().requeue(*known);
    return {started.begin(), started.end()};
}

// Like StartDownloads, but each id that was not started comes back with a token for the reason.
QList<qulonglong> BusService::StartDownloadsTold(const QList<qulonglong> &ids, bool fromStart,
                                                 QList<QVariantMap> &refused)
{
    const std::optional<QList<quint64>> known = knownIds(ids);
    if (!known)
        return {};
    const DownloadEngine::Requeued result = m_core.downloads().requeueTold(*known, fromStart);
    for (const auto &[id, why] : result.refused)
        refused.append({{QStringLiteral("id"), qulonglong(id)},
                        {QStringLiteral("reason"), startRefusalToken(why)}});
    return {result.started.begin(), result.started.end()};
}

QList<qulonglong> BusService::StopDownloads(const QList<qulonglong> &ids)
{
    const std::optional<QList<quint64>> known = knownIds(ids);
    if (!known)
        return {};
    const QList<quint64> stopped = m_core.downloads().stopEntries(*known);
    return {stopped.begin(), stopped.end()};
}

QList<qulonglong> BusService::RemoveDownloads(const QList<qulonglong> &ids)
{
    const std::optional<QList<quint64>> known = knownIds(ids);
    if (!known)
        return {};
    const QList<quint64> kept = m_core.downloads().remove(*known);
    QList<qulonglong> removed;
    // The engine reports which entries it kept, while the caller wants those that went: asked for
    // 3, 5 and 8 with 5 kept, the answer is 3 and 8.
    for (quint64 id : *known) {
        if (!kept.contains(id))
            removed.append(id);
    }
    return removed;
}

QList<qulonglong> BusService::ClearFinished()
{
    const QList<quint64> removed = m_core.downloads().clearFinished();
    return {removed.begin(), removed.end()};
}

// --- Shares ---

QList<QVariantMap> BusService::Shares()
{
    QList<QVariantMap> shares;
    for (const ShareEntry &e : m_core.registry().entries())
        shares.append(busShare(e));
    return shares;
}

// Finds the row of a share by path, or -1. Both sides are cleaned first, so "/srv/pub/" finds
// "/srv/pub". The row is a position in the current list, so it must be used before the registry
// changes.
int BusService::shareRow(const QString &path) const
{
    const QString wanted = QDir::cleanPath(path);
    const QList<ShareEntry> &entries = m_core.registry().entries();
    for (int row = 0; row < entries.size(); ++row) {
        if (QDir::cleanPath(ShareRegistry::fullPath(entries[row])) == wanted)
            return row;
    }
    return -1;
}

void BusService::AddShare(const QString &path, const QString &comment, const QString &password)
{
    if (!QDir::isAbsolutePath(path)) {
        invalid(BusTexts::notAbsolute(path));
        return;
    }
    const QString clean = QDir::cleanPath(path);
    // A path that does not exist is no folder either and is passed on as a file; addEntry reports
    // it as missing, which becomes the not-found error below.
    const bool folder = QFileInfo(clean).isDir();
    // The password is scrambled before it is handed over, except for an empty one, which stays
    // empty.
    switch (m_core.registry().addEntry(clean, comment,
                                       password.isEmpty() ? QString() : scramblePassword(password),
                                       folder ? ShareKind::Folder : ShareKind::File)) {
    case AddShareResult::Added:
        return;
    case AddShareResult::Missing:
        fail(BusErrorNotFound, BusTexts::noSuchPath(path));
        return;
    case AddShareResult::Duplicate:
        fail(BusErrorRefused, BusTexts::alreadyShared(path));
        return;
    case AddShareResult::Unstorable:
        fail(BusErrorRefused, BusTexts::unstorableName(path));
        return;
    case AddShareResult::Full:
        fail(BusErrorRefused, RegistryTexts::full(ShareRegistryLimit));
        return;
    }
}

void BusService::RemoveShare(const QString &path)
{
    const int row = shareRow(path);
    if (row < 0)
        fail(BusErrorNotFound, BusTexts::notShared(path));
    else
        m_core.registry().removeRows({row});
}

void BusService::SetShareComment(const QString &path, const QString &comment)
{
    const int row = shareRow(path);
    if (row < 0)
        fail(BusErrorNotFound, BusTexts::notShared(path));
    else
        m_core.registry().setComment({row}, comment);
}

void BusService::SetSharePassword(const QString &path, const QString &password)
{
    const int row = shareRow(path);
    if (row < 0)
        fail(BusErrorNotFound, BusTexts::notShared(path));
    else
        m_core.registry().setPassword({row}, password);
}

// --- Further addresses and the network ---

QStringList BusService::FurtherAddresses()
{
    QStringList texts;
    for (const FurtherAddress &entry : m_core.furtherAddresses())
        texts.append(entry.text());
    return texts;
}

// Replaces the whole list of further addresses, or changes nothing when one of them is refused.
void BusService::SetFurtherAddresses(const QStringList &addresses)
{
    QList<FurtherAddress> list;
    QStringList refused;
    for (const QString &entry : addresses) {
        // Each entry is checked together with those accepted before it, so the check can take the
        // earlier ones of this same call into account.
        const FurtherAddressParse parsed = m_core.checkFurtherAddress(entry, list);
        if (parsed.entry)
            list.append(*parsed.entry);
        else
            refused.append(parsed.error);
    }
    // Refusals are gathered first and told together, one to a line, so the caller can correct all
    // of them in one go.
    if (!refused.isEmpty()) {
        invalid(refused.join(u'\n'));
        return;
    }
    if (!m_core.setFurtherAddresses(list))
        fail(BusErrorFailed, FurtherAddressTexts::cannotSave(m_core.env().iniPath));
}

// Collects the checks that can be answered at once, then waits for the one on receiving. The empty
// return value is not sent, because the reply is marked as delayed.
QList<QVariantMap> BusService::CheckNetwork()
{
    NetworkCheck &check = m_core.networkCheck();
    const NetworkSummary summary = check.summary();
    QList<QVariantMap> rows;
    // This row must stay first, and be added unconditionally: the late result is inserted right
    // behind it.
    rows.append(busCheck(key("address"), NetworkCheckTexts::ownAddressCheck(), std::nullopt,
                         summary.localIp +
                             (summary.interfaceName.isEmpty()
                                  ? QString()
                                  : u" (" + summary.interfaceName + u", " + summary.network + u')'),
                         {}));
    for (const FurtherAddressUse &f : summary.further)
        rows.append(busCheck(key("further-address"), NetworkCheckTexts::furtherAddressCheck(),
                             std::nullopt, f.text + u" -> " + f.target, f.unused));
    rows.append(busCheck(key("file-server-ports"), NetworkCheckTexts::fileServerPortsCheck(),
                         check.checkFileServerPorts()));
    rows.append(busCheck(key("receive-buffer"), NetworkCheckTexts::receiveBufferCheck(),
                         check.checkReceiveBuffer()));
    for (const HeardComputer &h : check.recentlyHeard())
        rows.append(busCheck(key("heard-computer"), NetworkCheckTexts::heardComputerCheck(),
                             std::nullopt, h.address + u' ' + h.name + u' ' + h.workgroup, {}));

    // The reply waits for this computer's own announcement to come back.
    setDelayedReply(true);
    const QDBusMessage call = message();
    // The handler has to disconnect itself, but its handle exists only after connect has returned.
    // The shared holder is captured while empty and filled by the assignment.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        &check, &NetworkCheck::receivingChecked, this,
        [this, call, rows, connection](const CheckResult &result) mutable {
            QObject::disconnect(*connection);
            // Position 1 puts the result directly after this computer's own address, ahead of the
            // rows that were gathered before it.
            rows.insert(1, busCheck(key("receiving"), NetworkCheckTexts::receivingCheck(), result));
            m_bus.send(call.createReply(QVariant::fromValue(rows)));
        });
    // Started only after the handler is connected, so a result that comes at once is not missed.
    // The signal carries no id: calls that wait at the same time are all answered by the next
    // result.
    check.checkReceiving();
    return {};
}

QVariantMap BusService::Probe(const QString &address)
{
    const FurtherAddressParse parsed = parseFurtherAddress(address);
    // A network entry is valid as a further address but is not one computer to probe, so it gets
    // its own message; text that cannot be parsed gets the parser's error.
    if (!parsed.entry || parsed.entry->isNetwork()) {
        invalid(parsed.entry ? NetworkCheckTexts::notOneComputer(address).finding : parsed.error);
        return {};
    }
    NetworkCheck &check = m_core.networkCheck();
    setDelayedReply(true);
    const QDBusMessage call = message();
    // Each caller's probe runs on its own; its result is known by its id.
    const quint64 probe = check.probe(address);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&check, &NetworkCheck::probeFinished, this,
                [this, call, connection, probe, address](quint64 id, const QString &,
                                                         const CheckResult &result) {
                    // Results of other probes pass through here too. They are ignored and the
                    // connection stays until this probe's own result arrives.
                    if (id != probe)
                        return;
                    QObject::disconnect(*connection);
                    m_bus.send(call.createReply(QVariant::fromValue(busCheck(
                        key("computer"), NetworkCheckTexts::computerCheck(address), result))));
                });
    return {};
}

void BusService::AllowNetwork()
{
    if (!m_core.allowThisNetwork())
        fail(BusErrorFailed, BusTexts::networkNotSaved());
    // Runs after a failure as well, which is harmless: unchanged properties send no signal.
    tellChangedProperties();
}

void BusService::ShareOnEveryNetwork(bool everywhere)
{
    if (!m_core.setShareOnEveryNetwork(everywhere))
        fail(BusErrorFailed, BusTexts::choiceNotSaved());
    tellChangedProperties();
}

// --- Ping and the end ---

qulonglong BusService::Ping(const QString &computer)
{
    // As in ListShares, a full address is used as it stands, while a name must belong to a
    // computer that was heard.
    const QString wanted = trimBlanks(computer);
    const QString address = isIpv4Address(wanted) ? wanted : computerAddress(computer);
    if (address.isEmpty())
        return 0;
    std::unique_ptr<PingRun> run = m_core.createPingRun();
    QString failure;
    // Set up before an id is given out, so a failure leaves neither an entry nor a used number
    // behind, and the caller gets the text of the failure.
    if (!run->setUp(&failure)) {
        fail(BusErrorFailed, failure);
        return 0;
    }
    const qulonglong id = ++m_lastPingId;
    PingRun *pinging = run.get();
    // Numbered: a client may get a burst of signals in another order.
    const auto lines = std::make_shared<uint>(0);
    connect(pinging, &PingRun::lineAdded, this,
            [this, id, lines](const QString &line) { Q_EMIT PingLine(id, (*lines)++, line); });
    connect(pinging, &PingRun::runningChanged, this, [this, id, pinging, lines](bool running) {
        // The signal also comes when the run starts; only its stop leads to the statistics.
        if (running)
            return;
        const PingRun::Statistics s = pinging->statistics();
        // "lines" is the number of lines sent. They are numbered from 0, so a total of 5 means
        // numbers 0 to 4, and a client can tell whether some are still on their way.
        Q_EMIT PingEnded(id, {{key("transmitted"), s.transmitted},
                              {key("received"), s.received},
                              {key("lost"), s.lost},
                              {key("min"), s.smallestMs},
                              {key("avg"), s.averageMs},
                              {key("max"), s.largestMs},
                              {key("lines"), *lines}});
        // The run goes from the event loop: it is the one reporting now.
        QMetaObject::invokeMethod(
            this, [this, id] { m_pings.erase(id); }, Qt::QueuedConnection);
    });
    const QString caller = calledFromDBus() ? message().service() : QString();
    // Stored before the start is queued, because the start looks the run up by its id.
    m_pings[id] = PingRequest{caller, std::move(run)};
    if (!caller.isEmpty() && !m_callers->watchedServices().contains(caller))
        m_callers->addWatchedService(caller);
    // The caller has the id before the first line comes.
    QMetaObject::invokeMethod(
        this,
        [this, id, address] {
            // The caller may leave between the reply and this point, and forgetCaller then erases
            // its pings. In that case nothing is started.
            const auto it = m_pings.find(id);
            if (it != m_pings.end())
                it->second.run->start(address);
        },
        Qt::QueuedConnection);
    return id;
}

void BusService::Quit()
{
    // Queued so that this method returns, and its reply can go out, before the program is asked to
    // end.
    QMetaObject::invokeMethod(this, &BusService::quitRequested, Qt::QueuedConnection);
}

} // namespace corvina
