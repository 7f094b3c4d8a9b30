/*
 * Serves the core over D-Bus: calls from other programs are checked, passed to the core and mostly
 * answered as rows of text. A list request or search gets a ShareBrowser of its own, kept in
 * m_requests with the bus name of its caller; later calls name its id to read its rows or queue
 * downloads from them, while new rows go out as signals. A request lasts until newer ones push it
 * out or its caller leaves the bus. Errors go through fail(), which sends the reply itself.
 */
#include "bus/busadaptor.h"

#include "app/corvinacore.h"
#include "common/asciitext.h"
#include "downloads/downloadtexts.h"
#include "registry/sharepassword.h"

#include "busnames.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace corvina {

namespace {

// An error name of its own, so that a client can tell a missing password from a wrong one and ask
// the user for it.
constexpr char PasswordNeeded[] = "org.example.corvina.Error.PasswordNeeded";

QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

// A row on the bus carries no field names, so clients depend on this order. The last field tells
// whether the record is protected, as "1" or "0"; the password field itself is not put into the
// row.
QStringList recordRow(const ShareRecord &r)
{
    PasswordCheck check;
    return {r.name,
            r.size,
            r.comment,
            r.directory,
            r.owner,
            r.ownerIp,
            check.protects(r) ? QStringLiteral("1") : QStringLiteral("0")};
}

} // namespace

BusAdaptor::BusAdaptor(CorvinaCore &core, QDBusConnection bus, QObject *parent)
    : QDBusAbstractAdaptor(parent), m_core(core), m_bus(std::move(bus))
{
    setAutoRelaySignals(false);
    DownloadEngine &engine = m_core.downloads();
    // When rowOf() gives no row for the id, nothing is emitted. New and changed entries are told
    // alike, with the full row, so a client needs no further call.
    const auto changed = [this](quint64 id) {
        if (const std::optional<int> row = m_core.downloads().queue().rowOf(id))
            Q_EMIT DownloadChanged(id, downloadRow(*row));
    };
    connect(&engine.queue(), &DownloadQueueModel::entryAdded, this, changed);
    connect(&engine.queue(), &DownloadQueueModel::entryChanged, this, changed);
    connect(&engine, &DownloadEngine::queueFinished, this, &BusAdaptor::QueueFinished);
    m_callers = new QDBusServiceWatcher(this);
    m_callers->setConnection(m_bus);
    m_callers->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_callers, &QDBusServiceWatcher::serviceUnregistered, this, &BusAdaptor::forgetCaller);
}

BusAdaptor::~BusAdaptor() = default;

// The signals are connected before the request is returned, so what the core does with it
// afterwards is already reported. The reference is good until the request is erased from
// m_requests, which a later call of this method can do.
ShareBrowser &BusAdaptor::newRequest(const QDBusMessage &message)
{
    const QString caller = message.service();
    // The oldest requests go first: neither one caller nor many hold more
    // rows than a few windows would.
    int callersCount = 0;
    for (const auto &[id, request] : m_requests)
        callersCount += request.caller == caller ? 1 : 0;
    // Walks from the front and stops once there is room for one more under both limits. While the
    // total is at its limit, whatever entry comes next goes; when just the caller's own limit is
    // reached, other callers' entries are stepped over. With limits of, say, 3 and 10, a caller
    // holding 3 of 5 requests loses its first one and the other callers keep their 2. An erased
    // browser is destroyed, and its id is then answered as unknown.
    for (auto it = m_requests.begin();
         it != m_requests.end() &&
         (callersCount >= RequestsPerCaller || int(m_requests.size()) >= RequestsInAll);) {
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
    // The reference to the browser cannot outlive it here, because the connection ends when its
    // sender is destroyed. The second bound keeps record() within the list if it holds fewer rows
    // than the signal told.
    connect(&request, &ShareBrowser::rowsAdded, this, [this, &request, id](int first, int count) {
        BusTable rows;
        for (int row = first; row < first + count && row < request.list().rowCount(); ++row)
            rows.append(recordRow(request.list().record(row)));
        Q_EMIT RecordsAdded(id, rows);
    });
    connect(&request, &ShareBrowser::answersEnded, this, [this, id] { Q_EMIT AnswersEnded(id); });
    // Nobody answered: the views are emptied and the request ends.
    connect(&request, &ShareBrowser::nothingFound, this, [this, id] { Q_EMIT AnswersEnded(id); });
    m_requests.emplace(id, Request{caller, std::move(browser)});
    if (!caller.isEmpty() && !m_callers->watchedServices().contains(caller)) {
        // If the caller turns out to be gone, forgetting it is queued, not done at once: it
        // destroys the browser that this method is about to return and the calling method is about
        // to use.
        m_callers->addWatchedService(caller);
        // A caller that left before it was watched is never reported.
        if (m_bus.interface() && !m_bus.interface()->isServiceRegistered(caller))
            QMetaObject::invokeMethod(
                this, [this, caller] { forgetCaller(caller); }, Qt::QueuedConnection);
    }
    return request;
}

// Another caller's id gets the same error as an unknown one, so the answer does not reveal that
// such a request exists. On null the error has already been sent.
ShareBrowser *BusAdaptor::callersRequest(qulonglong id, const QDBusMessage &message)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || it->second.caller != message.service()) {
        fail(message, BusErrorNotFound, text(u"알 수 없는 요청입니다: ") + QString::number(id));
        return nullptr;
    }
    return it->second.browser.get();
}

