#include "app/corvinacore.h"
#include "browsepage.h"
#include "bus/busservice.h"
#include "bus/busvalues.h"
#include "busnames.h"
#include "channel/channelserver.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "mainwindow.h"
#include "platform/icmpecho.h"
#include "privatebus.h"
#include "programidentity.h"
#include "registry/sharepassword.h"
#include "scriptedprompter.h"
#include "sharelists/sharelistpacker.h"
#include "testfiles.h"
#include "testports.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    // The leading :: picks the helper of testports.h; a plain testPort(8141) would find this
    // function first and not compile. Both cores use the port it returns.
    return ::testPort(8141);
}

const QHostAddress A(u"127.0.0.2"_s);
const QHostAddress B(u"127.0.0.3"_s);
// A computer that announced itself and then went quiet.
const QHostAddress Gone(u"127.0.0.4"_s);

struct CliRun
{
    // Stays -1 when the program did not start, and is -1 again when a signal ended it, so it
    // cannot be mistaken for an exit code of the program.
    int exitCode = -1;
    QString out;
    QString err;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString wire(QString native)
{
    return u"Z:"_s + native.replace(u'/', u'\\');
}

QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1StringView(key)).toString();
}

} // namespace

// What PropertiesChanged said, in order.
class PropertyWatch : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> changes;
public Q_SLOTS:
    void changed(const QString &, const QVariantMap &values, const QStringList &)
    {
        changes.append(values);
    }
};

// A core's bus interface on a session bus of the test's own, driven by the
// real corvina-cli and by plain D-Bus calls as a script makes them:
// another core on loopback is the computer it lists, searches and
// downloads from.
class tst_BusAdaptor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void introspectionAndProperties();
    void aComputerHeardAfterTheCommandStarted();
    void peersAndSearch();
    void getWithProgress();
    void pathsAsTheOwnerWritesThem_data();
    void pathsAsTheOwnerWritesThem();
    void plainFieldsStayWhole();
    void progressOnATerminal_data();
    void progressOnATerminal();
    void passwordRefusedThenRight();
    void interruptedPasswordPromptRestoresTheTerminal_data();
    void interruptedPasswordPromptRestoresTheTerminal();
    void resumeAndNoClobber();
    void aFastFailureIsNotStartedAgain();
    void getAFolder();
    void aFolderNamesWhatItCannotFetch();
    void aFolderQueuedWhileItsListStreamsWaitsForAllOfIt();
    void twoCallersAtOnce();
    void longListsComeInBoundedPages();
    void askingAgainForAFinishedFile();
    void aFileAlreadyQueuedIsTold();
    void ctrlCStopsWhatGetQueued();
    void anotherCallersRemovalDuringGet();
    void stopThenStart();
    void removeAndClear();
    void unreachableComputer();
    void busSearchLeavesTheWindowAlone();
    void badInputIsTold_data();
    void badInputIsTold();
    void malformedCallsAreInvalidArgs_data();
    void malformedCallsAreInvalidArgs();
    void sharesAndFurtherAddresses();
    void networkCheck();
    void pingShowsTheWindowsLinesInOrder();
    void computersComeAndGoBySignal();
    void quitEndsTheProgram();
    void instanceGoneMidCommand();
    void aHungInstanceIsToldInTime();
    void noInstanceAndNoBus();

private:
    CliRun cli(const QStringList &arguments, const QByteArray &input = {},
               const QString &busAddress = {});
    // Several command lines side by side; each one's outcome.
    QList<CliRun> clis(const QList<QStringList> &commands);
    QDBusConnection bus(const QString &name);
    // A call as a script makes it, answered from this test's event loop
    // (a blocking call would wait for the very loop that answers it).
    QDBusPendingCall asyncCall(const QString &method, const QVariantList &arguments = {});
    QDBusMessage call(const QString &method, const QVariantList &arguments = {});
    // One of this test's own list requests of PC-B, with its records in.
    qulonglong listB();
    QString folder(const QString &name);

    PrivateBus m_bus;
    QString m_address;
    std::function<void(qint64 pid)> m_cliStarted; // told of each corvina-cli that cli() runs
    QTemporaryDir m_dir;
    CorvinaCore *m_a = nullptr;
    CorvinaCore *m_b = nullptr;
    BusService *m_service = nullptr;
    QObject m_host;
    QUdpSocket m_gone;
    QString m_share;  // on B: a shared folder
    QString m_report; // in it: 300 KB
    QString m_plan;   // on B: shared with the password "pw"
};

void tst_BusAdaptor::initTestCase()
{
    if (!m_bus.start())
        return;
    m_address = m_bus.address();
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<QList<qulonglong>>();
    QDBusConnection connection = bus(u"tst-bus"_s);
    QVERIFY2(connection.isConnected(), qPrintable(m_address));

    m_share = m_dir.filePath(u"b/share"_s);
    m_report = m_share + u"/report.txt"_s;
    QVERIFY(writeFile(m_report, patternBytes(300000, 4)));
    QVERIFY(writeFile(m_share + u"/docs/notes.txt"_s, "notes"));
    QVERIFY(writeFile(m_share + u"/docs/deeper/more.txt"_s, "more notes"));
    // One name in two folders.
    QVERIFY(writeFile(m_share + u"/docs/twice.txt"_s, "once"));
    QVERIFY(writeFile(m_share + u"/docs/deeper/twice.txt"_s, "twice"));
    m_plan = m_dir.filePath(u"b/locked/plan.txt"_s);
    QVERIFY(writeFile(m_plan, "the plan"));
    for (const auto &[core, address, name] :
         {std::tuple{&m_a, A, u"PC-A"_s}, std::tuple{&m_b, B, u"PC-B"_s}}) {
        CoreOptions o =
            loopbackCoreOptions(m_dir.filePath(name), address, name, testPort(), {A, B});
        QVERIFY(QFile::copy(QStringLiteral(QUENBY_PATH), o.programDir + u"/quenby"_s));
        *core = new CorvinaCore(o);
        (*core)->resolvePaths();
        QCOMPARE((*core)->startUp(), CorvinaCore::StartupResult::Started);
    }
    // A shared folder offers its own files; its folders are shares of their own.
    for (const QString &shared :
         QStringList{m_share, m_share + u"/docs"_s, m_share + u"/docs/deeper"_s})
        QCOMPARE(m_b->registry().addEntry(shared, u"보고서"_s, {}, ShareKind::Folder),
                 AddShareResult::Added);
    QCOMPARE(m_b->registry().addEntry(m_plan, {}, scramblePassword(u"pw"_s), ShareKind::File),
             AddShareResult::Added);
    m_service = BusService::exportCore(*m_a, &m_host, connection);
    QVERIFY(m_service);
    m_b->announceNow();
    // A computer that announces itself once and never answers anything.
    QVERIFY(m_gone.bind(Gone, testPort()));
    m_gone.writeDatagram("@_&#;@_&F;OFFICE;PC-GONE", A, testPort());
    QTRY_COMPARE_WITH_TIMEOUT(m_a->peers().computerCount(), 3, 5000);
}

void tst_BusAdaptor::cleanupTestCase()
{
    delete m_a;
    delete m_b;
}

QDBusConnection tst_BusAdaptor::bus(const QString &name)
{
    return QDBusConnection::connectToBus(m_address, name);
}

QDBusPendingCall tst_BusAdaptor::asyncCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1StringView(BusServiceName),
                                                          QLatin1StringView(BusPath),
                                                          QLatin1StringView(BusInterface), method);
    message.setArguments(arguments);
    return bus(u"tst-caller"_s).asyncCall(message);
}

QDBusMessage tst_BusAdaptor::call(const QString &method, const QVariantList &arguments)
{
    QDBusPendingCall pending = asyncCall(method, arguments);
    // The service answers from this test's event loop: keep it running.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 30000))
        return {};
    return pending.reply();
}

QString tst_BusAdaptor::folder(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(path);
    return path;
}

