/*
 * Carries out one parsed command by talking to the running corvina over the session bus and turns
 * the result into output and an exit code. run() first makes sure that an instance can be reached,
 * then hands the request to one method per command. Calls go through succeeded(), which prints an
 * error and leaves the exit code in m_failure for the caller to return. Answers that arrive as
 * signals are gathered in m_arrived, m_outcomes and m_records while waitFor() runs an event loop.
 * m_vanished, set once the instance leaves the bus, ends those waits. Results go to m_out,
 * messages for a person to m_err.
 */
#include "clirunner.h"
#include "downloadfollower.h"
#include "interruptwatch.h"
#include "terminalecho.h"
#include "terminaltext.h"

#include "busnames.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <iostream>
#include <string>
#include <unistd.h>

namespace corvina {

namespace {

QString key(const char *name)
{
    return QLatin1StringView(name);
}

// A missing key gives an empty string, so callers can compare tokens without testing for the key
// first.
QString textOf(const QVariantMap &map, const char *name)
{
    return map.value(key(name)).toString();
}

// The errors that mean the program is no longer there.
bool meansGone(const QString &errorName)
{
    return errorName == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
           errorName == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
           errorName == u"org.freedesktop.DBus.Error.NoReply" ||
           errorName == u"org.freedesktop.DBus.Error.Disconnected" ||
           errorName == u"org.freedesktop.DBus.Error.UnknownObject";
}

// A path on the owner as it travels: the owner's own form (with '\'), or
// a Unix path of a computer like this one, which travels on drive Z:.
QString wireFormOf(const QString &path)
{
    // For example "/srv/a.txt" travels as "Z:\srv\a.txt", while "C:\a.txt" or a bare name passes
    // unchanged.
    if (path.startsWith(u'/')) {
        QString wire = QStringLiteral("Z:") + path;
        wire.replace(u'/', u'\\');
        return wire;
    }
    return path;
}

bool namesFolder(const QString &path)
{
    return path.endsWith(u'\\') || path.endsWith(u'/');
}

// Connections to lambdas that hold a command's locals: gone with them.
class ScopedConnections
{
public:
    // The object is declared after the locals its lambdas capture, so it is destroyed before them,
    // on early returns too. Keep that order, or a late signal could reach a lambda whose locals
    // are gone.
    ~ScopedConnections()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
    }
    void add(QMetaObject::Connection c) { m_connections.append(c); }

private:
    QList<QMetaObject::Connection> m_connections;
};

// A name without a place: one separator at the end is allowed, so "music" and "music/" are bare,
// while "a/b", "/music" and "C:" are not.
bool isBareName(const QString &path)
{
    QString inner = path;
    if (namesFolder(inner))
        inner.chop(1);
    return !inner.contains(u'\\') && !inner.contains(u'/') && !inner.contains(u':');
}

} // namespace

CliRunner::CliRunner(QDBusConnection bus, QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent), m_bus(bus),
      m_core(QLatin1StringView(BusServiceName), QLatin1StringView(BusPath), bus), m_out(out),
      m_err(err)
{
    // Qt D-Bus can only pack and unpack these types once they are registered, so this comes before
    // the first call that uses them.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<QList<qulonglong>>();
    qDBusRegisterMetaType<BusRow>();
    qDBusRegisterMetaType<QList<BusRow>>();
    // Connected here, ahead of the lambdas the commands add later. Qt runs slots in the order of
    // their connection, so m_arrived and m_outcomes are up to date when such a lambda reads them.
    connect(&m_core, &CoreProxy::RowsArrived, this, &CliRunner::onRowsArrived);
    connect(&m_core, &CoreProxy::RequestEnded, this, &CliRunner::onRequestEnded);
    m_bus.connect(QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
                  QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

// The count is a running total for the request, not an increment. Keeping the larger value means
// that a signal taken late cannot lower it; a request seen for the first time starts at 0.
void CliRunner::onRowsArrived(qulonglong request, uint count)
{
    uint &known = m_arrived[request];
    known = qMax(known, count);
}

// The mere presence of the entry marks the request as ended, whatever its outcome says;
// awaitRecords() tests for the key and not for the text.
void CliRunner::onRequestEnded(qulonglong request, const QString &outcome)
{
    m_outcomes.insert(request, outcome);
}

// The signal names the interface whose properties changed and carries the new values of some of
// them. Only a changed QueueRunning is passed on, as a signal of this object that get() listens
// to.
void CliRunner::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                    const QStringList &)
{
    if (interface == QLatin1StringView(BusInterface) && changed.contains(key("QueueRunning")))
        Q_EMIT queueRunningChanged(changed.value(key("QueueRunning")).toBool());
}

// Blocks until the reply is there, then returns true or translates the error: the message goes to
// m_err and the exit code to m_failure. After false a caller returns m_failure and need print
// nothing more.
template <typename Reply>
bool CliRunner::succeeded(Reply &reply)
{
    reply.waitForFinished();
    if (!reply.isError())
        return true;
    m_failureName = reply.error().name();
    // No reply is also what a call that took too long ends with.
    const bool noReply = m_failureName == u"org.freedesktop.DBus.Error.NoReply" ||
                         m_failureName == u"org.freedesktop.DBus.Error.Timeout";
    // NoReply also stands in the list of meansGone(), so this test has to come first: while the
    // name is still on the bus the instance is there and merely slow.
    if (noReply && isRunning()) {
        tellTooSlow();
        return false;
    }
    if (meansGone(m_failureName)) {
        // m_vanished is shared with onInstanceGone(); whichever sees the end first prints the
        // message, and the exchange keeps the other from printing it again.
        if (!std::exchange(m_vanished, true))
            m_err << tr("실행 중이던 corvina가 끝났습니다.") << Qt::endl;
        m_failure = NoInstance;
        return false;
    }
    // The instance's own error names choose the exit code: bad arguments count as wrong usage, an
    // unknown computer has a code of its own, and the rest is a plain failure.
    m_failure = m_failureName == QLatin1StringView(BusErrorInvalidArgs)       ? Usage
                : m_failureName == QLatin1StringView(BusErrorUnknownComputer) ? UnknownComputer
                                                                              : Failed;
    // A message of several lines keeps them, each made visible on its own.
    for (const QString &line : reply.error().message().split(u'\n'))
        m_err << visibleText(line) << Qt::endl;
    return false;
}

void CliRunner::tellTooSlow()
{
    m_err << tr("corvina가 %1초 안에 답하지 않습니다: 멈추었거나 아주 바쁩니다(더 기다리려면 "
                "--timeout 초).")
                 .arg(m_timeoutMs / 1000)
          << Qt::endl;
    m_failure = TooSlow;
}

// Property reads return bare values, so a failure shows only in the proxy's last error; network()
// and info() call this after reading and before printing. A missing reply from an instance still
// on the bus counts as too slow. Errors outside the two groups tested here give Success, and the
// caller goes on to print.
int CliRunner::propertiesFailure()
{
    const QDBusError error = m_core.lastError();
    if (!error.isValid())
        return Success;
    if (meansGone(error.name()) && !isRunning())
        return NoInstance;
    if (error.name() == u"org.freedesktop.DBus.Error.NoReply" ||
        error.name() == u"org.freedesktop.DBus.Error.Timeout") {
        tellTooSlow();
        return TooSlow;
    }
    return Success;
}

// Runs an event loop until done() holds or the instance has left the bus, and returns false when
// it left. It sets no time limit, so a caller that wants one builds it into done(), as
// listShares() does. done() runs before the loop, about every 20 ms within it and once more at the
// end, so it must bear being called repeatedly.
bool CliRunner::waitFor(const std::function<bool()> &done)
{
    // No blocking call here: one made while signals stream in lets the
    // later ones overtake those already queued.
    QEventLoop loop;
    // onInstanceGone() was connected to the same signal earlier, in reach(), so m_vanished is
    // already set when this ends the loop.
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    QTimer check; // signals arrive between the loop's turns; look after each
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (m_vanished || done())
            loop.quit();
    });
    check.start(20);
    // Asked before the loop starts, so that a condition already met returns at once and does not
    // wait for the first tick.
    if (!done() && !m_vanished)
        loop.exec();
    return !m_vanished && done();
}

