#include "bus/busadaptor.h"

#include "app/corvinacore.h"
#include "bus/collectingprompter.h"
#include "common/asciitext.h"
#include "downloads/downloadpicker.h"
#include "registry/sharepassword.h"

#include "busnames.h"

#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace corvina {

namespace {

constexpr char PasswordNeeded[] = "org.example.corvina.Error.PasswordNeeded";

QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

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

// The core's prompter is this call's while the call runs.
class PrompterSwap
{
public:
    PrompterSwap(CorvinaCore &core, Prompter *prompter) : m_core(core), m_old(core.prompter())
    {
        core.setPrompter(prompter);
    }
    ~PrompterSwap() { m_core.setPrompter(m_old); }

private:
    CorvinaCore &m_core;
    Prompter *m_old;
};

} // namespace

BusAdaptor::BusAdaptor(CorvinaCore &core, QDBusConnection bus, QObject *parent)
    : QDBusAbstractAdaptor(parent), m_core(core), m_bus(std::move(bus))
{
    setAutoRelaySignals(false);
    ShareBrowser &browser = m_core.browser();
    connect(&browser, &ShareBrowser::rowsAdded, this, [this](int first, int count) {
        BusTable rows;
        for (int row = first; row < first + count && row < m_core.browser().list().rowCount();
             ++row)
            rows.append(recordRow(m_core.browser().list().record(row)));
        Q_EMIT RecordsAdded(rows);
    });
    connect(&browser, &ShareBrowser::answersEnded, this, &BusAdaptor::AnswersEnded);
    DownloadEngine &engine = m_core.downloads();
    connect(&engine.queue(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    Q_EMIT DownloadChanged(row, downloadRow(row));
            });
    connect(&engine, &DownloadEngine::queueFinished, this, &BusAdaptor::QueueFinished);
}

bool BusAdaptor::exportCore(CorvinaCore &core, QObject *host, QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    qDBusRegisterMetaType<QList<QStringList>>();
    new BusAdaptor(core, bus, host);
    if (!bus.registerObject(QLatin1StringView(BusPath), host))
        return false;
    return bus.registerService(QLatin1StringView(BusService));
}

void BusAdaptor::fail(const QDBusMessage &message, const char *error, const QString &why)
{
    message.setDelayedReply(true);
    m_bus.send(message.createErrorReply(QLatin1StringView(error), why));
}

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

void BusAdaptor::ListShares(const QString &computer, const QDBusMessage &message)
{
    const QString wanted = trimBlanks(computer);
    QList<QStringList> byName;
    for (const QStringList &peer : Peers()) {
        if (peer[2] == wanted) {
            m_core.requestShareList(peer[1], peer[2]);
            return;
        }
        if (asciiUpper(peer[1]) == asciiUpper(wanted))
            byName.append(peer);
    }
    if (byName.size() == 1) {
        m_core.requestShareList(byName[0][1], byName[0][2]);
        return;
    }
    // Two computers claim the name: an impostor may be the first heard.
    if (byName.size() > 1)
        fail(message, BusErrorNotFound,
             text(u"이 이름의 컴퓨터가 여럿입니다. 주소로 지정하세요: ") + computer);
    else
        fail(message, BusErrorNotFound, text(u"알 수 없는 컴퓨터입니다: ") + computer);
}

void BusAdaptor::Search(const QString &pattern, const QDBusMessage &message)
{
    CollectingPrompter prompter;
    PrompterSwap swap(m_core, &prompter);
    if (!m_core.searchShares(pattern))
        fail(message, BusErrorRefused,
             prompter.told.isEmpty() ? text(u"검색할 수 없는 검색어입니다.")
                                     : prompter.told.join(u'\n'));
}

BusTable BusAdaptor::Records()
{
    BusTable rows;
    for (const ShareRecord &record : m_core.browser().list().records())
        rows.append(recordRow(record));
    return rows;
}

// A folder of this computer given by a caller: absolute, cleaned, there.
QString BusAdaptor::checkedFolder(const QString &folder) const
{
    if (!QDir::isAbsolutePath(folder))
        return {};
    const QString clean = QDir::cleanPath(folder);
    return QFileInfo(clean).isDir() ? clean : QString();
}

int BusAdaptor::QueueFiles(const QString &ownerAddress, const QStringList &paths,
                           const QString &targetFolder, bool overwrite, const QString &password,
                           const QDBusMessage &message)
{
    const QString folder = checkedFolder(targetFolder);
    if (folder.isEmpty()) {
        fail(message, BusErrorRefused, text(u"받을 폴더를 정확히 지정하세요"));
        return 0;
    }
    const ShareListModel &list = m_core.browser().list();
    QList<int> rows;
    PasswordCheck check;
    for (const QString &path : paths) {
        int found = -1;
        for (int row = 0; row < list.rowCount() && found < 0; ++row) {
            const ShareRecord &r = list.record(row);
            if (r.ownerIp == ownerAddress && r.directory + r.name == path)
                found = row;
        }
        if (found < 0) {
            fail(message, BusErrorNotFound, text(u"목록에 없는 파일입니다: ") + path);
            return 0;
        }
        // Passwords are judged before anything is queued, so a retry with
        // the right one finds nothing half done.
        const ShareRecord &record = list.record(found);
        if (check.protects(record) && password.isEmpty()) {
            fail(message, PasswordNeeded, text(u"비밀번호가 필요한 파일입니다: ") + path);
            return 0;
        }
        if (check.protects(record) && !check.matches(record, password)) {
            fail(message, BusErrorRefused, text(u"비밀번호가 일치하지 않습니다."));
            return 0;
        }
        rows.append(found);
    }
    CollectingPrompter prompter(password);
    PrompterSwap swap(m_core, &prompter);
    const int before = m_core.downloads().queue().rowCount();
    m_core.queueSelectedFiles(rows, {folder, overwrite});
    const int added = m_core.downloads().queue().rowCount() - before;
    if (added == 0 && !prompter.told.isEmpty())
        fail(message, BusErrorRefused, prompter.told.join(u'\n'));
    return added;
}

