/*
 * Runs the command-line program as a child process and judges it by its exit code, its output and
 * the files it leaves. Two cores live in the test process itself: m_a answers on a private session
 * bus, and m_b holds the shares that m_a finds over loopback. A request goes from the child over
 * the bus to m_a and from there to m_b, so every wait for a child has to keep the event loop
 * turning. The cases run in declaration order on the same two cores, and downloads finished in one
 * are still listed in the next.
 */
#include "app/corvinacore.h"
#include "browsepage.h"
#include "bus/busadaptor.h"
#include "busnames.h"
#include "loopbackcoreoptions.h"
#include "mainwindow.h"
#include "privatebus.h"
#include "registry/sharepassword.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "testports.h"
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QLabel>
#include <memory>

#include <QDBusConnection>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <pty.h>
#include <termios.h>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    // The leading :: picks the helper of testports.h; a plain testPort(8141) would find this
    // function first and not compile. Both cores use the port it returns.
    return ::testPort(8141);
}

// The cores share one port number, so only the address keeps their sockets apart.
const QHostAddress A(u"127.0.0.2"_s);
const QHostAddress B(u"127.0.0.3"_s);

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

} // namespace

// A core's bus interface on a session bus of the test's own, driven by the
// real corvina-cli: another core on loopback is the computer it lists,
// searches and downloads from.
class tst_BusAdaptor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Keep the order below: anotherCallersRemovalDuringGet needs entries left by earlier downloads
    // and fails at its first check when run alone.
    void initTestCase();
    void cleanupTestCase();
    void peersAndSearch();
    void getWithProgress();
    void passwordRefusedThenRight();
    void interruptedPasswordPromptRestoresTheTerminal_data();
    void interruptedPasswordPromptRestoresTheTerminal();
    void twoCallersAtOnce();
    void askingAgainForAFinishedFile();
    void anotherCallersRemovalDuringGet();
    void busSearchLeavesTheWindowAlone();
    void badInputIsTold_data();
    void badInputIsTold();
    void sharesAndFurtherAddresses();
    void noInstance();

private:
    // Runs one command line to its end. The input becomes the program's whole standard input; an
    // empty busAddress means the private bus.
    CliRun cli(const QStringList &arguments, const QByteArray &input = {},
               const QString &busAddress = {});
    // Several command lines side by side; each one's outcome.
    QList<CliRun> clis(const QList<QStringList> &commands);

    PrivateBus m_bus;
    QString m_address;
    QTemporaryDir m_dir;
    // The core on the bus, which answers the command lines. Both cores are created in initTestCase
    // and deleted in cleanupTestCase, while m_dir and m_bus still exist.
    CorvinaCore *m_a = nullptr;
    CorvinaCore *m_b = nullptr;
    QObject m_host;
    QString m_report; // on B: a shared file, 300 KB
    QString m_plan;   // on B: shared with the password "pw"
};