// Reached through the bus watcher. During quit() the end is what was asked for, so m_endingIt
// keeps the message back; m_failure is set in either case, and quit() reads its success from it.
void CliRunner::onInstanceGone()
{
    if (!std::exchange(m_vanished, true) && !m_endingIt)
        m_err << tr("실행 중이던 corvina가 끝났습니다.") << Qt::endl;
    m_failure = NoInstance;
}

// The question goes to the bus itself and not to the instance, so it is answered even while the
// instance hangs. That is what lets a slow instance be told from one that ended.
bool CliRunner::isRunning()
{
    const QDBusReply<bool> registered =
        m_bus.interface()->isServiceRegistered(QLatin1StringView(BusServiceName));
    return registered.isValid() && registered.value();
}

// Returns Success when the name is registered or the bus could start the service, otherwise the
// exit code, with its message already printed. With mayStart false nothing is launched. The
// watcher is set up before the registration is looked at, so an instance that leaves right after
// the test is still noticed.
int CliRunner::reach(bool mayStart)
{
    if (!m_bus.isConnected()) {
        m_err << tr("세션 버스에 연결할 수 없습니다: %1\ncorvina-cli는 로그인한 세션에서, "
                    "또는 'dbus-run-session' 안에서 씁니다.")
                     .arg(m_bus.lastError().message())
              << Qt::endl;
        return NoBus;
    }
    // Watched from before the first call: leaving at any moment is seen.
    m_watcher.setConnection(m_bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    m_watcher.addWatchedService(QLatin1StringView(BusServiceName));
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &CliRunner::onInstanceGone);
    QDBusConnectionInterface *bus = m_bus.interface();
    if (bus && bus->isServiceRegistered(QLatin1StringView(BusServiceName)))
        return Success;
    if (!mayStart) {
        m_err << tr("실행 중인 corvina가 없습니다.") << Qt::endl;
        return NoInstance;
    }
    // Where the bus knows how, the call starts corvina --headless.
    const QDBusReply<void> started =
        bus ? bus->startService(QLatin1StringView(BusServiceName)) : QDBusReply<void>();
    if (started.isValid())
        return Success;
    m_err << tr("실행 중인 corvina가 없습니다. 먼저 'corvina --headless'로 (또는 창으로) "
                "시작하세요.")
          << Qt::endl;
    return NoInstance;
}

int CliRunner::run(const CliRequest &request)
{
    // Ending what runs never starts one.
    const bool quitting = request.command == CliRequest::Command::Quit;
    // Qt wants milliseconds in an int: the largest timeout, 86400 s, gives 86,400,000, which fits.
    // m_timeoutMs is kept as well because tellTooSlow() names the limit in seconds.
    m_timeoutMs = request.timeoutSeconds * 1000;
    m_core.setTimeout(m_timeoutMs);
    // With quit, finding no instance is the wished-for state and so a success; a missing bus
    // remains an error for every command.
    if (const int reached = reach(!quitting); reached != Success)
        return quitting && reached == NoInstance ? Success : reached;
    switch (request.command) {
    case CliRequest::Command::Peers:
        return peers(request);
    case CliRequest::Command::List:
        return list(request);
    case CliRequest::Command::Search:
        return search(request);
    case CliRequest::Command::Get:
        return get(request);
    case CliRequest::Command::Downloads:
        return downloads(request);
    case CliRequest::Command::Start:
        return start(request);
    case CliRequest::Command::Stop:
        return stop(request);
    case CliRequest::Command::Remove:
        return remove(request);
    case CliRequest::Command::Clear:
        return clear(request);
    case CliRequest::Command::Share:
        return share(request);
    case CliRequest::Command::Check:
        return check(request);
    case CliRequest::Command::Network:
        return network(request);
    case CliRequest::Command::Ping:
        return ping(request);
    case CliRequest::Command::Info:
        return info(request);
    case CliRequest::Command::Trust:
        return trust(request);
    case CliRequest::Command::Quit:
        return quit();
    }
    return Usage;
}

// JSON wins when both forms are asked for; with neither, the padded table for people is used.
CliTable::Form CliRunner::formOf(const CliRequest &request)
{
    return request.json    ? CliTable::Form::Json
           : request.plain ? CliTable::Form::Plain
                           : CliTable::Form::Padded;
}

CliTable CliRunner::table(const QList<CliColumn> &columns, const CliRequest &request) const
{
    return CliTable(columns, formOf(request), !request.noHeader);
}

// Keeps the order and any duplicates. No arguments give an empty list, which the commands pass on
// as it is. Text that is no number becomes 0.
QList<qulonglong> CliRunner::idsOf(const QStringList &arguments)
{
    QList<qulonglong> ids;
    for (const QString &id : arguments)
        ids.append(id.toULongLong());
    return ids;
}

// --- Computers, lists and searches ---

int CliRunner::peers(const CliRequest &request)
{
    QDBusPendingReply<QList<QVariantMap>> reply = m_core.Peers();
    if (!succeeded(reply))
        return m_failure;
    QList<QVariantMap> rows = reply.value();
    // Only the padded table shows the channel in words. Plain output prints the bus's token, and
    // JSON rows stay free of the extra key.
    if (!request.json && !request.plain) {
        for (QVariantMap &row : rows)
            row.insert(key("channelText"), channelText(textOf(row, "channel")));
    }
    table({{tr("작업그룹"), key("workgroup")},
           {tr("컴퓨터"), key("name")},
           {tr("주소"), key("address")},
           {tr("채널"), key(request.plain ? "channel" : "channelText")},
           {tr("확인 코드"), key("identity")}},
          request)
        .print(m_out, rows);
    // A changed identity is said where a person reads it.
    for (const QVariantMap &row : std::as_const(rows)) {
        if (textOf(row, "channel") == u"identity-changed")
            m_err << tr("%1(%2)의 신원이 바뀌었습니다: 예전 %3, 지금 %4. 그 컴퓨터에서 코드를 "
                        "확인했으면: corvina-cli trust forget %1")
                         .arg(visibleText(textOf(row, "name")), textOf(row, "address"),
                              textOf(row, "pinnedIdentity"), textOf(row, "identity"))
                  << Qt::endl;
    }
    return Success;
}