int BusAdaptor::QueueFolder(const QString &ownerAddress, const QString &folder,
                            const QString &targetFolder, bool overwrite, bool withSubfolders,
                            const QString &password, const QDBusMessage &message)
{
    const QString destination = checkedFolder(targetFolder);
    if (destination.isEmpty()) {
        fail(message, BusErrorRefused, text(u"받을 폴더를 정확히 지정하세요"));
        return 0;
    }
    const QList<ShareRecord> &records = m_core.browser().list().records();
    QString owner;
    PasswordCheck check;
    bool needsPassword = false;
    bool wrongPassword = false;
    for (const ShareRecord &r : records) {
        if (r.ownerIp != ownerAddress)
            continue;
        owner = r.owner;
        const bool inside = withSubfolders ? r.directory.startsWith(folder) : r.directory == folder;
        if (inside && check.protects(r)) {
            needsPassword |= password.isEmpty();
            wrongPassword |= !password.isEmpty() && !check.matches(r, password);
        }
    }
    const QModelIndex node = m_core.browser().tree().indexOfFolder(owner, folder);
    if (owner.isEmpty() || !node.isValid()) {
        fail(message, BusErrorNotFound, text(u"목록에 없는 폴더입니다: ") + folder);
        return 0;
    }
    if (needsPassword || wrongPassword) {
        fail(message, needsPassword ? PasswordNeeded : BusErrorRefused,
             needsPassword ? text(u"비밀번호가 필요한 파일이 있습니다: ") + folder
                           : text(u"비밀번호가 일치하지 않습니다."));
        return 0;
    }
    CollectingPrompter prompter(password);
    PrompterSwap swap(m_core, &prompter);
    const int before = m_core.downloads().queue().rowCount();
    m_core.queueFolderNode(node, withSubfolders ? 2 : 1, {destination, overwrite});
    const int added = m_core.downloads().queue().rowCount() - before;
    if (added == 0 && !prompter.told.isEmpty())
        fail(message, BusErrorRefused, prompter.told.join(u'\n'));
    return added;
}

QStringList BusAdaptor::downloadRow(int row) const
{
    const DownloadQueueModel &queue = m_core.downloads().queue();
    if (row < 0 || row >= queue.rowCount())
        return {};
    const DownloadEntry &e = queue.entry(row);
    return {e.fileName,    e.size,      e.received, e.progress,    e.status,
            e.localTarget, e.ownerName, e.ownerIp,  e.sourceFolder};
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

QList<int> BusAdaptor::RemoveDownloads(const QList<int> &rows)
{
    return m_core.downloads().removeFromList(rows);
}

BusTable BusAdaptor::Shares()
{
    BusTable rows;
    for (const ShareEntry &e : m_core.registry().entries())
        rows.append({ShareRegistryModel::fullPath(e), storedShareKind(e.kind), e.sizeText,
                     e.comment,
                     trimBlanks(e.password).isEmpty() ? QStringLiteral("0") : QStringLiteral("1")});
    return rows;
}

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
    return {present.isValid() ? present.text() : QString(),
            m_core.sharesOnThisNetwork() ? QStringLiteral("1") : QStringLiteral("0"),
            m_core.sharesOnEveryNetwork() ? QStringLiteral("1") : QStringLiteral("0")};
}

void BusAdaptor::AllowNetwork(const QDBusMessage &message)
{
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
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&check, &NetworkCheck::receivingChecked, this,
                [this, message, rows, connection](const CheckResult &result) mutable {
                    QObject::disconnect(*connection);
                    rows.insert(1, {text(u"이 컴퓨터의 받기"), verdictText(result.verdict),
                                    result.finding, result.advice});
                    m_bus.send(message.createReply(QVariant::fromValue(rows)));
                });
    check.checkReceiving();
    return {};
}

QStringList BusAdaptor::Probe(const QString &address, const QDBusMessage &message)
{
    NetworkCheck &check = m_core.networkCheck();
    message.setDelayedReply(true);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&check, &NetworkCheck::probeFinished, this,
                          [this, message, connection](const QString &, const CheckResult &result) {
                              QObject::disconnect(*connection);
                              m_bus.send(message.createReply(QStringList{
                                  verdictText(result.verdict), result.finding, result.advice}));
                          });
    check.probe(address);
    return {};
}

} // namespace corvina