void BusAdaptor::forgetCaller(const QString &caller)
{
    std::erase_if(m_requests, [&](const auto &entry) { return entry.second.caller == caller; });
    m_callers->removeWatchedService(caller);
}

bool BusAdaptor::exportCore(CorvinaCore &core, QObject *host, QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    qDBusRegisterMetaType<QList<QStringList>>();
    qDBusRegisterMetaType<QList<qulonglong>>();
    new BusAdaptor(core, bus, host);
    // The object is put on the bus before the name is claimed, so that a client that sees the name
    // appear finds the object there.
    if (!bus.registerObject(QLatin1StringView(BusPath), host))
        return false;
    return bus.registerService(QLatin1StringView(BusService));
}

void BusAdaptor::fail(const QDBusMessage &message, const char *error, const QString &why)
{
    // Keeps Qt from sending the method's return value as a second reply to the same call; this is
    // why a method can return an empty value or 0 after fail().
    message.setDelayedReply(true);
    m_bus.send(message.createErrorReply(QLatin1StringView(error), why));
}

// Flattens two levels, groups and the computers in them, into group name, computer name and
// address. ListShares() reads the fields by these positions.
BusTable BusAdaptor::Peers()
{
    BusTable rows;
    const PersonTreeModel &tree = m_core.persons();
    const QModelIndex root = tree.root();
    for (int g = 0; g < tree.rowCount(root); ++g) {
        const QModelIndex group = tree.index(g, 0, root);
        for (int c = 0; c < tree.rowCount(group); ++c) {
            const PersonInfo *computer = tree.info(tree.index(c, 0, group));
            rows.append({tree.info(group)->name, computer->name, computer->address});
        }
    }
    return rows;
}

qulonglong BusAdaptor::ListShares(const QString &computer, const QDBusMessage &message)
{
    const QString wanted = trimBlanks(computer);
    QList<QStringList> byName;
    QString address;
    // An exact address wins at once, even if earlier rows matched by name. A name is compared
    // without regard to ASCII case and is taken only if one computer bears it: with "PC1" at two
    // addresses, "pc1" is refused, while either address works.
    for (const QStringList &peer : Peers()) {
        if (peer[2] == wanted) {
            address = peer[2];
            break;
        }
        if (asciiUpper(peer[1]) == asciiUpper(wanted))
            byName.append(peer);
    }
    if (address.isEmpty() && byName.size() == 1)
        address = byName[0][2];
    if (address.isEmpty()) {
        // Two computers claim the name: an impostor may be the first heard.
        if (byName.size() > 1)
            fail(message, BusErrorNotFound,
                 text(u"이 이름의 컴퓨터가 여럿입니다. 주소로 지정하세요: ") + computer);
        else
            fail(message, BusErrorNotFound, text(u"알 수 없는 컴퓨터입니다: ") + computer);
        return 0;
    }
    // Made only once the address is known, because a new request may push out an older one.
    ShareBrowser &request = newRequest(message);
    m_core.listShares(request, address);
    return request.id();
}

qulonglong BusAdaptor::Search(const QString &pattern, const QDBusMessage &message)
{
    // A query the rules refuse makes no request (and ends none of the caller's).
    const SearchQueryCheck check = checkSearchQuery(pattern);
    if (check.refused) {
        fail(message, BusErrorRefused,
             check.message.isEmpty() ? text(u"검색할 수 없는 검색어입니다.") : check.message);
        return 0;
    }
    ShareBrowser &request = newRequest(message);
    m_core.searchShares(request, pattern);
    return request.id();
}