// Collects a request's records into m_records and returns its outcome token, which is empty if the
// request has not ended yet. It returns when every record is here, when a page failed, when the
// instance is gone, or as soon as enough() is content with what has come. For example, with 500
// announced and pages of 200, it asks from 0, 200 and 400, pauses at 500, and after the end asks
// once more from 500; the empty page closes the list.
QString CliRunner::awaitRecords(qulonglong request,
                                const std::function<bool(const QList<BusRow> &)> &enough)
{
    QList<BusRow> &rows = m_records[request];
    // One page asked at a time, from the first record not taken yet; once
    // the request ended, an empty page means every record is here.
    std::unique_ptr<QDBusPendingCallWatcher> page;
    bool askedAfterEnd = false;
    bool allTaken = false;
    std::optional<QDBusPendingReply<QList<BusRow>, uint>> failedPage;
    const std::function<void()> askNext = [&] {
        // A page under way blocks a second request, so two answers cannot append the same records.
        if (page || allTaken || failedPage)
            return;
        const bool ended = m_outcomes.contains(request);
        // Before the end there is nothing to fetch until more records are announced than taken.
        // After the end the count no longer matters and pages are asked for until one is empty.
        if (!ended && uint(rows.size()) >= m_arrived.value(request))
            return;
        // Remembered from the moment of asking: an empty page asked for before the end proves
        // nothing, since records may have followed it.
        askedAfterEnd = ended;
        page = std::make_unique<QDBusPendingCallWatcher>(m_core.Rows(request, uint(rows.size())));
        connect(page.get(), &QDBusPendingCallWatcher::finished, this, [&] {
            const QDBusPendingReply<QList<BusRow>, uint> reply = *page;
            // The watcher is still emitting its signal here, so it may not be deleted on the spot.
            // Releasing it also empties page, without which askNext() below would return at once.
            page.release()->deleteLater();
            if (reply.isError()) {
                failedPage = reply;
                return;
            }
            const QList<BusRow> got = reply.argumentAt<0>();
            rows += got;
            if (got.isEmpty() && askedAfterEnd)
                allTaken = true;
            // Goes straight on to the next page; askNext() itself decides whether there is a
            // reason to ask.
            askNext();
        });
    };
    ScopedConnections connections;
    connections.add(connect(&m_core, &CoreProxy::RowsArrived, this, [&](qulonglong id, uint) {
        if (id == request)
            askNext();
    }));
    connections.add(
        connect(&m_core, &CoreProxy::RequestEnded, this, [&](qulonglong id, const QString &) {
            if (id == request)
                askNext();
        }));
    askNext();
    waitFor([&] {
        askNext(); // what came before the connections were made
        // enough() is not asked about an empty list, so an early return by it comes with at least
        // one record.
        return allTaken || failedPage || (enough && !rows.isEmpty() && enough(rows));
    });
    if (failedPage && !succeeded(*failedPage))
        return m_vanished ? QString() : m_outcomes.value(request);
    return m_outcomes.value(request);
}

// Puts the outcome token into words and an exit code. A computer that shares nothing has still
// answered, so that is a success with a remark; other tokens pass silently as Success.
int CliRunner::listingOutcome(const QString &computer, const QString &outcome)
{
    if (outcome == u"no-answer") {
        m_err << tr("%1이(가) 답하지 않습니다: 꺼져 있거나, corvina가 실행 중이 아니거나, 방화벽이 "
                    "막고 있습니다('corvina-cli check %1'로 점검합니다).")
                     .arg(visibleText(computer))
              << Qt::endl;
        return NoAnswer;
    }
    if (outcome == u"no-shares")
        m_err << tr("공개한 파일이 하나도 없습니다") << Qt::endl;
    return Success;
}

namespace {

// The columns list() and search() have in common. Each key must be one that recordMap() fills; a
// new column needs its entry there too.
QList<CliColumn> recordColumns()
{
    return {{CliRunner::tr("파일"), key("name")},         {CliRunner::tr("크기"), key("size")},
            {CliRunner::tr("설명"), key("comment")},      {CliRunner::tr("경로"), key("path")},
            {CliRunner::tr("소유자"), key("owner")},      {CliRunner::tr("주소"), key("address")},
            {CliRunner::tr("비밀번호"), key("protected")}};
}

// A record as the tables print it, with the keys the bus's dictionaries have.
QVariantMap recordMap(const BusRow &r)
{
    return {{key("name"), r.name},       {key("path"), r.path()},
            {key("folder"), r.folder},   {key("size"), r.size},
            {key("comment"), r.comment}, {key("owner"), r.owner},
            {key("address"), r.address}, {key("protected"), r.isProtected}};
}

} // namespace

// Starts a listing and returns its request id, or nullopt once the reason is printed and m_failure
// is set. An unknown computer is not final while the instance is young: the call waits for that
// computer's announcement and asks a second time.
std::optional<qulonglong> CliRunner::listShares(const QString &computer)
{
    QDBusPendingReply<qulonglong> started = m_core.ListShares(computer);
    started.waitForFinished();
    // Right after the instance started it has not heard every computer:
    // each announces itself every 30 s.
    const qint64 young =
        m_core.startedAt() + AnnouncementWaitMs - QDateTime::currentMSecsSinceEpoch();
    if (started.isError() && started.error().name() == QLatin1StringView(BusErrorUnknownComputer) &&
        young > 0) {
        // The seconds shown are rounded up: 1200 ms left gives (1200 + 999) / 1000 = 2.
        m_err << tr("%1 의 알림을 아직 듣지 못했습니다. 최대 %2초 기다립니다.")
                     .arg(visibleText(computer))
                     .arg((young + 999) / 1000)
              << Qt::endl;
        bool heard = false;
        ScopedConnections connections;
        connections.add(
            connect(&m_core, &CoreProxy::PeerAppeared, this, [&](const QVariantMap &peer) {
                // The user may have named the computer by address or by name; a name matches
                // regardless of case.
                heard = textOf(peer, "address") == computer ||
                        textOf(peer, "name").compare(computer, Qt::CaseInsensitive) == 0;
            }));
        QElapsedTimer waited;
        waited.start();
        // Ends when the computer is heard or the period is over. Either way the listing is asked
        // for again below, and that second answer decides.
        waitFor([&] { return heard || waited.elapsed() >= young; });
        if (m_vanished)
            return std::nullopt;
        started = m_core.ListShares(computer);
    }
    if (!succeeded(started))
        return std::nullopt;
    return started.value();
}