void tst_BusAdaptor::initTestCase()
{
    if (!m_bus.start())
        return;
    m_address = m_bus.address();
    // Qt keeps the connection under this name for the whole process. noInstance asks for the same
    // name and gets this very connection, which lets it give up the service name and take it back.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, u"tst-bus"_s);
    QVERIFY2(bus.isConnected(), qPrintable(m_address));

    const QString share = m_dir.filePath(u"b/share"_s);
    m_report = share + u"/report.txt"_s;
    // The length comes back as "300000" in the search row and in the get output, so change all of
    // them together.
    QVERIFY(writeFile(m_report, patternBytes(300000, 4)));
    m_plan = m_dir.filePath(u"b/locked/plan.txt"_s);
    QVERIFY(writeFile(m_plan, "the plan"));
    // The tuples carry the addresses of m_a and m_b, so the assignment through core sets the
    // members themselves.
    for (const auto &[core, address, name] :
         {std::tuple{&m_a, A, u"PC-A"_s}, std::tuple{&m_b, B, u"PC-B"_s}}) {
        CoreOptions o =
            loopbackCoreOptions(m_dir.filePath(name), address, name, testPort(), {A, B});
        // QFile::copy neither creates folders nor overwrites: programDir has to exist by now and
        // must not hold the file yet. Each core has a folder of its own, named after the computer.
        QVERIFY(QFile::copy(QStringLiteral(QUENBY_PATH), o.programDir + u"/quenby"_s));
        *core = new CorvinaCore(o);
        (*core)->resolvePaths();
        QCOMPARE((*core)->startUp(), CorvinaCore::StartupResult::Started);
    }
    // Shares are added to B only. sharesAndFurtherAddresses counts on A's registry being empty
    // when it starts.
    QCOMPARE(m_b->registry().addEntry(share, u"보고서"_s, {}, ShareKind::Folder),
             AddShareResult::Added);
    // The registry takes the password in scrambled form, while the command line is later given the
    // plain "pw".
    QCOMPARE(m_b->registry().addEntry(m_plan, {}, scramblePassword(u"pw"_s), ShareKind::File),
             AddShareResult::Added);
    QVERIFY(BusAdaptor::exportCore(*m_a, &m_host, bus));
    m_b->announceNow();
    // The cores learn of each other through datagrams, which takes a moment. Without this wait the
    // first cases could ask for PC-B before A lists it.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_a->persons().rowCount(m_a->persons().index(0, 0, m_a->persons().root())), 2, 5000);
}

void tst_BusAdaptor::cleanupTestCase()
{
    delete m_a;
    delete m_b;
}

CliRun tst_BusAdaptor::cli(const QStringList &arguments, const QByteArray &input,
                           const QString &busAddress)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress.isEmpty() ? m_address : busAddress);
    // A leak report from a sanitizer build would change the exit code and add text to standard
    // error, and the cases compare both.
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForStarted(5000))
        return run;
    process.write(input);
    // The channel closes only after the input has been written. The program then meets the end of
    // input, so a prompt nobody answers cannot wait forever.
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

// A search and a listing at once each print their own rows: the search's
// pattern matches nothing, the listing shows everything of PC-B.
void tst_BusAdaptor::twoCallersAtOnce()
{
    // Without a header a search that finds nothing prints nothing at all, so a single row strayed
    // from the listing shows up in the first check below.
    const QList<CliRun> runs = clis({{u"--plain"_s, u"--no-header"_s, u"search"_s, u"zzz*"_s},
                                     {u"--plain"_s, u"--no-header"_s, u"ls"_s, u"PC-B"_s}});
    QCOMPARE(runs[0].exitCode, 0);
    QVERIFY2(runs[0].out.isEmpty(), qPrintable(runs[0].out));
    QCOMPARE(runs[1].exitCode, 0);
    QVERIFY2(runs[1].out.contains(u"report.txt"_s) && runs[1].out.contains(u"plan.txt"_s),
             qPrintable(runs[1].out));
}

// A finished entry never stands in the way of fetching the file again.
void tst_BusAdaptor::askingAgainForAFinishedFile()
{
    // Each round has a fresh folder, so no earlier copy lies at the target; what repeats is the
    // source file, already in the list.
    for (const QString &name : {u"again-1"_s, u"again-2"_s}) {
        const QString into = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(into));
        const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
    }
}