// Gives the rows held at the moment of the call; later ones are told by RecordsAdded. A request
// with no rows yet gives an empty table, not an error.
BusTable BusAdaptor::Records(qulonglong requestId, const QDBusMessage &message)
{
    BusTable rows;
    if (ShareBrowser *request = callersRequest(requestId, message)) {
        for (const ShareRecord &record : request->list().records())
            rows.append(recordRow(record));
    }
    return rows;
}

// Hands the plan to the queue; the call fails when nothing of it was added,
// saying why.
QList<qulonglong> BusAdaptor::queue(const QList<PlannedDownload> &plan, bool overwrite,
                                    const QString &password, const QDBusMessage &message)
{
    if (plan.isEmpty()) {
        fail(message, BusErrorRefused, text(u"다운받을 파일이 하나도 없습니다"));
        return {};
    }
    QStringList refused;
    QList<qulonglong> ids;
    PasswordCheck check;
    // A refused file does not stop the others: of three files with one already in the list, two
    // ids come back and no error is sent. The refusals are collected for the case that nothing was
    // added.
    for (const PlannedDownload &planned : plan) {
        const ShareRecord &r = planned.record;
        const DownloadEngine::Addition addition = m_core.downloads().addDownload(
            r.name, r.owner, r.ownerIp, r.directory, planned.localTarget, overwrite,
            check.protects(r) ? scramblePassword(password) : QString());
        switch (addition.outcome) {
        case DownloadEngine::Addition::Outcome::Added:
            ids.append(addition.id);
            break;
        case DownloadEngine::Addition::Outcome::AlreadyListed:
            refused.append(text(u"이미 '") + elidedPeerText(r.owner) + text(u"'님의 \"") +
                           elidedPeerText(r.name, 80) +
                           text(u"\"파일은\n다운로드 목록에 있습니다."));
            break;
        case DownloadEngine::Addition::Outcome::SameTarget:
            refused.append(text(u"다운로드 목록의 다른 파일이 이미 같은 곳에 저장됩니다:\n") +
                           planned.localTarget);
            break;
        }
    }
    m_core.downloads().handOver();
    if (ids.isEmpty())
        fail(message, BusErrorRefused, refused.join(u'\n'));
    return ids;
}

// A folder of this computer given by a caller: absolute, cleaned, there.
QString BusAdaptor::checkedFolder(const QString &folder) const
{
    // A relative path would be taken from the working directory of this process, which need not be
    // the caller's. An empty result means an unusable folder, and the calling methods turn it into
    // a refusal.
    if (!QDir::isAbsolutePath(folder))
        return {};
    const QString clean = QDir::cleanPath(folder);
    return QFileInfo(clean).isDir() ? clean : QString();
}

QList<qulonglong> BusAdaptor::QueueFiles(qulonglong requestId, const QString &ownerAddress,
                                         const QStringList &paths, const QString &targetFolder,
                                         bool overwrite, const QString &password,
                                         const QDBusMessage &message)
{
    ShareBrowser *request = callersRequest(requestId, message);
    if (!request)
        return {};
    const QString folder = checkedFolder(targetFolder);
    if (folder.isEmpty()) {
        fail(message, BusErrorRefused, text(u"받을 폴더를 정확히 지정하세요"));
        return {};
    }
    const ShareListModel &list = request->list();
    QList<ShareRecord> chosen;
    PasswordCheck check;
    // The paths are looked up and judged first, and queue() is reached only if they all pass, so
    // one unknown path leaves the download list as it was.
    for (const QString &path : paths) {
        int found = -1;
        // Address and path are matched together, since two computers can share the same path.
        // Directory and name are joined without a separator, so "C:\Data\" and "a.txt" match
        // "C:\Data\a.txt". The first fitting row is taken.
        for (int row = 0; row < list.rowCount() && found < 0; ++row) {
            const ShareRecord &r = list.record(row);
            if (r.ownerIp == ownerAddress && r.directory + r.name == path)
                found = row;
        }
        if (found < 0) {
            fail(message, BusErrorNotFound, text(u"목록에 없는 파일입니다: ") + path);
            return {};
        }
        // Passwords are judged before anything is queued, so a retry with
        // the right one finds nothing half done.
        const ShareRecord &record = list.record(found);
        if (check.protects(record) && password.isEmpty()) {
            fail(message, PasswordNeeded, text(u"비밀번호가 필요한 파일입니다: ") + path);
            return {};
        }
        if (check.protects(record) && !check.matches(record, password)) {
            fail(message, BusErrorRefused, text(u"비밀번호가 일치하지 않습니다."));
            return {};
        }
        chosen.append(record);
    }
    return queue(planFiles(chosen, {folder, overwrite}), overwrite, password, message);
}