int CliRunner::list(const CliRequest &request)
{
    const QString computer = request.arguments.value(0);
    const std::optional<qulonglong> started = listShares(computer);
    if (!started)
        return m_failure;
    const qulonglong id = *started;
    const QString outcome = awaitRecords(id);
    if (m_vanished)
        return NoInstance;
    // A failure prints no table: standard output holds an answer only.
    if (outcome == u"no-answer")
        return listingOutcome(computer, outcome);
    // Gives the folder the owner's form with a closing backslash, so that "C:\a" becomes "C:\a\"
    // and does not also match "C:\ab\".
    QString folder = request.arguments.size() > 1 ? wireFormOf(request.arguments[1]) : QString();
    if (!folder.isEmpty() && !folder.endsWith(u'\\'))
        folder += u'\\';
    const QList<BusRow> all = m_records.value(id);
    QList<qsizetype> shown;
    bool folderFound = folder.isEmpty();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Only files directly in the folder are shown; files further down do not appear in the
        // table.
        if (folder.isEmpty() || all[i].folder == folder)
            shown.append(i);
        // A folder that holds nothing but subfolders exists all the same: the prefix test finds
        // it, and the answer is an empty table and not an error.
        folderFound = folderFound || all[i].folder.startsWith(folder);
    }
    if (!folderFound) {
        m_err << tr("%1 의 목록에 그 폴더가 없습니다: %2")
                     .arg(visibleText(computer), visibleText(folder))
              << Qt::endl;
        return Failed;
    }
    // Passes a row count and a function, so a record is turned into a map when its row is asked
    // for; shown translates table rows into positions in the whole list.
    table(recordColumns(), request).print(m_out, shown.size(), [&](qsizetype row) {
        return recordMap(all[shown[row]]);
    });
    return listingOutcome(computer, outcome);
}

int CliRunner::search(const CliRequest &request)
{
    QDBusPendingReply<qulonglong> started = m_core.Search(request.arguments.value(0));
    if (!succeeded(started))
        return m_failure;
    const QString outcome = awaitRecords(started.value());
    if (m_vanished)
        return NoInstance;
    const QList<BusRow> all = m_records.value(started.value());
    table(recordColumns(), request).print(m_out, all.size(), [&](qsizetype row) {
        return recordMap(all[row]);
    });
    // Finding nothing is a valid answer: the table has been printed without rows, the remark goes
    // to m_err, and the exit code stays Success.
    if (outcome == u"nothing-found")
        m_err << tr("조건에 맞는 공개된 파일이 없습니다") << Qt::endl;
    return Success;
}

// --- Downloads ---

std::optional<QString> CliRunner::readPassword(const QString &prompt)
{
    // A password from a file or from the input answers every question, so no prompt appears once
    // takeGivenPassword() has stored one.
    if (m_givenPassword)
        return m_givenPassword;
    // nullopt means that there is nobody to ask, which differs from an empty line typed at the
    // prompt. Callers answer it with noPasswordSource().
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    // The prompt goes to m_err, which keeps it out of redirected output, and is flushed because no
    // line end follows it.
    m_err << prompt << Qt::flush;
    std::string line;
    {
        // The braces limit this object's life to the reading of the one line.
        const TerminalEchoOff quiet(STDIN_FILENO);
        std::getline(std::cin, line);
    }
    m_err << Qt::endl;
    return QString::fromLocal8Bit(line.c_str());
}

// Fills m_givenPassword from the option that was used, the input being looked at before the file.
// Returns true with nothing stored when neither option is there, and false, its message printed,
// when the source cannot be read. An empty line is still a given password; an input without a line
// is an error.
bool CliRunner::takeGivenPassword(const CliRequest &request)
{
    if (request.passwordStdin) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            m_err << tr("표준 입력에 비밀번호가 없습니다.") << Qt::endl;
            return false;
        }
        m_givenPassword = QString::fromLocal8Bit(line.c_str());
        return true;
    }
    if (request.passwordFile.isEmpty())
        return true;
    QFile file(request.passwordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_err << tr("비밀번호 파일을 읽을 수 없습니다: %1").arg(visibleText(request.passwordFile))
              << Qt::endl;
        return false;
    }
    // Only the first line counts, and at most 4096 bytes of it. Line ends are taken off in both
    // styles, "\n" and "\r\n", since they would otherwise become part of the password.
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    m_givenPassword = QString::fromLocal8Bit(line);
    return true;
}

// Tells the user which options supply a password without a terminal, and returns the exit code for
// wrong usage so that callers can return the call itself.
int CliRunner::noPasswordSource()
{
    m_err
        << tr("비밀번호를 물을 터미널이 없습니다: --password-file 파일 또는 --password-stdin 으로 "
              "주세요.")
        << Qt::endl;
    return Usage;
}