qulonglong tst_BusAdaptor::listB()
{
    QSignalSpy ended(m_service, &BusService::RequestEnded);
    QDBusPendingReply<qulonglong> started = asyncCall(u"ListShares"_s, {u"PC-B"_s});
    if (!QTest::qWaitFor([&] { return started.isFinished(); }, 10000) || started.isError())
        return 0;
    const qulonglong id = started.value();
    const bool done = QTest::qWaitFor(
        [&] {
            return std::any_of(ended.begin(), ended.end(),
                               [id](const QList<QVariant> &s) { return s[0] == id; });
        },
        20000);
    return done ? id : 0;
}

CliRun tst_BusAdaptor::cli(const QStringList &arguments, const QByteArray &input,
                           const QString &busAddress)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress.isEmpty() ? m_address : busAddress);
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForStarted(5000))
        return run;
    if (m_cliStarted)
        m_cliStarted(process.processId());
    process.write(input);
    process.closeWriteChannel();
    // The core answers from this test's event loop: keep it running.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 90000))
        process.kill();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Starts all the programs before waiting for the first, so that they overlap. The waits come one
// after another, but each turns the event loop and so serves the others too; the results keep the
// order of the commands, whichever finishes first.
QList<CliRun> tst_BusAdaptor::clis(const QList<QStringList> &commands)
{
    // QList needs elements it can copy and a QProcess cannot be copied, hence the shared pointers.
    QList<std::shared_ptr<QProcess>> processes;
    for (const QStringList &arguments : commands) {
        auto process = std::make_shared<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
        env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_dir.path());
        process->start(QStringLiteral(CLI_PATH), arguments);
        process->closeWriteChannel();
        processes.append(process);
    }
    QList<CliRun> runs;
    for (const auto &process : std::as_const(processes)) {
        if (!QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 90000))
            process->kill();
        CliRun run;
        run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        run.out = QString::fromUtf8(process->readAllStandardOutput());
        run.err = QString::fromUtf8(process->readAllStandardError());
        runs.append(run);
    }
    return runs;
}