// While one caller's get runs, another removes the entries before it from
// the list: the get follows its own entry by its id and ends well.
void tst_BusAdaptor::anotherCallersRemovalDuringGet()
{
    DownloadEngine &engine = m_a->downloads();
    QVERIFY(engine.queue().rowCount() > 0); // the finished entries of earlier tests
    // The slot runs while the new entry is being announced, in the middle of the get. It collects
    // the ids first and removes them in one call, so the list does not change under the loop.
    QMetaObject::Connection removal =
        connect(&engine.queue(), &DownloadQueueModel::entryAdded, this, [&engine](quint64 added) {
            QList<quint64> others;
            for (const DownloadEntry &e : engine.queue().entries()) {
                if (e.id != added)
                    others.append(e.id);
            }
            engine.remove(others);
        });
    const QString into = m_dir.filePath(u"removed-meanwhile"_s);
    QVERIFY(QDir().mkpath(into));
    const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    // The connection's context is the test object, which outlives this case; left in place, it
    // would go on emptying the list at each later download.
    disconnect(removal);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // Only the entry of this get is left, which shows that the removals did take place.
    QCOMPARE(engine.queue().rowCount(), 1);
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
}

// A script's search on the bus never touches the window: its page, its
// title and its screen stay as the user left them.
void tst_BusAdaptor::busSearchLeavesTheWindowAlone()
{
    // Declared before the window, which uses it, and so destroyed after it.
    ScriptedPrompter prompter;
    MainWindow window(*m_a, prompter);
    QLabel *title = window.findChild<QLabel *>(u"browseTitleLabel"_s);
    QVERIFY(title);
    // A text the program would not set itself: any update of the title during the bus calls would
    // replace it.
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
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, u"tst-bus-empty"_s);
    QDBusInterface core(QLatin1StringView(BusService), QLatin1StringView(BusPath),
                        QLatin1StringView(BusInterface), bus);
    // The answer comes from this same thread, so a blocking call would stop the loop that has to
    // give it. The typed list matters even when empty: it tells D-Bus to send an array of 64-bit
    // numbers.
    QDBusPendingCall pending =
        core.asyncCall(u"RemoveDownloads"_s, QVariant::fromValue(QList<qulonglong>{}));
    QTRY_VERIFY(pending.isFinished());
    QVERIFY2(!pending.isError(), qPrintable(pending.error().message()));
    QVERIFY(prompter.informations.isEmpty());
}

void tst_BusAdaptor::peersAndSearch()
{
    CliRun run = cli({u"peers"_s});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"PC-B"_s) && run.out.contains(u"127.0.0.3"_s), qPrintable(run.out));

    run = cli({u"--json"_s, u"search"_s, u"report"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // Also guards first() below, which must not be called on an empty array; a failed comparison
    // leaves the function here.
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    QCOMPARE(row.value(u"name"_s).toString(), u"report.txt"_s);
    QCOMPARE(row.value(u"address"_s).toString(), u"127.0.0.3"_s);
    QCOMPARE(row.value(u"comment"_s).toString(), u"보고서"_s);
    // The size is a JSON string. A JSON number would make toString() return an empty text and fail
    // here.
    QCOMPARE(row.value(u"size"_s).toString(), u"300000"_s);

    run = cli({u"ls"_s, u"PC-B"_s});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"report.txt"_s) && run.out.contains(u"plan.txt"_s),
             qPrintable(run.out));
}

void tst_BusAdaptor::getWithProgress()
{
    const QString into = m_dir.filePath(u"into"_s);
    QVERIFY(QDir().mkpath(into));
    const CliRun run = cli({u"get"_s, u"PC-B"_s, wire(m_report), u"--to"_s, into});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(into + u"/report.txt"_s), readFile(m_report));
    // Not a terminal: a plain line for each status.
    QVERIFY2(run.out.contains(u"report.txt\t전송완료\t300000"_s), qPrintable(run.out));
}