// Works in stages: check the local folder and the password, fetch the owner's list, place the
// order on it, then follow the entries until they end. The order refers to the listing's request
// id, which is why a listing comes first. From the order on, several signal handlers write to the
// locals below, so the order of declarations and connections matters. The exit code gathers
// refusals on the way and is combined with the follower's outcome at the end.
int CliRunner::get(const CliRequest &request)
{
    // What can be told without the owner is told first.
    const QString folder = QDir::cleanPath(QDir(QDir::currentPath())
                                               .absoluteFilePath(request.targetFolder.isEmpty()
                                                                     ? QDir::currentPath()
                                                                     : request.targetFolder));
    if (!QFileInfo(folder).isDir()) {
        m_err << tr("받을 폴더를 정확히 지정하세요") << QStringView(u": ")
              << visibleText(request.targetFolder) << Qt::endl;
        return Failed;
    }
    const QString computer = request.arguments.value(0);
    const QStringList asked = request.arguments.mid(1);
    if (!takeGivenPassword(request))
        return Usage;
    QString password;
    // Asked for now only when the user said so or has supplied one. Otherwise the question waits
    // until the instance reports that a password is needed.
    if (request.askPassword || m_givenPassword) {
        const std::optional<QString> typed = readPassword(tr("비밀번호: "));
        if (!typed)
            return noPasswordSource();
        password = *typed;
    }

    const std::optional<qulonglong> started = listShares(computer);
    if (!started)
        return m_failure;
    const qulonglong requestId = *started;
    // What travels: the owner's form of a path, and a bare folder name with
    // '\\' at its end.
    QStringList names;
    bool needsWholeList = false;
    QSet<QString> wanted;
    // For example "/srv/a.txt" becomes "Z:\srv\a.txt" and "music/" becomes "music\". The first
    // goes into wanted, the second requires the whole list.
    for (const QString &path : asked) {
        QString name = wireFormOf(path);
        if (isBareName(path) && name.endsWith(u'/'))
            name = name.chopped(1) + u'\\';
        names.append(name);
        // Names and folders are judged on the whole list (a name must be
        // the only one of its kind); full paths as soon as they come.
        if (isBareName(path) || namesFolder(path))
            needsWholeList = true;
        else
            wanted.insert(name);
    }
    // The test below runs again and again on a growing list; with this position kept outside it,
    // each record is compared once.
    qsizetype looked = 0; // the records looked at so far
    const QString outcome = awaitRecords(requestId, [&](const QList<BusRow> &records) {
        if (needsWholeList)
            return false;
        for (; looked < records.size(); ++looked)
            wanted.remove(records[looked].path());
        // Once every full path has been seen there is no need for the rest of the list. A path the
        // owner does not have stays in wanted, and the wait then lasts until the list is complete.
        return wanted.isEmpty();
    });
    if (m_vanished)
        return NoInstance;
    // No records and an outcome token mean that the request ended empty. A computer that does not
    // answer ends the command here; one without shares gets its remark, and the order is still
    // placed so that the instance can say what became of each name.
    if (m_records.value(requestId).isEmpty() && !outcome.isEmpty()) {
        const int told = listingOutcome(computer, outcome);
        if (told != Success)
            return told;
    }

    // Subscribed before the entries exist, so that no change goes unseen.
    QList<qulonglong> follow;
    QList<qulonglong> followedEarlier; // entries of an earlier order, followed
    // Null until the ids to follow are known; up to then the handler below stores changes in
    // early, to be replayed in their order.
    DownloadFollower *follower = nullptr;
    QList<QVariantMap> early;
    const auto changed = [&](const QVariantMap &entry) {
        if (follower)
            follower->entryChanged(entry);
        else
            early.append(entry);
    };
    ScopedConnections connections;
    connections.add(connect(&m_core, &CoreProxy::DownloadChanged, this, changed));
    connections.add(connect(&m_core, &CoreProxy::DownloadAdded, this, changed));

    int exitCode = Success;
    // Overwriting is the default and gives way to either of the two options that protect what is
    // already on disk.
    QVariantMap options{{key("overwrite"), !request.resume && !request.noClobber},
                        {key("noClobber"), request.noClobber}};
    // The instance plans the names; a protected file asks for its password
    // (once), and the order is placed again with it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!password.isEmpty())
            options.insert(key("password"), password);
        QDBusPendingReply<QList<qulonglong>, QList<QVariantMap>> reply =
            m_core.Queue(requestId, QString(), names, folder, options);
        reply.waitForFinished();
        if (reply.isError() && reply.error().name() == QLatin1StringView(BusErrorPasswordNeeded) &&
            password.isEmpty() && attempt == 0) {
            const std::optional<QString> typed = readPassword(tr("비밀번호: "));
            if (!typed) {
                // No terminal to ask on: the file fails at once, with why.
                m_err << visibleText(reply.error().message()) << Qt::endl;
                noPasswordSource();
                return Failed;
            }
            password = *typed;
            if (password.isEmpty())
                break;
            continue;
        }
        if (!succeeded(reply))
            return m_failure;
        follow += reply.argumentAt<0>();
        // The second part of the answer lists the names that were not queued, each with its
        // reason. They do not stop the names that were.
        for (const QVariantMap &n : reply.argumentAt<1>()) {
            const QString reason = textOf(n, "reason");
            // The entry in the way writes the very file asked for: it is ours.
            if (reason == u"already-listed" && textOf(n, "entryTarget") == textOf(n, "target")) {
                follow.append(n.value(key("id")).toULongLong());
                followedEarlier.append(follow.last());
                continue;
            }
            // Its lines (a name several files have, then their paths), each
            // made visible on its own.
            for (const QString &line : textOf(n, "message").split(u'\n'))
                m_err << visibleText(line) << Qt::endl;
            // A file that already exists is mentioned but does not spoil the exit code; other
            // refusals make the command fail even if all the queued files arrive.
            if (reason != u"exists")
                exitCode = Failed;
        }
        break;
    }
    if (m_vanished)
        return NoInstance;
    if (follow.isEmpty())
        return exitCode;

    // Ours are fetched even when the queue was stopped: what was queued now
    // runs already (the queue starts with it); starting
    // it again would fetch once more an entry that failed at once. Only an
    // earlier entry followed is asked to start.
    if (!followedEarlier.isEmpty()) {
        QDBusPendingReply<QList<qulonglong>> restarted = m_core.StartDownloads(followedEarlier);
        if (!succeeded(restarted))
            return m_failure;
    }
    // Leaves before any follower exists; refused names still show in the exit code.
    if (request.detach) {
        // Queued, not followed: the ids are what a script keeps.
        if (request.json || request.plain)
            printIds(request, follow);
        else
            for (qulonglong id : std::as_const(follow))
                m_out << id << Qt::endl;
        return exitCode;
    }
    // Every form says what it follows, by id.
    if (!request.json && !request.plain) {
        QStringList ids;
        for (qulonglong id : std::as_const(follow))
            ids.append(QString::number(id));
        m_err << tr("받을 항목: %1").arg(ids.join(u' ')) << Qt::endl;
    }
    const DownloadFollower::Form form = request.json    ? DownloadFollower::Form::Json
                                        : request.plain ? DownloadFollower::Form::Plain
                                                        : DownloadFollower::Form::Words;
    DownloadFollower watching(follow, m_out, m_err, form);
    // Ctrl-C stops what this get queued, its parts kept, and says how to go on.
    bool interrupted = false;
    // Lives until get() returns, so an interrupt is caught during the wait for the list as well as
    // during the downloads.
    InterruptWatch interrupts;
    connect(&interrupts, &InterruptWatch::interrupted, this, [&] {
        // Only the first interrupt sends the stop; repeated ones change nothing.
        if (std::exchange(interrupted, true))
            return;
        QDBusMessage stop = QDBusMessage::createMethodCall(
            QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
            QLatin1StringView(BusInterface), QStringLiteral("StopDownloads"));
        stop << QVariant::fromValue(follow);
        // Blocks until the instance has answered or the call failed, so get() does not leave while
        // its stop is still on the way.
        m_bus.call(stop);
    });
    // From here on changes go straight to the follower. No event loop runs between this line and
    // the replay, so no newer change slips in ahead of the stored ones.
    follower = &watching;
    for (const QVariantMap &entry : std::as_const(early))
        watching.entryChanged(entry);
    connect(&m_core, &CoreProxy::DownloadRemoved, &watching, &DownloadFollower::entryRemoved);
    // The list and the queue's state are asked for without blocking: their
    // answers then come in turn with the signals sent before them, so no
    // older signal is taken after them (a blocking call's answer overtakes
    // the signals that wait in the queue meanwhile).
    bool queueKnown = false;
    // Changes that arrive before the state's answer are ignored, since that answer already covers
    // them; later ones are passed on.
    connect(this, &CliRunner::queueRunningChanged, &watching, [&](bool running) {
        if (queueKnown)
            watching.queueRunningChanged(running);
    });
    bool listed = false;
    QDBusPendingCallWatcher list(m_core.Downloads());
    connect(&list, &QDBusPendingCallWatcher::finished, &watching, [&] {
        const QDBusPendingReply<QList<QVariantMap>> reply = list;
        if (!reply.isError())
            watching.takeList(reply.value());
        listed = true;
    });
    QDBusMessage get = QDBusMessage::createMethodCall(
        QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1StringView(BusInterface) << QStringLiteral("QueueRunning");
    QDBusPendingCallWatcher running(m_bus.asyncCall(get));
    connect(&running, &QDBusPendingCallWatcher::finished, &watching, [&] {
        const QDBusPendingReply<QDBusVariant> reply = running;
        queueKnown = true;
        // Only a stopped queue is reported from the first answer; a running one needs no word to
        // the follower.
        if (!reply.isError() && !reply.value().variant().toBool())
            watching.queueRunningChanged(false);
    });
    // The follower needs both answers before its verdict counts. A false result here can only mean
    // that the instance has left.
    if (!waitFor([&] { return listed && queueKnown; }))
        return NoInstance;
    // Both calls have finished, so these replies are ready and succeeded() does not block; it is
    // used to print an error and set the exit code.
    QDBusPendingReply<QList<QVariantMap>> listReply = list;
    QDBusPendingReply<QDBusVariant> runningReply = running;
    if (!succeeded(listReply) || !succeeded(runningReply))
        return m_failure;
    // Waits as long as the downloads take: --timeout limits single calls, not this wait.
    if (!waitFor([&] { return watching.isDone() || interrupted; }))
        return NoInstance;
    if (interrupted) {
        QStringList ids;
        for (qulonglong id : std::as_const(follow))
            ids.append(QString::number(id));
        m_err << Qt::endl
              << tr("멈추었습니다(받은 부분은 남습니다). 이어받으려면: corvina-cli start %1")
                     .arg(ids.join(u' '))
              << Qt::endl;
        return Interrupted;
    }
    watching.tellWhatFailed();
    // Full success needs both halves: every followed entry complete, and no name refused when the
    // order was placed.
    return watching.outcome() == DownloadFollower::Outcome::AllComplete ? exitCode : Failed;
}