// What clients read: a versioned interface, typed and named, without the
// toolkit's own notes; properties that answer.
void tst_BusAdaptor::introspectionAndProperties()
{
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
        u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
    QDBusPendingCall pending = bus(u"tst-introspect"_s).asyncCall(introspect);
    QTRY_VERIFY(pending.isFinished());
    const QString all = pending.reply().arguments().value(0).toString();
    const qsizetype from = all.indexOf(u"<interface name=\"org.example.corvina.Core1\">"_s);
    QVERIFY2(from >= 0, qPrintable(all));
    // (The bus's standard interfaces that the toolkit describes are its own.)
    const QString xml = all.mid(from, all.indexOf(u"</interface>"_s, from) - from);
    QVERIFY2(!xml.contains(u"org.qtproject"_s), "no toolkit annotations");
    QVERIFY(!xml.contains(u"type=\"aas\""_s));
    const QRegularExpression peers(u"<arg [^>]*name=\"peers\"[^>]*/>"_s);
    QVERIFY2(peers.match(xml).captured().contains(u"type=\"aa{sv}\""_s), qPrintable(xml));

    const QDBusMessage getAll = QDBusMessage::createMethodCall(
                                    QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
                                    u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s)
                                << QString::fromLatin1(BusInterface);
    QDBusPendingReply<QVariantMap> properties = bus(u"tst-introspect"_s).asyncCall(getAll);
    QTRY_VERIFY(properties.isFinished());
    QVERIFY2(!properties.isError(), qPrintable(properties.error().message()));
    const QVariantMap values = properties.value();
    QCOMPARE(values.value(u"ComputerName"_s).toString(), u"PC-A"_s);
    QCOMPARE(values.value(u"Address"_s).toString(), u"127.0.0.2"_s);
    QCOMPARE(values.value(u"Version"_s).toString(), QLatin1StringView(ProgramVersion));
    QCOMPARE(values.value(u"QueueRunning"_s).metaType().id(), QMetaType::Bool);
    QCOMPARE(values.value(u"SharesHere"_s).metaType().id(), QMetaType::Bool);
    QVERIFY(values.contains(u"DownloadFolder"_s) && values.contains(u"Workgroup"_s));

    const CliRun run = cli({u"--json"_s, u"info"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject info = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(info.value(u"computerName"_s).toString(), u"PC-A"_s);
    QVERIFY(info.value(u"queueRunning"_s).isBool());
}

// Right after the instance started it has not heard every computer (each
// announces itself every 30 s): a name not heard yet is waited for.
void tst_BusAdaptor::aComputerHeardAfterTheCommandStarted()
{
    const QHostAddress late(u"127.0.0.7"_s);
    QUdpSocket peer;
    QVERIFY(peer.bind(late, testPort()));
    connect(&peer, &QUdpSocket::readyRead, &peer, [&] {
        while (peer.hasPendingDatagrams()) {
            peer.receiveDatagram(); // asked for its list
            ShareListPacker packer = ShareListPacker::forDatagrams(
                [&](const QByteArray &datagram) { peer.writeDatagram(datagram, A, testPort()); },
                [](int) { return true; });
            const ShareRecord record{u"late.txt"_s, u"5"_s,          {}, u"Z:\\late\\"_s,
                                     u"PC-LATE"_s,  late.toString(), {}};
            packer.appendShareRecord(*shareRecordText(record));
            packer.finish();
        }
    });
    QTimer::singleShot(1500, &peer,
                       [&] { peer.writeDatagram("@_&#;@_&F;OFFICE;PC-LATE", A, testPort()); });
    const CliRun run = cli({u"--plain"_s, u"--no-header"_s, u"ls"_s, u"PC-LATE"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.err.contains(u"PC-LATE"_s), qPrintable(run.err)); // said it waits
    QVERIFY2(run.out.contains(u"late.txt"_s), qPrintable(run.out));
}

void tst_BusAdaptor::peersAndSearch()
{
    CliRun run = cli({u"--json"_s, u"peers"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray peers = QJsonDocument::fromJson(run.out.toUtf8()).array();
    const auto b = std::find_if(peers.begin(), peers.end(), [](const QJsonValue &p) {
        return p.toObject().value(u"name"_s) == u"PC-B"_s;
    });
    QVERIFY2(b != peers.end(), qPrintable(run.out));
    QCOMPARE(b->toObject().value(u"address"_s).toString(), u"127.0.0.3"_s);
    QVERIFY(b->toObject().value(u"lastHeard"_s).toDouble() > 1.7e12); // ms since 1970

    run = cli({u"--json"_s, u"search"_s, u"report"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    QCOMPARE(row.value(u"name"_s).toString(), u"report.txt"_s);
    QCOMPARE(row.value(u"address"_s).toString(), u"127.0.0.3"_s);
    QCOMPARE(row.value(u"comment"_s).toString(), u"보고서"_s);
    QCOMPARE(row.value(u"size"_s).toDouble(), 300000.0); // a number, not a text
    QCOMPARE(row.value(u"protected"_s).toBool(true), false);
    QCOMPARE(row.value(u"path"_s).toString(), wire(m_report));

    run = cli({u"ls"_s, u"PC-B"_s});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"report.txt"_s) && run.out.contains(u"plan.txt"_s) &&
                 run.out.contains(wire(m_report)), // the path to copy
             qPrintable(run.out));
}

void tst_BusAdaptor::getWithProgress()
{
    const QString into = folder(u"into"_s);
    const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
    // Not a terminal: a plain line for each state, in the order they came
    // (a signal older than the list asked for never shows an earlier state).
    const QStringList order{u"대기"_s, u"접속중"_s, u"전송중"_s, u"전송완료"_s};
    int last = -1;
    for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const int at = order.indexOf(line.section(u'\t', 1, 1));
        QVERIFY2(at > last, qPrintable(run.out));
        last = at;
    }
    QVERIFY2(run.out.endsWith(u"report.txt\t전송완료\t300000\n"_s), qPrintable(run.out));
    QVERIFY2(run.err.contains(u"받을 항목: "_s), qPrintable(run.err)); // the id, said

    // For a script: one JSON object a line for each change, with tokens,
    // through the whole download; the same as tab-separated tokens.
    QVERIFY(QFile::remove(into + u"/report.txt"_s));
    const CliRun json = cli({u"--json"_s, u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    QVERIFY2(json.exitCode == 0, qPrintable(json.out + json.err));
    QStringList states;
    qint64 id = 0;
    for (const QString &line : json.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        QVERIFY(event.value(u"id"_s).toInteger() > 0);
        QVERIFY(id == 0 || event.value(u"id"_s).toInteger() == id);
        id = event.value(u"id"_s).toInteger();
        states.append(event.value(u"state"_s).toString());
        QCOMPARE(event.value(u"target"_s).toString(), into + u"/report.txt"_s);
    }
    QCOMPARE(states.last(), u"complete"_s);
    QVERIFY2(states.first() == u"waiting"_s || states.first() == u"connecting"_s,
             qPrintable(states.join(u' ')));
    const QJsonObject final =
        QJsonDocument::fromJson(json.out.split(u'\n', Qt::SkipEmptyParts).last().toUtf8()).object();
    QCOMPARE(final.value(u"received"_s).toInteger(), 300000);
    QCOMPARE(final.value(u"size"_s).toInteger(), 300000);
    QCOMPARE(final.value(u"reason"_s).toString(), QString());

    // Queued without following: only the ids; stop --json says what it stopped.
    QVERIFY(QFile::remove(into + u"/report.txt"_s));
    m_a->downloads().stop();
    const CliRun detached =
        cli({u"--plain"_s, u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into, u"--detach"_s});
    QVERIFY2(detached.exitCode == 0, qPrintable(detached.out + detached.err));
    bool number = false;
    const qulonglong queued = detached.out.trimmed().toULongLong(&number);
    QVERIFY2(number && m_a->downloads().list().entryWithId(queued), qPrintable(detached.out));
    // --plain downloads ends each row with its state and reason tokens.
    const CliRun listed = cli({u"--plain"_s, u"--no-header"_s, u"downloads"_s});
    QCOMPARE(listed.exitCode, 0);
    bool found = false;
    for (const QString &row : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = row.split(u'\t');
        QCOMPARE(fields.size(), 12);
        QVERIFY2(QStringList({u"waiting"_s, u"connecting"_s, u"receiving"_s, u"complete"_s,
                              u"stopped"_s, u"failed"_s})
                     .contains(fields[10]),
                 qPrintable(row));
        found = found || fields[0].toULongLong() == queued;
    }
    QVERIFY2(found, qPrintable(listed.out));
    const CliRun stopped = cli({u"--json"_s, u"stop"_s, QString::number(queued)});
    QCOMPARE(stopped.exitCode, 0);
    const QJsonArray ids = QJsonDocument::fromJson(stopped.out.toUtf8()).array();
    QVERIFY2(ids.size() <= 1, qPrintable(stopped.out)); // it may have ended already
    if (!ids.isEmpty())
        QCOMPARE(ids.first().toInteger(), qint64(queued));
}

void tst_BusAdaptor::pathsAsTheOwnerWritesThem_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("the owner's form") << u"owner"_s;
    QTest::newRow("a Unix path") << u"unix"_s;
    QTest::newRow("a name only one file has") << u"report.txt"_s;
}

void tst_BusAdaptor::pathsAsTheOwnerWritesThem()
{
    QFETCH(QString, path);
    if (path == u"owner")
        path = wire(m_report);
    else if (path == u"unix")
        path = m_report;
    const QString into = folder(u"forms-"_s + QString::fromLatin1(QTest::currentDataTag()));
    const CliRun run = cli({u"get"_s, u"PC-B"_s, path, u"--to"_s, into});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
}

// Tab-separated fields may hold blanks: each stays one field.
void tst_BusAdaptor::plainFieldsStayWhole()
{
    const CliRun run = cli({u"--plain"_s, u"--no-header"_s, u"ls"_s, u"PC-B"_s});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    const auto report = std::find_if(
        lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(u"report.txt"_s); });
    QVERIFY2(report != lines.end(), qPrintable(run.out));
    const QStringList fields = report->split(u'\t');
    QCOMPARE(fields.value(2), u"보고서"_s);
    // A backslash is escaped: "Z:\tmp" cannot pass for an escaped tab.
    QCOMPARE(fields.value(3), wire(m_report).replace(u"\\"_s, u"\\\\"_s));
}

void tst_BusAdaptor::progressOnATerminal_data()
{
    QTest::addColumn<QString>("term");
    QTest::newRow("a terminal") << u"xterm"_s;
    QTest::newRow("a dumb terminal") << u"dumb"_s;
}

// The progress goes to standard error, only when that is a terminal, in
// bytes with the rate; never an escape code on a dumb terminal.
void tst_BusAdaptor::progressOnATerminal()
{
    QFETCH(QString, term);
    int master = -1;
    int slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    env.insert(u"TERM"_s, term);
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QString::fromLocal8Bit(::ttyname(slave)));
    const QString into = folder(u"terminal-"_s + term);
    process.start(QStringLiteral(CLI_PATH), {u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    QVERIFY(process.waitForStarted(5000));
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QByteArray shown;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            drain(); // the terminal holds only so much
            return process.state() == QProcess::NotRunning;
        },
        60000));
    QCOMPARE(process.exitCode(), 0);
    drain();
    ::close(slave);
    ::close(master);
    QVERIFY2(shown.contains("KiB") && shown.contains("1/1"), shown.constData());
    QCOMPARE(shown.contains("\x1b["), term != u"dumb");
    QVERIFY2(!process.readAllStandardOutput().contains("KiB"), "no progress on standard output");
}

void tst_BusAdaptor::passwordRefusedThenRight()
{
    const QString into = folder(u"locked-into"_s);
    CliRun run =
        cli({u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, into, u"--password-stdin"_s}, "wrong\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"비밀번호가 일치하지 않습니다."_s), qPrintable(run.err));
    QVERIFY(!QFile::exists(into + u"/plan.txt"_s));

    // No terminal: the input is never read as a password, asked or not.
    run = cli({u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, into, u"--password"_s}, "pw\n");
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(u"--password-file"_s), qPrintable(run.err));
    run = cli({u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, into}, "pw\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"--password-stdin"_s), qPrintable(run.err));
    QVERIFY(!QFile::exists(into + u"/plan.txt"_s));

    // A password from a file.
    const QString secret = m_dir.filePath(u"secret"_s);
    QVERIFY(writeFile(secret, "pw\n"));
    run = cli({u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, into, u"--password-file"_s, secret});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(into + u"/plan.txt"_s), QByteArray("the plan"));

    // On the bus a wrong password and a missing one are errors of their own.
    const qulonglong request = listB();
    QVERIFY(request != 0);
    for (const auto &[given, error] :
         {std::pair{QString(), "org.example.corvina.Error.PasswordNeeded"},
          std::pair{u"wrong"_s, "org.example.corvina.Error.WrongPassword"}}) {
        QVariantMap options;
        if (!given.isEmpty())
            options.insert(u"password"_s, given);
        QDBusPendingCall pending = asyncCall(
            u"QueueFiles"_s, {request, B.toString(), QStringList{wire(m_plan)}, into, options});
        QTRY_VERIFY(pending.isFinished());
        QCOMPARE(pending.error().name(), QLatin1StringView(error));
    }
}

void tst_BusAdaptor::interruptedPasswordPromptRestoresTheTerminal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The prompt turns echo off on a real terminal (a pseudo-terminal here);
// ended at the prompt, the program leaves the terminal echoing again.
void tst_BusAdaptor::interruptedPasswordPromptRestoresTheTerminal()
{
    QFETCH(int, signal);
    int master = -1;
    int slave = -1;
    // Both ends stay open until the last check: the slave to read the terminal's mode after the
    // program has gone, the master because closing it would hang up the terminal.
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const auto echoes = [slave] {
        termios mode{};
        return ::tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
    };
    QVERIFY(echoes());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    process.setProcessEnvironment(env);
    // Only standard input is the terminal. Standard error stays a pipe, from which the prompt can
    // be read below.
    process.setStandardInputFile(QString::fromLocal8Bit(::ttyname(slave)));
    process.start(QStringLiteral(CLI_PATH),
                  {u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, m_dir.path(), u"--password"_s});
    QVERIFY(process.waitForStarted(5000));
    QByteArray err;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Each read empties the buffer and the prompt may arrive in pieces, so the text is
            // gathered across calls.
            err += process.readAllStandardError();
            return err.contains("비밀번호: ");
        },
        30000));
    // The prompt's text may arrive before echo is off. Waiting for it makes sure that the signal
    // comes when there is something to restore.
    QTRY_VERIFY(!echoes());
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    // Qt reports death by a signal as CrashExit. A program that caught the signal and left through
    // exit() would show NormalExit here.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit); // ended by the signal, as before
    QVERIFY(echoes());
    ::close(slave);
    ::close(master);
}