QList<qulonglong> BusAdaptor::QueueFolder(qulonglong requestId, const QString &ownerAddress,
                                          const QString &folder, const QString &targetFolder,
                                          bool overwrite, bool withSubfolders,
                                          const QString &password, const QDBusMessage &message)
{
    ShareBrowser *request = callersRequest(requestId, message);
    if (!request)
        return {};
    const QString destination = checkedFolder(targetFolder);
    if (destination.isEmpty()) {
        fail(message, BusErrorRefused, text(u"받을 폴더를 정확히 지정하세요"));
        return {};
    }
    const QList<ShareRecord> &records = request->list().records();
    QString owner;
    PasswordCheck check;
    bool needsPassword = false;
    bool wrongPassword = false;
    // One pass finds the owner's name, by which the tree files its nodes, and judges the passwords
    // of the files in question. For "C:\Data\", a row in "C:\Data\Music\" is judged only when
    // withSubfolders is set.
    for (const ShareRecord &r : records) {
        if (r.ownerIp != ownerAddress)
            continue;
        owner = r.owner;
        const bool inside = withSubfolders ? r.directory.startsWith(folder) : r.directory == folder;
        if (inside && check.protects(r)) {
            // The two flags exclude each other, as one needs an empty password and the other a
            // non-empty one. They are acted on after the folder lookup, so an unknown folder is
            // reported as such first.
            needsPassword |= password.isEmpty();
            wrongPassword |= !password.isEmpty() && !check.matches(r, password);
        }
    }
    const QModelIndex node = request->tree().indexOfFolder(owner, folder);
    // An address without rows leaves the owner empty. An empty folder is valid and stands for the
    // owner's own node.
    if (owner.isEmpty() || !node.isValid()) {
        fail(message, BusErrorNotFound, text(u"목록에 없는 폴더입니다: ") + folder);
        return {};
    }
    if (needsPassword || wrongPassword) {
        fail(message, needsPassword ? PasswordNeeded : BusErrorRefused,
             needsPassword ? text(u"비밀번호가 필요한 파일이 있습니다: ") + folder
                           : text(u"비밀번호가 일치하지 않습니다."));
        return {};
    }
    const NodePlan plan = planNode(request->list(), request->tree(), node, withSubfolders ? 2 : 1,
                                   {destination, overwrite});
    QList<PlannedDownload> files;
    for (const QList<PlannedDownload> &walk : plan.walks)
        files += walk;
    return queue(files, overwrite, password, message);
}

QStringList BusAdaptor::downloadRow(int row) const
{
    const DownloadQueueModel &queue = m_core.downloads().queue();
    if (row < 0 || row >= queue.rowCount())
        return {};
    const DownloadEntry &e = queue.entry(row);
    // Clients read these texts by position, so moving one changes what they get. The last is empty
    // unless the state is Failed, so an old failure is not reported for an entry in another state.
    return {e.fileName,
            downloadByteText(e.size),
            downloadByteText(e.received),
            downloadProgressText(e),
            downloadStateText(e),
            e.localTarget,
            e.ownerName,
            e.ownerIp,
            e.sourceFolder,
            QString::number(e.id),
            downloadStateToken(e.state),
            e.state == DownloadState::Failed ? downloadFailureToken(e.failure) : QString()};
}

BusTable BusAdaptor::Downloads()
{
    BusTable rows;
    for (int row = 0; row < m_core.downloads().queue().rowCount(); ++row)
        rows.append(downloadRow(row));
    return rows;
}

void BusAdaptor::StartAll()
{
    m_core.downloads().startAll();
}

void BusAdaptor::Stop()
{
    m_core.downloads().stop();
}

void BusAdaptor::StartDownloads(const QList<qulonglong> &ids, const QDBusMessage &message)
{
    const QList<quint64> chosen(ids.begin(), ids.end());
    // Unknown ids stop nothing: the queue stays as it is.
    if (m_core.downloads().queue().rowsOf(chosen).isEmpty())
        return fail(message, BusErrorNotFound, text(u"다운로드 목록에 없는 항목입니다."));
    if (m_core.downloads().start(chosen) == DownloadEngine::StartOutcome::Busy)
        fail(message, BusErrorRefused,
             text(u"다운로드가 진행 중입니다. 끝난 뒤에 다시 시작하세요."));
}