int CliRunner::downloads(const CliRequest &request)
{
    QDBusPendingReply<QList<QVariantMap>> reply = m_core.Downloads();
    if (!succeeded(reply))
        return m_failure;
    QList<QVariantMap> rows = reply.value();
    for (QVariantMap &row : rows) {
        // A negative percentage means that none is known and leaves the cell empty. Otherwise
        // plain rows get the bare number, such as 42, and padded ones "42 %".
        const int percent = row.value(key("percent")).toInt();
        row.insert(key("progressText"), percent < 0     ? QString()
                                        : request.plain ? QString::number(percent)
                                                        : QString::number(percent) + u" %");
    }
    QList<CliColumn> columns = {{key("ID"), key("id")},
                                {tr("파일"), key("name")},
                                {tr("크기"), key("size")},
                                {tr("받은량"), key("received")},
                                {tr("진행"), key("progressText")},
                                {tr("상태"), key("status")},
                                {tr("저장 위치"), key("target")},
                                {tr("소유자"), key("owner")},
                                {tr("소유자 IP"), key("address")},
                                {tr("원본 위치"), key("folder")}};
    // For shells: the locale-free state and reason beside the list's words,
    // last, so that the columns before keep their places.
    if (request.plain)
        columns += {{key("state"), key("state")}, {key("reason"), key("reason")}};
    // progressText exists for the tables only; JSON rows keep the percent field they came with.
    if (request.json) {
        for (QVariantMap &row : rows)
            row.remove(key("progressText"));
    }
    table(columns, request).print(m_out, rows);
    return Success;
}

int CliRunner::start(const CliRequest &request)
{
    // The answer has two parts: the ids that were started and the refusals with their reasons.
    // Both are printed, and a single refusal is enough for exit code Failed.
    QDBusPendingReply<QList<qulonglong>, QList<QVariantMap>> reply =
        m_core.StartDownloadsTold(idsOf(request.arguments), request.startOver);
    if (!succeeded(reply))
        return m_failure;
    printIds(request, reply.argumentAt<0>());
    // Named entries that could not start are said with their reason;
    // without names, a list with nothing to start is no failure.
    int code = Success;
    for (const QVariantMap &refusal : reply.argumentAt<1>()) {
        const QString reason = textOf(refusal, "reason");
        m_err << tr("시작할 수 없는 항목입니다: %1 (%2) %3")
                     .arg(refusal.value(key("id")).toULongLong())
                     .arg(reason, startRefusalText(reason))
              << Qt::endl;
        code = Failed;
    }
    return code;
}

// Ids are output for scripts: one JSON array, or one id per line in the plain form. Without either
// option nothing is printed, so a successful command is silent.
void CliRunner::printIds(const CliRequest &request, const QList<qulonglong> &ids)
{
    if (request.json) {
        QJsonArray array;
        for (qulonglong id : ids)
            array.append(qint64(id));
        m_out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)) << Qt::endl;
    } else if (request.plain) {
        for (qulonglong id : ids)
            m_out << id << Qt::endl;
    }
}

// Only for display: code that decides on a channel compares the token itself. A token not listed
// here reads as no channel.
QString CliRunner::channelText(const QString &token)
{
    if (token == u"verified")
        return tr("신원 확인됨");
    if (token == u"offered")
        return tr("확인 중");
    if (token == u"identity-changed")
        return tr("신원 바뀜!");
    if (token == u"unreachable")
        return tr("닿지 않음");
    return tr("없음");
}

// An unknown reason gives an empty text; start() prints the token beside it, so the reason is
// still visible.
QString CliRunner::startRefusalText(const QString &reason)
{
    if (reason == u"complete")
        return tr("완료된 항목입니다.");
    if (reason == u"under-way")
        return tr("받는 중입니다.");
    if (reason == u"target-taken")
        return tr("같은 파일을 다른 항목이 받습니다.");
    if (reason == u"completed-by-another")
        return tr("같은 저장 위치에 다른 항목이 이미 받은 파일이 있습니다.");
    if (reason == u"target-refused")
        return tr("저장 위치가 받을 폴더 밖에 있습니다.");
    if (reason == u"password-needed")
        return tr("비밀번호가 필요합니다(다시 대기열에 넣으세요).");
    return {};
}

int CliRunner::stop(const CliRequest &request)
{
    QDBusPendingReply<QList<qulonglong>> reply = m_core.StopDownloads(idsOf(request.arguments));
    if (!succeeded(reply))
        return m_failure;
    printIds(request, reply.value());
    // As start does: a named entry it could not act on is told, exit 1.
    int code = Success;
    // Compares what was named with what the instance reports as stopped. Without names the loop
    // has nothing to check, and stopping nothing is a success.
    for (qulonglong id : idsOf(request.arguments)) {
        if (!reply.value().contains(id)) {
            m_err << tr("멈출 수 없는 항목입니다: %1 (not-under-way) 받고 있지도 기다리지도 "
                        "않습니다.")
                         .arg(id)
                  << Qt::endl;
            code = Failed;
        }
    }
    return code;
}