// --resume continues what is here when it is the file's beginning (the
// channel proves the part: a wrong one is fetched anew); without it the
// file comes anew; --no-clobber leaves it alone.
void tst_BusAdaptor::resumeAndNoClobber()
{
    const QString into = folder(u"resumed"_s);
    const QString target = into + u"/report.txt"_s;
    const QByteArray whole = readFile(m_report);
    const QByteArray partial = QByteArray(1000, 'x');
    QVERIFY(writeFile(target, partial));
    CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into, u"--resume"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(target), whole);
    QVERIFY(writeFile(target, whole.left(1000)));
    run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into, u"--resume"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(target), whole);

    QVERIFY(writeFile(target, partial));
    run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into, u"--no-clobber"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.err.contains(u"이미 있는 파일이라 받지 않습니다"_s), qPrintable(run.err));
    QCOMPARE(readFile(target), partial);

    run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(target), whole);
}

// A file that fails at once (its copy here is longer than the owner's, so
// it cannot be resumed) is not started again by the command line. The
// instance is held up right after the failure, as a slow bus would, so any
// call get makes after its order is answered only then.
void tst_BusAdaptor::aFastFailureIsNotStartedAgain()
{
    const QString into = folder(u"longer"_s);
    const QString target = into + u"/report.txt"_s;
    QVERIFY(writeFile(target, readFile(m_report) + "and more"));
    // corvina-cli is held from the moment its order is placed until the
    // entry failed: whatever it calls after the order comes after that.
    qint64 cliProcess = 0;
    m_cliStarted = [&](qint64 pid) { cliProcess = pid; };
    QStringList states;
    QObject watching;
    connect(m_service, &BusService::DownloadAdded, &watching, [&](const QVariantMap &entry) {
        if (text(entry, "target") == target && cliProcess > 0)
            ::kill(pid_t(cliProcess), SIGSTOP);
    });
    connect(m_service, &BusService::DownloadChanged, &watching, [&](const QVariantMap &entry) {
        if (text(entry, "target") != target)
            return;
        states.append(text(entry, "state"));
        if (states.last() == u"failed" && cliProcess > 0)
            ::kill(pid_t(cliProcess), SIGCONT);
    });
    const CliRun run =
        cli({u"--json"_s, u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into, u"--resume"_s});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(states.count(u"failed"_s) == 1 && states.last() == u"failed"_s,
             qPrintable(states.join(u' ')));
    const QStringList events = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!events.isEmpty());
    const QJsonObject last = QJsonDocument::fromJson(events.last().toUtf8()).object();
    QCOMPARE(last.value(u"state"_s).toString(), u"failed"_s);
    QVERIFY2(!last.value(u"reason"_s).toString().isEmpty(), qPrintable(run.out));
    QVERIFY2(!run.err.isEmpty(), "the reason is told");
    m_cliStarted = {};
}

// A folder comes with everything below it, below a folder of its name.
void tst_BusAdaptor::getAFolder()
{
    const QString into = folder(u"a-folder"_s);
    for (const QString &given : {wire(m_share + u"/docs/"_s), u"docs/"_s}) {
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        const CliRun run = cli({u"get"_s, u"PC-B"_s, given, u"--to"_s, into});
        QVERIFY2(run.exitCode == 0, qPrintable(given + u'\n' + run.out + run.err));
        QCOMPARE(readFile(into + u"/docs/notes.txt"_s), QByteArray("notes"));
        QCOMPARE(readFile(into + u"/docs/deeper/more.txt"_s), QByteArray("more notes"));
    }
}

// A folder holding a file whose name cannot be a local one: that file is
// named among those not queued (a script must not take the folder for
// whole), the others are queued, and only the address asked for counts.
void tst_BusAdaptor::aFolderNamesWhatItCannotFetch()
{
    const QHostAddress odd(u"127.0.0.5"_s);
    QUdpSocket peer;
    QVERIFY(peer.bind(odd, testPort()));
    connect(&peer, &QUdpSocket::readyRead, &peer, [&] {
        while (peer.hasPendingDatagrams()) {
            peer.receiveDatagram(); // whatever it was asked, it lists its folder
            ShareListPacker packer = ShareListPacker::forDatagrams(
                [&](const QByteArray &datagram) { peer.writeDatagram(datagram, A, testPort()); },
                [](int) { return true; });
            for (const QString &name : {u"fine.txt"_s, u"bad\x01name.txt"_s}) {
                const ShareRecord record{name,        u"5"_s,         {}, u"Z:\\odd\\"_s,
                                         u"PC-ODD"_s, odd.toString(), {}};
                packer.appendShareRecord(*shareRecordText(record));
            }
            packer.finish();
        }
    });
    QSignalSpy ended(m_service, &BusService::RequestEnded);
    QDBusPendingReply<qulonglong> started = asyncCall(u"ListShares"_s, {odd.toString()});
    QTRY_VERIFY(started.isFinished());
    QVERIFY2(!started.isError(), qPrintable(started.error().message()));
    const qulonglong request = started.value();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(ended.begin(), ended.end(),
                                         [&](const QList<QVariant> &s) { return s[0] == request; }),
                             20000);

    QDBusPendingReply<QList<qulonglong>, QList<QVariantMap>> queued =
        asyncCall(u"QueueFolder"_s, {request, odd.toString(), u"Z:\\odd\\"_s,
                                     folder(u"odd-folder"_s), QVariantMap{}});
    QTRY_VERIFY(queued.isFinished());
    QVERIFY2(!queued.isError(), qPrintable(queued.error().message()));
    const QList<qulonglong> ids = queued.argumentAt<0>();
    const QList<QVariantMap> notQueued = queued.argumentAt<1>();
    QCOMPARE(ids.size(), 1);
    QCOMPARE(notQueued.size(), 1);
    QCOMPARE(text(notQueued[0], "reason"), u"unsafe-name"_s);
    QVERIFY2(text(notQueued[0], "path").endsWith(u"bad\x01name.txt"_s),
             qPrintable(text(notQueued[0], "path")));
    // Nobody would serve the good file: it stops and goes.
    QVERIFY(!call(u"StopDownloads"_s, {QVariant::fromValue(ids)}).arguments().isEmpty());
    QVERIFY(!call(u"RemoveDownloads"_s, {QVariant::fromValue(ids)}).arguments().isEmpty());
    QVERIFY(!m_a->downloads().list().entryWithId(ids[0]));
}