QList<qulonglong> BusAdaptor::RemoveDownloads(const QList<qulonglong> &ids)
{
    const QList<quint64> kept = m_core.downloads().remove(QList<quint64>(ids.begin(), ids.end()));
    return QList<qulonglong>(kept.begin(), kept.end());
}

BusTable BusAdaptor::Shares()
{
    BusTable rows;
    // The password itself is not sent, only whether there is one; nothing but blanks counts as
    // none.
    for (const ShareEntry &e : m_core.registry().entries())
        rows.append({ShareRegistryModel::fullPath(e), storedShareKind(e.kind), e.sizeText,
                     e.comment,
                     trimBlanks(e.password).isEmpty() ? QStringLiteral("0") : QStringLiteral("1")});
    return rows;
}

// Both sides are cleaned before they are compared, so "/srv/music/" finds a share filed as
// "/srv/music". Only text is compared: links are not resolved and case counts. The row holds just
// until the registry changes, so it is used at once.
int BusAdaptor::shareRow(const QString &path) const
{
    const QString wanted = QDir::cleanPath(path);
    const QList<ShareEntry> &entries = m_core.registry().entries();
    for (int row = 0; row < entries.size(); ++row) {
        if (QDir::cleanPath(ShareRegistryModel::fullPath(entries[row])) == wanted)
            return row;
    }
    return -1;
}

void BusAdaptor::AddShare(const QString &path, const QString &comment, const QString &password,
                          const QDBusMessage &message)
{
    const QFileInfo info(path);
    const QString clean = QDir::cleanPath(path);
    // A relative path is answered as missing without asking the registry. The kind follows what is
    // on the disk: whatever is not a directory is passed as File. An empty password is left empty
    // instead of being scrambled, so that Shares() reports the share as having none.
    const AddShareResult result =
        QDir::isAbsolutePath(path)
            ? m_core.registry().addEntry(
                  clean, comment, password.isEmpty() ? QString() : scramblePassword(password),
                  info.isDir() ? ShareKind::Folder : ShareKind::File)
            : AddShareResult::Missing;
    switch (result) {
    case AddShareResult::Added:
        return;
    case AddShareResult::Missing:
        return fail(message, BusErrorNotFound, text(u"그런 파일이나 폴더가 없습니다: ") + path);
    case AddShareResult::Duplicate:
        return fail(message, BusErrorRefused, text(u"이미 공유하고 있습니다: ") + path);
    case AddShareResult::Unstorable:
        return fail(message, BusErrorRefused,
                    text(u"';' 이나 제어 문자가 든 이름은 공유할 수 없습니다: ") + path);
    case AddShareResult::Full:
        return fail(message, BusErrorRefused, shareRegistryFullMessage());
    }
}

void BusAdaptor::RemoveShare(const QString &path, const QDBusMessage &message)
{
    const int row = shareRow(path);
    if (row < 0)
        return fail(message, BusErrorNotFound, text(u"공유하고 있지 않습니다: ") + path);
    m_core.registry().removeRowList({row});
}

void BusAdaptor::SetShareComment(const QString &path, const QString &comment,
                                 const QDBusMessage &message)
{
    const int row = shareRow(path);
    if (row < 0)
        return fail(message, BusErrorNotFound, text(u"공유하고 있지 않습니다: ") + path);
    m_core.registry().setComment({row}, comment);
}

void BusAdaptor::SetSharePassword(const QString &path, const QString &password,
                                  const QDBusMessage &message)
{
    const int row = shareRow(path);
    if (row < 0)
        return fail(message, BusErrorNotFound, text(u"공유하고 있지 않습니다: ") + path);
    m_core.registry().setPassword({row}, password);
}

QStringList BusAdaptor::SharingNetwork()
{
    const NetworkIdentity present = m_core.thisNetwork();
    // The text is empty when the present network has no valid identity; the two flags are filled
    // in all the same.
    return {present.isValid() ? present.text() : QString(),
            m_core.sharesOnThisNetwork() ? QStringLiteral("1") : QStringLiteral("0"),
            m_core.sharesOnEveryNetwork() ? QStringLiteral("1") : QStringLiteral("0")};
}