int CliRunner::remove(const CliRequest &request)
{
    QDBusPendingReply<QList<qulonglong>> reply = m_core.RemoveDownloads(idsOf(request.arguments));
    if (!succeeded(reply))
        return m_failure;
    printIds(request, reply.value());
    int code = Success;
    // As in stop(), an id missing from the answer was not acted on: it gets a line on m_err and
    // turns the exit code to Failed, while the removed ones stay removed.
    for (qulonglong id : idsOf(request.arguments)) {
        if (!reply.value().contains(id)) {
            m_err << tr("받는 중인 항목은 지울 수 없습니다. 먼저 'corvina-cli stop %1'.").arg(id)
                  << Qt::endl;
            code = Failed;
        }
    }
    return code;
}

int CliRunner::clear(const CliRequest &request)
{
    QDBusPendingReply<QList<qulonglong>> reply = m_core.ClearFinished();
    if (!succeeded(reply))
        return m_failure;
    printIds(request, reply.value());
    return Success;
}

// --- Shares, the network, ping and the program ---

int CliRunner::share(const CliRequest &request)
{
    // The order of the branches matters: list takes no path, remove and comment need no password,
    // and only what is left, password and add, goes through the password questions.
    const QString &action = request.shareAction;
    if (action == u"list") {
        QDBusPendingReply<QList<QVariantMap>> reply = m_core.Shares();
        if (!succeeded(reply))
            return m_failure;
        QList<QVariantMap> rows = reply.value();
        if (request.plain) {
            // Tokens and numbers: the kind as it travels, a folder's files
            // counted in a column of their own.
            table({{tr("경로"), key("path")},
                   {tr("종류"), key("kind")},
                   {tr("크기"), key("size")},
                   {tr("설명"), key("comment")},
                   {tr("비밀번호"), key("protected")},
                   {tr("파일 수"), key("files")}},
                  request)
                .print(m_out, rows);
            return Success;
        }
        for (QVariantMap &row : rows) {
            // The padded table alone gets words for the kind and, for folders, a count of files in
            // place of a size. JSON rows keep the values as they came.
            if (!request.json)
                row.insert(key("kindText"),
                           textOf(row, "kind") == u"folder" ? tr("폴더") : tr("파일"));
            if (!request.json && textOf(row, "kind") == u"folder")
                row.insert(key("size"), tr("%n개 파일", nullptr, row.value(key("files")).toInt()));
        }
        table({{tr("경로"), key("path")},
               {tr("종류"), key("kindText")},
               {tr("크기"), key("size")},
               {tr("설명"), key("comment")},
               {tr("비밀번호"), key("protected")}},
              request)
            .print(m_out, rows);
        return Success;
    }
    // The instance is another process with its own current folder, so a relative path has to be
    // made absolute here, against the folder the user stands in.
    const QString path =
        QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(request.arguments.value(0)));
    if (action == u"remove") {
        QDBusPendingReply<> reply = m_core.RemoveShare(path);
        return succeeded(reply) ? Success : m_failure;
    }
    if (action == u"comment") {
        QDBusPendingReply<> reply = m_core.SetShareComment(path, request.arguments.value(1));
        return succeeded(reply) ? Success : m_failure;
    }
    if (!takeGivenPassword(request))
        return Usage;
    QString password;
    // The password action cannot do without one; add asks only if told to or if one was supplied,
    // and otherwise passes an empty string.
    if (request.askPassword || action == u"password" || m_givenPassword) {
        const std::optional<QString> typed = readPassword(tr("비밀번호: "));
        if (!typed)
            return noPasswordSource();
        password = *typed;
        // Typed blind, a password is asked for twice and both must agree. One from a file or the
        // input is not repeated, as it would only be compared with itself.
        if (!m_givenPassword && readPassword(tr("비밀번호 확인: ")) != password) {
            m_err << tr("비밀번호가 일치하지 않습니다.") << Qt::endl;
            return Failed;
        }
    }
    if (action == u"password") {
        QDBusPendingReply<> reply = m_core.SetSharePassword(path, password);
        return succeeded(reply) ? Success : m_failure;
    }
    QDBusPendingReply<> reply = m_core.AddShare(path, request.comment, password);
    return succeeded(reply) ? Success : m_failure;
}

int CliRunner::check(const CliRequest &request)
{
    QList<QVariantMap> rows;
    // Without an argument the instance checks its own network, which gives several rows; with one
    // it probes that computer, which gives a single row. The rest treats both alike.
    if (request.arguments.isEmpty()) {
        QDBusPendingReply<QList<QVariantMap>> reply = m_core.CheckNetwork();
        if (!succeeded(reply))
            return m_failure;
        rows = reply.value();
    } else {
        QDBusPendingReply<QVariantMap> reply = m_core.Probe(request.arguments[0]);
        if (!succeeded(reply))
            return m_failure;
        rows.append(reply.value());
    }
    QList<CliColumn> columns = {{tr("점검"), key("title")},
                                {tr("결과"), key(request.plain ? "verdict" : "verdictText")},
                                {tr("내용"), key("finding")},
                                {tr("할 일"), key("advice")}};
    // The check's token comes last, so the columns before it keep their places for scripts.
    if (request.plain)
        columns.append({key("check"), key("check")});
    table(columns, request).print(m_out, rows);
    // The first row with a problem decides the exit code: NoAnswer if it is the check of a
    // computer, Failed for the others. Verdicts other than "problem" leave it at Success.
    for (const QVariantMap &row : std::as_const(rows)) {
        if (textOf(row, "verdict") == u"problem")
            return textOf(row, "check") == u"computer" ? NoAnswer : Failed;
    }
    return Success;
}

int CliRunner::network(const CliRequest &request)
{
    if (request.arguments.value(0) == u"allow") {
        QDBusPendingReply<> reply = m_core.AllowNetwork();
        return succeeded(reply) ? Success : m_failure;
    }
    if (request.arguments.value(0) == u"everywhere") {
        QDBusPendingReply<> reply = m_core.ShareOnEveryNetwork(request.arguments.value(1) == u"on");
        return succeeded(reply) ? Success : m_failure;
    }
    // All values are read before anything is printed, so a failure that propertiesFailure()
    // recognises leaves the output empty.
    const QVariantMap values = {{key("network"), m_core.network()},
                                {key("subnet"), m_core.subnet()},
                                {key("gateway"), m_core.gateway()},
                                {key("gatewayHardware"), m_core.gatewayHardware()},
                                {key("sharesHere"), m_core.sharesHere()},
                                {key("sharesEverywhere"), m_core.sharesEverywhere()}};
    if (const int failed = propertiesFailure(); failed != Success)
        return failed;
    // One object, as info prints (the network is one thing).
    CliTable::printObject(m_out,
                          {{tr("네트워크"), key("subnet")},
                           {tr("게이트웨이"), key("gateway")},
                           {tr("게이트웨이 MAC"), key("gatewayHardware")},
                           {tr("공유"), key("sharesHere")},
                           {tr("모든 네트워크"), key("sharesEverywhere")}},
                          values, formOf(request));
    return Success;
}