// QueueFolder while the owner's list still streams: the reply waits for the
// listing's end and names every file of the folder.
void tst_BusAdaptor::aFolderQueuedWhileItsListStreamsWaitsForAllOfIt()
{
    const QHostAddress slow(u"127.0.0.6"_s);
    QUdpSocket peer;
    QVERIFY(peer.bind(slow, testPort()));
    const auto sendPart = [&peer, slow](int from, int count) {
        ShareListPacker packer = ShareListPacker::forDatagrams(
            [&](const QByteArray &datagram) { peer.writeDatagram(datagram, A, testPort()); },
            [](int) { return true; });
        for (int i = from; i < from + count; ++i) {
            const ShareRecord record{u"f%1.txt"_s.arg(i), u"5"_s,          {}, u"Z:\\slow\\"_s,
                                     u"PC-SLOW"_s,        slow.toString(), {}};
            packer.appendShareRecord(*shareRecordText(record));
        }
        packer.finish();
    };
    connect(&peer, &QUdpSocket::readyRead, &peer, [&] {
        while (peer.hasPendingDatagrams()) {
            peer.receiveDatagram();
            sendPart(0, 2);
            QTimer::singleShot(1500, &peer, [&] { sendPart(2, 3); });
        }
    });
    QSignalSpy added(m_service, &BusService::RecordsAdded);
    QDBusPendingReply<qulonglong> started = asyncCall(u"ListShares"_s, {slow.toString()});
    QTRY_VERIFY(started.isFinished());
    QVERIFY2(!started.isError(), qPrintable(started.error().message()));
    QTRY_VERIFY(!added.isEmpty());
    QDBusPendingReply<QList<qulonglong>, QList<QVariantMap>> queued =
        asyncCall(u"QueueFolder"_s, {started.value(), slow.toString(), u"Z:\\slow\\"_s,
                                     folder(u"slow-folder"_s), QVariantMap{}});
    QTRY_VERIFY_WITH_TIMEOUT(queued.isFinished(), 20000);
    QVERIFY2(!queued.isError(), qPrintable(queued.error().message()));
    const QList<qulonglong> ids = queued.argumentAt<0>();
    QCOMPARE(ids.size(), 5);
    QVERIFY(!call(u"StopDownloads"_s, {QVariant::fromValue(ids)}).arguments().isEmpty());
    QVERIFY(!call(u"RemoveDownloads"_s, {QVariant::fromValue(ids)}).arguments().isEmpty());
}

// A search and a listing at once each print their own rows: the search's
// pattern matches nothing, the listing shows everything of PC-B.
void tst_BusAdaptor::twoCallersAtOnce()
{
    const QList<CliRun> runs = clis({{u"--plain"_s, u"--no-header"_s, u"search"_s, u"zzz*"_s},
                                     {u"--plain"_s, u"--no-header"_s, u"ls"_s, u"PC-B"_s}});
    QCOMPARE(runs[0].exitCode, 0);
    QVERIFY2(runs[0].out.isEmpty(), qPrintable(runs[0].out));
    QCOMPARE(runs[1].exitCode, 0);
    QVERIFY2(runs[1].out.contains(u"report.txt"_s) && runs[1].out.contains(u"plan.txt"_s),
             qPrintable(runs[1].out));

    // A search that PC-B answers with files its list holds too: the listing
    // still holds each of its files once, the search only what it matches.
    const QList<CliRun> both = clis({{u"--plain"_s, u"--no-header"_s, u"search"_s, u"*.txt"_s},
                                     {u"--plain"_s, u"--no-header"_s, u"ls"_s, u"PC-B"_s},
                                     {u"--plain"_s, u"--no-header"_s, u"search"_s, u"more*"_s}});
    for (const CliRun &run : both)
        QCOMPARE(run.exitCode, 0);
    QStringList listed = both[1].out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(listed.size(), 6);
    listed.removeDuplicates();
    QCOMPARE(listed.size(), 6);
    QCOMPARE(both[0].out.count(u'\n'), 6);
    QCOMPARE(both[2].out.count(u'\n'), 1);
}

// A finished entry never stands in the way of fetching the file again.
// A peer answers with a thousand records of one long Korean comment each
// (each takes a datagram): the replies and signals that carry them stay
// within their bound in bytes as the bus carries them (UTF-8), and the
// command line takes them page by page, every one.
void tst_BusAdaptor::longListsComeInBoundedPages()
{
    const QHostAddress longPeer(u"127.0.0.6"_s);
    QUdpSocket peer;
    QVERIFY(peer.bind(longPeer, testPort()));
    constexpr int Records = 1000;
    QByteArray comment;
    for (int i = 0; i < 1900; ++i)
        comment += "\xb0\xa1"; // 가, in code page 949
    QObject answering;
    connect(&peer, &QUdpSocket::readyRead, &answering, [&] {
        while (peer.hasPendingDatagrams()) {
            const QNetworkDatagram asked = peer.receiveDatagram();
            if (!asked.data().startsWith("@_+L;"))
                continue;
            for (int i = 0; i < Records; ++i)
                peer.writeDatagram("@_+G;long-" + QByteArray::number(i) + ".txt;1;" + comment +
                                       ";Z:\\long\\;PC-LONG;127.0.0.6;;#END_LIST#",
                                   A, testPort());
        }
    });
    QSignalSpy added(m_service, &BusService::RecordsAdded);
    const CliRun run = cli({u"--json"_s, u"ls"_s, longPeer.toString()});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(rows.size(), Records);
    QCOMPARE(rows.last().toObject().value(u"comment"_s).toString().size(), 1900);
    // Every signal within the bound; together they held more than one page.
    qsizetype signalled = 0;
    for (const QList<QVariant> &signal : std::as_const(added)) {
        const QList<QVariantMap> records = qdbus_cast<QList<QVariantMap>>(signal.value(1));
        qsizetype bytes = 0;
        for (const QVariantMap &r : records)
            bytes += text(r, "comment").toUtf8().size() + text(r, "path").toUtf8().size();
        QVERIFY2(bytes <= BusRecordsBytesBound, qPrintable(QString::number(bytes)));
        signalled += bytes;
    }
    QVERIFY(signalled > BusRecordsBytesBound);

    // The compact rows come in bounded pages as well, each record once.
    QSignalSpy ended(m_service, &BusService::RequestEnded);
    const qulonglong id =
        call(u"ListShares"_s, {longPeer.toString()}).arguments().value(0).toULongLong();
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() && ended.last().first().toULongLong() == id, 20000);
    QSet<QString> names;
    int pages = 0;
    for (uint from = 0;;) {
        const QDBusMessage page =
            call(u"Rows"_s, {QVariant::fromValue(id), QVariant::fromValue(from)});
        QCOMPARE(page.type(), QDBusMessage::ReplyMessage);
        const QList<BusRow> rows = qdbus_cast<QList<BusRow>>(page.arguments().value(0));
        if (rows.isEmpty())
            break;
        qsizetype bytes = 0;
        for (const BusRow &r : rows) {
            bytes += r.comment.toUtf8().size() + r.path().toUtf8().size();
            names.insert(r.name);
        }
        QVERIFY2(bytes <= BusRecordsBytesBound, qPrintable(QString::number(bytes)));
        QCOMPARE(rows.first().comment.size(), 1900);
        from = page.arguments().value(1).toUInt();
        ++pages;
    }
    QCOMPARE(names.size(), Records);
    QVERIFY(pages > 1);
}

void tst_BusAdaptor::askingAgainForAFinishedFile()
{
    for (const QString &name : {u"again-1"_s, u"again-2"_s}) {
        const QString into = folder(name);
        const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
    }
}

// Of two files asked for, one whose entry already waits for another
// folder is not fetched again: get says so and does not claim success.
void tst_BusAdaptor::aFileAlreadyQueuedIsTold()
{
    const qulonglong request = listB();
    QVERIFY(request != 0);
    // An owner that never answers holds the queue for its answer wait, so
    // that the first entry waits behind it.
    const QString elsewhere = folder(u"queued-elsewhere"_s);
    QVERIFY(m_a->downloads()
                .addDownload(u"silent.bin"_s, u"NOBODY"_s, u"127.0.0.9"_s, u"Z:\\s\\"_s,
                             elsewhere + u"/silent.bin"_s, true)
                .added());
    m_a->downloads().runQueue();
    QDBusPendingReply<QList<qulonglong>, QList<QVariantMap>> queued =
        asyncCall(u"QueueFiles"_s,
                  {request, B.toString(), QStringList{wire(m_report)}, elsewhere, QVariantMap{}});
    QTRY_VERIFY(queued.isFinished());
    QVERIFY2(!queued.isError(), qPrintable(queued.error().message()));
    QCOMPARE(queued.argumentAt<0>().size(), 1);

    const QString into = folder(u"queued-here"_s);
    const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report),
                            wire(m_share + u"/docs/notes.txt"_s), u"--to"_s, into});
    QVERIFY2(run.exitCode == 1, qPrintable(run.out + run.err));
    QVERIFY2(run.err.contains(u"다운로드 목록에 있습니다"_s), qPrintable(run.err));
    QCOMPARE(readFile(into + u"/notes.txt"_s), QByteArray("notes"));
    QVERIFY(!QFile::exists(into + u"/report.txt"_s));
    // The entry that waited runs too once the queue runs again.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(elsewhere + u"/report.txt"_s), readFile(m_report), 20000);
}