void BusAdaptor::AllowNetwork(const QDBusMessage &message)
{
    // The error does not mean that nothing was done: as its text says, sharing on this network
    // holds for this run, and only the saving failed.
    if (!m_core.allowThisNetwork())
        fail(message, BusErrorRefused,
             text(u"설정 파일에 저장할 수 없어 이번 실행에서만 이 네트워크에서 공유합니다."));
}

void BusAdaptor::ShareOnEveryNetwork(bool everywhere, const QDBusMessage &message)
{
    if (!m_core.setShareOnEveryNetwork(everywhere))
        fail(message, BusErrorRefused,
             text(u"설정 파일에 저장할 수 없어 이번 실행에서만 적용합니다."));
}

QStringList BusAdaptor::FurtherAddresses()
{
    QStringList texts;
    for (const FurtherAddress &entry : m_core.furtherAddresses())
        texts.append(entry.text());
    return texts;
}

QStringList BusAdaptor::SetFurtherAddresses(const QStringList &entries)
{
    QList<FurtherAddress> list;
    QStringList refused;
    for (const QString &entry : entries) {
        // The check is given the entries accepted so far in this call, not the list in force,
        // which is replaced as a whole below. A bad entry is left out and its error returned while
        // the others are still set; an empty input sets an empty list.
        const FurtherAddressParse parsed = m_core.checkFurtherAddress(entry, list);
        if (parsed.entry)
            list.append(*parsed.entry);
        else
            refused.append(parsed.error);
    }
    m_core.setFurtherAddresses(list);
    return refused;
}

BusTable BusAdaptor::CheckNetwork(const QDBusMessage &message)
{
    NetworkCheck &check = m_core.networkCheck();
    const NetworkSummary summary = check.summary();
    BusTable rows;
    rows.append(
        {text(u"이 컴퓨터의 주소"), QString(),
         summary.localIp + (summary.interfaceName.isEmpty()
                                ? QString()
                                : u" (" + summary.interfaceName + u", " + summary.network + u')'),
         QString()});
    for (const FurtherAddressUse &f : summary.further)
        rows.append({text(u"추가 주소"), QString(), f.text + u" -> " + f.target, f.unused});
    const CheckResult ports = check.checkFileServerPorts();
    rows.append({text(u"파일서버 포트"), verdictText(ports.verdict), ports.finding, ports.advice});
    const CheckResult buffer = check.checkReceiveBuffer();
    rows.append({text(u"받기 버퍼"), verdictText(buffer.verdict), buffer.finding, buffer.advice});
    for (const HeardComputer &h : check.recentlyHeard())
        rows.append({text(u"들린 컴퓨터"), QString(),
                     h.address + u' ' + h.name + u' ' + h.workgroup, QString()});

    // The reply waits for this computer's own announcement to come back.
    message.setDelayedReply(true);
    // The handler must disconnect itself, yet the connection exists only once connect() has
    // returned. The shared pointer lets the copy inside the lambda see the value filled in
    // afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&check, &NetworkCheck::receivingChecked, this,
                [this, message, rows, connection](const CheckResult &result) mutable {
                    // Without this, the result of a later check would send a second reply to the
                    // same message.
                    QObject::disconnect(*connection);
                    // Goes second, right after this computer's address, though it is known last.
                    // It changes the lambda's own copy of the rows, hence the mutable.
                    rows.insert(1, {text(u"이 컴퓨터의 받기"), verdictText(result.verdict),
                                    result.finding, result.advice});
                    m_bus.send(message.createReply(QVariant::fromValue(rows)));
                });
    // Started only after the connection is made, so that a result given at once is not lost. The
    // signal carries no id: with two calls waiting, the first result answers both.
    check.checkReceiving();
    return {};
}

QStringList BusAdaptor::Probe(const QString &address, const QDBusMessage &message)
{
    NetworkCheck &check = m_core.networkCheck();
    message.setDelayedReply(true);
    // Each caller's probe runs on its own; its result is known by its id.
    const quint64 probe = check.probe(address);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        &check, &NetworkCheck::probeFinished, this,
        [this, message, connection, probe](quint64 id, const QString &, const CheckResult &result) {
            // With two probes running, each handler hears both results; the one for the other id
            // is passed over and the connection stays for its own.
            if (id != probe)
                return;
            QObject::disconnect(*connection);
            m_bus.send(message.createReply(
                QStringList{verdictText(result.verdict), result.finding, result.advice}));
        });
    return {};
}

} // namespace corvina