// Uses both ways to the prompt: with --password the program reads the password from the start,
// without it only once the file turns out to need one. The refused attempt must leave no file
// behind.
void tst_BusAdaptor::passwordRefusedThenRight()
{
    const QString into = m_dir.filePath(u"locked-into"_s);
    QVERIFY(QDir().mkpath(into));
    CliRun run =
        cli({u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, into, u"--password"_s}, "wrong\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"비밀번호가 일치하지 않습니다."_s), qPrintable(run.err));
    QVERIFY(!QFile::exists(into + u"/plan.txt"_s));

    // Without --password the program asks when the file needs one.
    run = cli({u"get"_s, u"PC-B"_s, wire(m_plan), u"--to"_s, into}, "pw\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(readFile(into + u"/plan.txt"_s), QByteArray("the plan"));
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

// The exit codes fall into groups: 1 for a request that fails, 2 for a command line that is not
// understood, and 3, in noInstance, when no core can be reached.
void tst_BusAdaptor::badInputIsTold_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown computer")
        << QStringList{u"ls"_s, u"NOBODY"_s} << 1 << u"알 수 없는 컴퓨터입니다: NOBODY"_s;
    QTest::newRow("a file that is not in the list")
        << QStringList{u"get"_s, u"PC-B"_s, u"Z:\\nothing.txt"_s, u"--to"_s, u"/tmp"_s} << 1
        << u"목록에 없는 파일입니다: Z:\\nothing.txt"_s;
    // REPORT is replaced by the real path of the shared file in badInputIsTold, so that the folder
    // is the only thing wrong in this row.
    QTest::newRow("a folder that does not exist")
        << QStringList{u"get"_s, u"PC-B"_s, u"REPORT"_s, u"--to"_s, u"/nonexistent/in"_s} << 1
        << u"받을 폴더를 정확히 지정하세요"_s;
    QTest::newRow("a pattern the search refuses")
        << QStringList{u"search"_s, u"*.*"_s} << 1 << u"모든 파일(*.*)은 검색할 수 없습니다"_s;
    QTest::newRow("a command that is none")
        << QStringList{u"fetch"_s} << 2 << u"알 수 없는 명령입니다: fetch"_s;
}

void tst_BusAdaptor::badInputIsTold()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // value(2) gives an empty string for shorter rows such as "fetch", where an index would be out
    // of range.
    if (arguments.value(2) == u"REPORT")
        arguments[2] = wire(m_report);
    const CliRun run = cli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

// Adds, repeats, lists and removes one share from the command line. The count is read from m_a's
// own registry, which shows that the running core took the change; a repeated add or remove ends
// with 1.
void tst_BusAdaptor::sharesAndFurtherAddresses()
{
    const QString folder = m_dir.filePath(u"a-share"_s);
    QVERIFY(QDir().mkpath(folder));
    CliRun run = cli({u"share"_s, u"add"_s, folder, u"--comment"_s, u"모음;집"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_a->registry().rowCount(), 1);
    QCOMPARE(m_a->registry().entry(0).comment, u"모음 집"_s); // ';' as a blank, as typed in
    run = cli({u"share"_s, u"add"_s, folder});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"이미 공유하고 있습니다"_s), qPrintable(run.err));
    run = cli({u"--json"_s, u"share"_s, u"list"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).array().first().toObject().value(u"path"_s),
             folder);
    run = cli({u"share"_s, u"remove"_s, folder});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_a->registry().rowCount(), 0);
    run = cli({u"share"_s, u"remove"_s, folder});
    QCOMPARE(run.exitCode, 1);
}

// No bus at all and a bus without the service both have to end with 3.
void tst_BusAdaptor::noInstance()
{
    const CliRun run = cli({u"peers"_s}, {}, u"unix:path=/nonexistent/bus"_s);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(u"corvina --headless"_s), qPrintable(run.err));

    // A bus where nobody answers for corvina.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, u"tst-bus"_s);
    QVERIFY(bus.unregisterService(u"org.example.corvina"_s));
    const CliRun none = cli({u"downloads"_s});
    // The name is taken back before the exit code is compared, because a failed comparison returns
    // at once and would leave the bus without the service.
    QVERIFY(bus.registerService(u"org.example.corvina"_s));
    QCOMPARE(none.exitCode, 3);
}

// The variant with a full application object, since one case builds a MainWindow.
QTEST_MAIN(tst_BusAdaptor)
#include "tst_busadaptor.moc"