// Ctrl-C on get: the entries it queued stop (their parts kept), and it says
// how to start them again.
void tst_BusAdaptor::ctrlCStopsWhatGetQueued()
{
    // An owner that never answers holds the queue: the get's entry waits.
    const QString elsewhere = folder(u"held-queue"_s);
    QVERIFY(m_a->downloads()
                .addDownload(u"silent.bin"_s, u"NOBODY"_s, u"127.0.0.9"_s, u"Z:\\s\\"_s,
                             elsewhere + u"/silent.bin"_s, true)
                .added());
    m_a->downloads().runQueue();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    process.setProcessEnvironment(env);
    const QString into = folder(u"interrupted"_s);
    process.start(QStringLiteral(CLI_PATH),
                  {u"get"_s, u"PC-B"_s, wire(m_share + u"/docs/notes.txt"_s), u"--to"_s, into});
    QVERIFY(process.waitForStarted(5000));
    QByteArray err;
    QVERIFY(QTest::qWaitFor(
        [&] {
            err += process.readAllStandardError();
            return err.contains("받을 항목: ");
        },
        30000));
    const qulonglong id = QString::fromUtf8(err)
                              .section(u"받을 항목: "_s, 1)
                              .section(u'\n', 0, 0)
                              .trimmed()
                              .toULongLong();
    QVERIFY(m_a->downloads().list().entryWithId(id));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    err += process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(err.contains(QByteArray(QByteArray("corvina-cli start ") + QByteArray::number(id))),
             err.constData());
    QCOMPARE(m_a->downloads().list().entryWithId(id)->state, DownloadState::Stopped);
    m_a->downloads().stopEntries({});
}

// While one caller's get runs, another removes the entries before it from
// the list: the get follows its own entry by its id and ends well.
void tst_BusAdaptor::anotherCallersRemovalDuringGet()
{
    DownloadEngine &engine = m_a->downloads();
    QVERIFY(engine.list().count() > 0); // the finished entries of earlier tests
    QMetaObject::Connection removal =
        connect(&engine.list(), &DownloadList::entryAdded, this, [&engine](quint64 added) {
            QList<quint64> others;
            for (const DownloadEntry &e : engine.list().entries()) {
                if (e.id != added)
                    others.append(e.id);
            }
            engine.remove(others);
        });
    const QString into = folder(u"removed-meanwhile"_s);
    const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    disconnect(removal);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(engine.list().count(), 1);
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
}

// A stopped entry starts again by its id, and get --resume may ask for it
// again; stop and start report through the signals and the property.
void tst_BusAdaptor::stopThenStart()
{
    // The described way, whose answers take long enough for a stop to find
    // the entry under way (over the channel the file would be here first).
    ChannelServer *channel = CoreInternals::channelServer(*m_b);
    QVERIFY(channel);
    const quint16 channelPort = channel->port();
    channel->close();
    // A connection an earlier test left open goes too.
    for (QSslSocket *socket : channel->findChildren<QSslSocket *>())
        socket->abort();
    QVERIFY(m_a->allowInTheClear(u"PC-B"_s, true));
    const auto restore = qScopeGuard([&] {
        m_a->allowInTheClear(u"PC-B"_s, false);
        channel->listen(B, channelPort);
    });
    const qulonglong request = listB();
    QVERIFY(request != 0);
    QSignalSpy changed(m_service, &BusService::DownloadChanged);
    PropertyWatch watch;
    QVERIFY(bus(u"tst-watch"_s)
                .connect(QLatin1StringView(BusServiceName), QLatin1StringView(BusPath),
                         u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, &watch,
                         SLOT(changed(QString, QVariantMap, QStringList))));
    m_a->downloads().stop();
    const QString into = folder(u"stopped"_s);
    QDBusPendingReply<QList<qulonglong>, QList<QVariantMap>> queued = asyncCall(
        u"QueueFiles"_s, {request, B.toString(), QStringList{wire(m_report)}, into, QVariantMap{}});
    QTRY_VERIFY(queued.isFinished());
    QCOMPARE(queued.argumentAt<0>().size(), 1);
    const qulonglong id = queued.argumentAt<0>().first();
    CliRun run = cli({u"stop"_s, QString::number(id)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_a->downloads().list().entryWithId(id)->state, DownloadState::Stopped);
    QVERIFY(std::any_of(changed.begin(), changed.end(), [id](const QList<QVariant> &s) {
        const QVariantMap entry = s[0].toMap();
        return entry.value(u"id"_s) == id && text(entry, "state") == u"stopped";
    }));

    run = cli({u"start"_s, QString::number(id)});
    QCOMPARE(run.exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_a->downloads().list().entryWithId(id)->state,
                              DownloadState::Complete, 20000);
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
    // The queue ran and ended: both told as the property changed.
    QTRY_VERIFY(watch.changes.size() >= 2);
    QCOMPARE(watch.changes.first().value(u"QueueRunning"_s), QVariant(true));
    QTRY_COMPARE(watch.changes.last().value(u"QueueRunning"_s), QVariant(false));

    // A complete entry does not start again, and the script hears why.
    run = cli({u"start"_s, QString::number(id)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"(complete)"_s), qPrintable(run.err));
    // Nor is there anything to stop: stop answers as start does.
    run = cli({u"stop"_s, QString::number(id)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"(not-under-way)"_s), qPrintable(run.err));

    // Stopped, then asked for again in resume mode: not refused.
    QVERIFY(QFile::remove(into + u"/report.txt"_s));
    m_a->downloads().stop();
    queued = asyncCall(u"QueueFiles"_s,
                       {request, B.toString(), QStringList{wire(m_report)}, into, QVariantMap{}});
    QTRY_VERIFY(queued.isFinished());
    QCOMPARE(cli({u"stop"_s}).exitCode, 0);
    run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into, u"--resume"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
}

void tst_BusAdaptor::removeAndClear()
{
    QVERIFY(m_a->downloads().list().count() > 0);
    const DownloadEntry first = m_a->downloads().list().entry(0);
    QSignalSpy removed(m_service, &BusService::DownloadRemoved);
    CliRun run = cli({u"remove"_s, QString::number(first.id)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!m_a->downloads().list().entryWithId(first.id));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().toULongLong(), first.id);
    run = cli({u"remove"_s, QString::number(first.id)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QString::number(first.id)), qPrintable(run.err));

    run = cli({u"--json"_s, u"downloads"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray entries = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QVERIFY(!entries.isEmpty());
    const QJsonObject entry = entries.first().toObject();
    QVERIFY(entry.value(u"id"_s).isDouble() && entry.value(u"size"_s).isDouble() &&
            entry.value(u"overwrite"_s).isBool());
    QVERIFY(!entry.value(u"state"_s).toString().isEmpty());
    QCOMPARE(cli({u"clear"_s}).exitCode, 0);
    for (const DownloadEntry &e : m_a->downloads().list().entries())
        QVERIFY(e.state != DownloadState::Complete);
}

// A computer that does not answer is an error of its own.
void tst_BusAdaptor::unreachableComputer()
{
    CliRun run = cli({u"ls"_s, u"PC-GONE"_s});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(u"답하지 않습니다"_s), qPrintable(run.err));
    run = cli({u"--json"_s, u"ls"_s, u"PC-GONE"_s});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out)); // as for a computer unknown
    run = cli({u"get"_s, u"PC-GONE"_s, u"Z:\\a.txt"_s, u"--to"_s, m_dir.path()});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(!run.err.contains(u"목록에 없는"_s), qPrintable(run.err));
}