// Prints the lines as they arrive, in the order of their numbers, and ends when the statistics
// have come and the last line is out. The signals are connected before the call, since lines may
// arrive before its answer with the id does.
int CliRunner::ping(const CliRequest &request)
{
    QVariantMap statistics;
    // -1 stands for not ended yet. Zero could not, as it would be a valid count and end the wait
    // at once.
    qint64 lineCount = -1; // known at the end
    qulonglong id = 0;
    struct Line
    {
        qulonglong request;
        uint index;
        QString text;
    };
    QList<Line> early; // lines before the id was known
    // A burst of signals may come in another order: the lines by their number.
    QMap<uint, QString> waiting;
    uint next = 0;
    const auto take = [&](const Line &line) {
        if (line.request != id)
            return;
        waiting.insert(line.index, line.text);
        // Prints as far as the numbers run without a gap. If lines arrive as 0, 2, 1, then 0 is
        // printed at once, 2 waits, and the arrival of 1 releases both 1 and 2.
        for (auto it = waiting.find(next); it != waiting.end(); it = waiting.find(++next)) {
            m_out << visibleText(*it) << Qt::endl;
            waiting.erase(it);
        }
    };
    ScopedConnections connections;
    connections.add(connect(&m_core, &CoreProxy::PingLine, this,
                            [&](qulonglong request, uint index, const QString &line) {
                                // An id of 0 means that the call has not been answered. Such lines
                                // are kept with their request number, and take() later drops those
                                // of other requests.
                                if (id == 0)
                                    early.append({request, index, line});
                                else
                                    take({request, index, line});
                            }));
    connections.add(connect(&m_core, &CoreProxy::PingEnded, this,
                            [&](qulonglong request, const QVariantMap &figures) {
                                if (request == id) {
                                    statistics = figures;
                                    lineCount = figures.value(key("lines")).toLongLong();
                                }
                            }));
    QDBusPendingReply<qulonglong> started = m_core.Ping(request.arguments.value(0));
    if (!succeeded(started))
        return m_failure;
    id = started.value();
    for (const Line &line : std::as_const(early))
        take(line);
    // The end signal may overtake the last lines, so its line count is compared with what has
    // really been printed.
    if (!waitFor([&] { return lineCount >= 0 && next >= lineCount; }))
        return NoInstance;
    // A single answer is enough for success; lost packets alone do not make the command fail.
    return statistics.value(key("received")).toInt() > 0 ? Success : NoAnswer;
}

int CliRunner::info(const CliRequest &request)
{
    // Reads the properties first and prints afterwards, as network() does. The map also holds the
    // raw network value, which has no labelled column in the list below.
    const QVariantMap values = {{key("version"), m_core.version()},
                                {key("computerName"), m_core.computerName()},
                                {key("workgroup"), m_core.workgroup()},
                                {key("address"), m_core.address()},
                                {key("downloadFolder"), m_core.downloadFolder()},
                                {key("queueRunning"), m_core.queueRunning()},
                                {key("identity"), m_core.identity()},
                                {key("network"), m_core.network()},
                                {key("subnet"), m_core.subnet()},
                                {key("gateway"), m_core.gateway()},
                                {key("gatewayHardware"), m_core.gatewayHardware()},
                                {key("sharesHere"), m_core.sharesHere()},
                                {key("sharesEverywhere"), m_core.sharesEverywhere()}};
    if (const int failed = propertiesFailure(); failed != Success)
        return failed;
    const CliTable::Form form = formOf(request);
    CliTable::printObject(m_out,
                          {{tr("버전"), key("version")},
                           {tr("컴퓨터"), key("computerName")},
                           {tr("작업그룹"), key("workgroup")},
                           {tr("주소"), key("address")},
                           {tr("받을 폴더"), key("downloadFolder")},
                           {tr("다운로드 중"), key("queueRunning")},
                           {tr("확인 코드"), key("identity")},
                           {tr("네트워크"), key("subnet")},
                           {tr("게이트웨이"), key("gateway")},
                           {tr("게이트웨이 MAC"), key("gatewayHardware")},
                           {tr("여기서 공유"), key("sharesHere")},
                           {tr("모든 네트워크에서 공유"), key("sharesEverywhere")}},
                          values, form);
    return Success;
}

// The first argument picks the action: forget drops the pinned identity, clear allows transfers
// without the channel, and the remaining case takes that permission back. A false answer from the
// instance means that no identity is pinned for the computer, which counts as a failure.
int CliRunner::trust(const CliRequest &request)
{
    const QString computer = request.arguments.value(1);
    if (request.arguments.value(0) != u"forget") {
        const bool clear = request.arguments.value(0) == u"clear";
        QDBusPendingReply<bool> allowed = m_core.AllowInTheClear(computer, clear);
        if (!succeeded(allowed))
            return m_failure;
        if (!allowed.value()) {
            m_err << tr("%1 의 고정된 신원이 없습니다.").arg(visibleText(computer)) << Qt::endl;
            return Failed;
        }
        m_err << (clear ? tr("%1 의 채널에 닿지 않을 때 파일을 암호화 없이 받습니다.")
                        : tr("%1 의 파일은 채널로만 받습니다."))
                     .arg(visibleText(computer))
              << Qt::endl;
        return Success;
    }
    QDBusPendingReply<bool> reply = m_core.ForgetIdentity(computer);
    if (!succeeded(reply))
        return m_failure;
    if (!reply.value()) {
        m_err << tr("%1 의 고정된 신원이 없습니다.").arg(visibleText(computer)) << Qt::endl;
        return Failed;
    }
    m_err << tr("%1 의 신원을 잊었습니다: 다음에 증명하는 신원이 고정됩니다.")
                 .arg(visibleText(computer))
          << Qt::endl;
    return Success;
}

int CliRunner::quit()
{
    // Set before the call, because the instance may leave the bus before its answer has been dealt
    // with; onInstanceGone() then stays silent.
    m_endingIt = true;
    // Not started by the call either, should it have ended meanwhile.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
        QLatin1StringView(BusInterface), QStringLiteral("Quit"));
    call.setAutoStartService(false);
    QDBusPendingReply<> reply = m_bus.asyncCall(call);
    if (!succeeded(reply))
        return m_failure;
    // Done once the program has left the bus.
    waitFor([] { return false; });
    // The wait above has no condition that could be met, so it ends only when the instance leaves,
    // and onInstanceGone() has then set NoInstance. For this command that is the success.
    return m_failure == NoInstance ? Success : Failed;
}

} // namespace corvina