// A script's search on the bus never touches the window: its page, its
// title and its screen stay as the user left them.
void tst_BusAdaptor::busSearchLeavesTheWindowAlone()
{
    ScriptedPrompter prompter;
    MainWindow window(*m_a, prompter);
    QLabel *title = window.findChild<QLabel *>(u"browseTitleLabel"_s);
    QVERIFY(title);
    title->setText(u"the user's own"_s);
    const int rowsBefore = window.browsePage().browser().fileCount();
    const QList<CliRun> runs = clis({{u"search"_s, u"zzz*"_s}, {u"ls"_s, u"PC-B"_s}});
    QCOMPARE(runs[0].exitCode, 0);
    QCOMPARE(runs[1].exitCode, 0);
    QCOMPARE(title->text(), u"the user's own"_s);
    QVERIFY(window.browsePage().isEnabled());
    QCOMPARE(window.browsePage().browser().fileCount(), rowsBefore);
    QVERIFY2(prompter.informations.isEmpty(), qPrintable(prompter.informations.join(u'\n')));
    // An empty removal from the bus answers at once and shows nothing.
    const QDBusMessage reply =
        call(u"RemoveDownloads"_s, {QVariant::fromValue(QList<qulonglong>{})});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QVERIFY(prompter.informations.isEmpty());
}

void tst_BusAdaptor::badInputIsTold_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown computer")
        << QStringList{u"ls"_s, u"NOBODY"_s} << 6 << u"알 수 없는 컴퓨터입니다: NOBODY"_s;
    QTest::newRow("an unknown computer, JSON asked")
        << QStringList{u"--json"_s, u"ls"_s, u"NOBODY"_s} << 6 << u"알 수 없는 컴퓨터입니다"_s;
    QTest::newRow("a folder the list does not have")
        << QStringList{u"ls"_s, u"PC-B"_s, u"Z:\\nonexistent\\"_s} << 1
        << u"PC-B 의 목록에 그 폴더가 없습니다: Z:\\nonexistent\\"_s;
    QTest::newRow("an option that is none")
        << QStringList{u"peers"_s, u"--bogus"_s} << 2 << u"알 수 없는 옵션입니다: --bogus\n"_s;
    QTest::newRow("an option without its value")
        << QStringList{u"get"_s, u"PC-B"_s, u"x"_s, u"--to"_s} << 2
        << u"옵션 --to 에 값을 주세요."_s;
    QTest::newRow("a timeout that is none")
        << QStringList{u"--timeout"_s, u"0"_s, u"peers"_s} << 2
        << u"--timeout 에는 1에서 86400 사이의 초를 주세요: 0"_s;
    QTest::newRow("a file that is not in the list")
        << QStringList{u"get"_s, u"PC-B"_s, u"Z:\\nothing.txt"_s, u"--to"_s, u"/tmp"_s} << 1
        << u"목록에 없는 파일입니다: Z:\\nothing.txt"_s;
    QTest::newRow("a folder that does not exist")
        << QStringList{u"get"_s, u"PC-B"_s, u"REPORT"_s, u"--to"_s, u"/nonexistent/in"_s} << 1
        << u"받을 폴더를 정확히 지정하세요: /nonexistent/in\n"_s;
    QTest::newRow("a name two files have")
        << QStringList{u"get"_s, u"PC-B"_s, u"twice.txt"_s, u"--to"_s, u"/tmp"_s} << 1
        << u"이 이름은 여럿입니다. 경로로 지정하세요: twice.txt\n  Z:"_s;
    QTest::newRow("a pattern the search refuses")
        << QStringList{u"search"_s, u"*.*"_s} << 1 << u"모든 파일(*.*)은 검색할 수 없습니다"_s;
    QTest::newRow("a command that is none")
        << QStringList{u"fetch"_s} << 2 << u"알 수 없는 명령입니다: fetch"_s;
    QTest::newRow("an address that is none")
        << QStringList{u"check"_s, u"foo"_s} << 2 << u"주소 형식이 올바르지 않습니다"_s;
    QTest::newRow("an entry the list does not have")
        << QStringList{u"start"_s, u"999999"_s} << 1
        << u"다운로드 목록에 없는 항목입니다: 999999"_s;
}

void tst_BusAdaptor::badInputIsTold()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (arguments.value(2) == u"REPORT")
        arguments[2] = wire(m_report);
    const CliRun run = cli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Standard output holds an answer only: a failure prints no table.
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
}

void tst_BusAdaptor::malformedCallsAreInvalidArgs_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("a relative share")
        << u"AddShare"_s << QVariantList{u"share/here"_s, QString(), QString()};
    QTest::newRow("a probe of no address") << u"Probe"_s << QVariantList{u"foo"_s};
    QTest::newRow("a probe of a network") << u"Probe"_s << QVariantList{u"10.2.0.0/16"_s};
    QTest::newRow("a further address that is none")
        << u"SetFurtherAddresses"_s << QVariantList{QStringList{u"10.2.0.15"_s, u"foo"_s}};
    QTest::newRow("an owner that is no address")
        << u"QueueFiles"_s
        << QVariantList{qulonglong(1), u"PC-B"_s, QStringList{}, u"/tmp"_s, QVariantMap{}};
    QTest::newRow("a relative folder")
        << u"QueueFiles"_s
        << QVariantList{qulonglong(1), u"127.0.0.3"_s, QStringList{}, u"in"_s, QVariantMap{}};
    QTest::newRow("an option that is none")
        << u"QueueFiles"_s
        << QVariantList{qulonglong(1), u"127.0.0.3"_s, QStringList{}, u"/tmp"_s,
                        QVariantMap{{u"force"_s, true}}};
    QTest::newRow("an option of the wrong type")
        << u"QueueFiles"_s
        << QVariantList{qulonglong(1), u"127.0.0.3"_s, QStringList{}, u"/tmp"_s,
                        QVariantMap{{u"overwrite"_s, u"yes"_s}}};
}

void tst_BusAdaptor::malformedCallsAreInvalidArgs()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    const QList<FurtherAddress> before = m_a->furtherAddresses();
    const QDBusMessage reply = call(method, arguments);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), u"org.freedesktop.DBus.Error.InvalidArgs"_s);
    QVERIFY(!reply.errorMessage().isEmpty());
    if (QTest::currentDataTag() == QByteArrayView("an option of the wrong type"))
        QVERIFY2(reply.errorMessage().contains(u"overwrite"_s) &&
                     reply.errorMessage().contains(u"D-Bus"_s),
                 qPrintable(reply.errorMessage()));
    QCOMPARE(m_a->furtherAddresses(), before); // all or nothing
}

void tst_BusAdaptor::sharesAndFurtherAddresses()
{
    const QString shared = folder(u"a-share"_s);
    CliRun run = cli({u"share"_s, u"add"_s, shared, u"--comment"_s, u"모음;집"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_a->registry().count(), 1);
    QCOMPARE(m_a->registry().entry(0).comment, u"모음 집"_s); // ';' as a blank, as typed in
    run = cli({u"share"_s, u"add"_s, shared});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"이미 공유하고 있습니다"_s), qPrintable(run.err));
    run = cli({u"share"_s, u"comment"_s, shared, u"새 설명"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_a->registry().entry(0).comment, u"새 설명"_s);
    run = cli({u"share"_s, u"password"_s, shared}, "secret\n");
    QCOMPARE(run.exitCode, 2); // no terminal: the input is no password
    QVERIFY(m_a->registry().entry(0).password.isEmpty());
    run = cli({u"share"_s, u"password"_s, shared, u"--password-stdin"_s}, "secret\n");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!m_a->registry().entry(0).password.isEmpty());
    run = cli({u"--json"_s, u"share"_s, u"list"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject share = QJsonDocument::fromJson(run.out.toUtf8()).array().first().toObject();
    QCOMPARE(share.value(u"path"_s).toString(), shared);
    QCOMPARE(share.value(u"kind"_s).toString(), u"folder"_s);
    QCOMPARE(share.value(u"protected"_s).toBool(), true);
    QVERIFY(share.value(u"files"_s).isDouble());
    run = cli({u"share"_s, u"remove"_s, shared});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_a->registry().count(), 0);
    run = cli({u"share"_s, u"remove"_s, shared});
    QCOMPARE(run.exitCode, 1);
    for (const char *method : {"SetShareComment", "SetSharePassword"}) {
        const QDBusMessage reply = call(QLatin1StringView(method), {shared, u"x"_s});
        QCOMPARE(reply.errorName(), u"org.example.corvina.Error.NotFound"_s);
    }

    QDBusMessage reply =
        call(u"SetFurtherAddresses"_s, {QStringList{u"10.2.0.15"_s, u"10.3.0.0/16"_s}});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    reply = call(u"FurtherAddresses"_s);
    QCOMPARE(reply.arguments().value(0).toStringList(),
             (QStringList{u"10.2.0.15"_s, u"10.3.0.0/16"_s}));
    QCOMPARE(call(u"SetFurtherAddresses"_s, {QStringList{}}).type(), QDBusMessage::ReplyMessage);
    QVERIFY(m_a->furtherAddresses().isEmpty());
}

void tst_BusAdaptor::networkCheck()
{
    CliRun run = cli({u"--json"_s, u"check"_s});
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(run.err));
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QStringList checks;
    for (const QJsonValue &row : rows)
        checks.append(row.toObject().value(u"check"_s).toString());
    QVERIFY2(checks.contains(u"receiving"_s) && checks.contains(u"file-server-ports"_s) &&
                 checks.contains(u"receive-buffer"_s),
             qPrintable(run.out));
    for (const QJsonValue &row : rows) {
        const QString verdict = row.toObject().value(u"verdict"_s).toString();
        QVERIFY(verdict.isEmpty() || verdict == u"ok" || verdict == u"warning" ||
                verdict == u"problem");
    }
    // A probe of one computer (loopback computers are not probed: the
    // probes' own tests use test networks).
    run = cli({u"check"_s, B.toString()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(u"루프백"_s), qPrintable(run.err));
}

// The lines of the window's ping, each once and in their order (a burst of
// signals may reach the command line in another), then the exit code.
void tst_BusAdaptor::pingShowsTheWindowsLinesInOrder()
{
    IcmpEcho echo;
    if (!echo.open())
        QSKIP("this user may open no ICMP socket here");
    const QString b = B.toString();
    for (int round = 0; round < 4; ++round) {
        const CliRun run = cli({u"ping"_s, u"PC-B"_s});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(u'\n');
        QCOMPARE(lines.size(), 17); // 16 lines and the end of the last
        QCOMPARE(lines[0], u"56바이트의 데이터를 가진 %1 를 Ping 하는 중:"_s.arg(b));
        QCOMPARE(lines[1], QString());
        for (int i = 2; i < 12; ++i)
            QVERIFY2(lines[i].startsWith(u"%1 로부터 응답: 바이트=56, "_s.arg(b)),
                     qPrintable(run.out));
        QCOMPARE(lines[13], u"PING Statistics for %1"_s.arg(b));
        QCOMPARE(lines[14], u"10 packets transmitted, 10 packets received, 0% packet loss"_s);
        QVERIFY2(lines[15].startsWith(u"round-trip (ms) min/avg/max = "_s), qPrintable(run.out));
    }
}

void tst_BusAdaptor::computersComeAndGoBySignal()
{
    QSignalSpy appeared(m_service, &BusService::PeerAppeared);
    QSignalSpy left(m_service, &BusService::PeerLeft);
    QUdpSocket newcomer;
    QVERIFY(newcomer.bind(QHostAddress(u"127.0.0.6"_s), testPort()));
    newcomer.writeDatagram("@_&#;@_&F;LAB;PC-NEW", A, testPort());
    QVERIFY(appeared.wait(5000));
    const QVariantMap peer = appeared.first().first().toMap();
    QCOMPARE(text(peer, "name"), u"PC-NEW"_s);
    QCOMPARE(text(peer, "workgroup"), u"LAB"_s);
    QCOMPARE(text(peer, "address"), u"127.0.0.6"_s);
    QVERIFY(peer.value(u"lastHeard"_s).toLongLong() > 0);

    PeerDirectory &peers = m_a->peers();
    for (const Workgroup &group : peers.workgroups()) {
        if (group.name == u"LAB") {
            peers.removeWorkgroup(group.id);
            break;
        }
    }
    QCOMPARE(left.size(), 1);
    QCOMPARE(text(left.first().first().toMap(), "name"), u"PC-NEW"_s);
}

void tst_BusAdaptor::quitEndsTheProgram()
{
    QSignalSpy quit(m_service, &BusService::quitRequested);
    const QDBusMessage reply = call(u"Quit"_s);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage); // the reply first
    QTRY_COMPARE(quit.size(), 1);
}

// The program leaving the bus in the middle of a command is told as such.
void tst_BusAdaptor::instanceGoneMidCommand()
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    process.setProcessEnvironment(env);
    while (m_gone.hasPendingDatagrams())
        m_gone.receiveDatagram();
    process.start(QStringLiteral(CLI_PATH), {u"ls"_s, u"PC-GONE"_s}); // waits its 6 s
    QVERIFY(process.waitForStarted(5000));
    // Once its request is under way: the list request reached PC-GONE.
    QVERIFY(QTest::qWaitFor(
        [this] {
            while (m_gone.hasPendingDatagrams()) {
                if (m_gone.receiveDatagram().data().startsWith("@_+L"))
                    return true;
            }
            return false;
        },
        10000));
    QDBusConnection connection = bus(u"tst-bus"_s);
    QVERIFY(connection.unregisterService(QLatin1StringView(BusServiceName)));
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
    QVERIFY(connection.registerService(QLatin1StringView(BusServiceName)));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 3);
    QVERIFY2(err.contains(u"실행 중이던 corvina가 끝났습니다."_s), qPrintable(err));
    QVERIFY2(!err.contains(u"service files"_s), qPrintable(err));
}

// An instance that does not answer (here this test's own, held up for
// longer than the timeout): the command gives up after --timeout with a
// text of its own and an exit code of its own.
void tst_BusAdaptor::aHungInstanceIsToldInTime()
{
    m_cliStarted = [](qint64) { QThread::msleep(2500); };
    const CliRun run = cli({u"--timeout"_s, u"1"_s, u"peers"_s});
    m_cliStarted = {};
    QCOMPARE(run.exitCode, 7);
    QVERIFY2(run.err.contains(u"corvina가 1초 안에 답하지 않습니다"_s), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"Did not receive"_s), qPrintable(run.err));
}

void tst_BusAdaptor::noInstanceAndNoBus()
{
    const CliRun noBus = cli({u"peers"_s}, {}, u"unix:path=/nonexistent/bus"_s);
    QCOMPARE(noBus.exitCode, 5);
    QVERIFY2(noBus.err.contains(u"세션 버스"_s), qPrintable(noBus.err));
    QVERIFY2(!noBus.err.contains(u"corvina --headless"_s), "no advice that loops");

    // A bus where nobody answers for corvina, and nothing starts one.
    QDBusConnection connection = bus(u"tst-bus"_s);
    QVERIFY(connection.unregisterService(QLatin1StringView(BusServiceName)));
    const CliRun none = cli({u"downloads"_s});
    QVERIFY(connection.registerService(QLatin1StringView(BusServiceName)));
    QCOMPARE(none.exitCode, 3);
    QVERIFY2(none.err.contains(u"corvina --headless"_s), qPrintable(none.err));
}

// The variant with a full application object, since one case builds a MainWindow.
QTEST_MAIN(tst_BusAdaptor)
#include "tst_busadaptor.moc"
