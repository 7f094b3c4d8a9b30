#include "app/corvinacore.h"
#include "downloads/fileserverprocess.h"
#include "downloads/fileservice.h"
#include "loopbackcoreoptions.h"
#include "messaging/cp949codec.h"
#include "messaging/peerendpoint.h"
#include "platform/wirepath.h"
#include "processcount.h"
#include "registry/sharepassword.h"
#include "testfiles.h"
#include "testports.h"
#include "unprivileged.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    return ::testPort(6271);
}

const QHostAddress Owner(u"127.0.0.2"_s);
const QHostAddress Requester(u"127.0.0.5"_s);

QString wire(const QString &native)
{
    QString w = native;
    w.replace(u'/', u'\\');
    return u"Z:"_s + w;
}

// Ends every process that runs the program at path.
void killPrograms(const QString &path)
{
    const QByteArray wanted = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    DIR *proc = ::opendir("/proc");
    while (const dirent *entry = ::readdir(proc)) {
        char target[4096];
        const QByteArray link = QByteArrayLiteral("/proc/") + entry->d_name + "/exe";
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, int(length)) == wanted)
            ::kill(pid_t(atoi(entry->d_name)), SIGKILL);
    }
    ::closedir(proc);
}

} // namespace

// The owner's side of a download over real UDP on loopback, with the real
// file server program beside the program.
class tst_FileService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void transferPort_data();
    void transferPort();
    void init();
    void cleanup();
    void fileRequest_data();
    void fileRequest();
    void unreadableFileIsRefused();
    void passwordGuessingIsLimited();
    void passwordLockEnds();
    void swappedFileIsNotServed_data();
    void swappedFileIsNotServed();
    void noFileServerProgram();
    void resumeStartsTheFileServer();
    void capacity();
    void portHeldElsewhereIsNeverAnnounced();
    void aRequestersNextFileServerEndsItsLast();
    void resumeRequestsAreCheckedOnTheirOwn();
    void aLinkSwappedAtAnyMomentServesTheSharedFileOrNothing();
    void aKoreanNameIsServedInTheFormItIsListed();
    void aForgedResumeNeverEndsATransfer();
    void serversNobodyCameForGiveWay();
    void aForgedResumeAsTheServerStartsServesTheRightFile();
    void aServerThatIgnoresTheEndIsKilled();

private:
    QByteArray ask(const QByteArray &datagram, int waitMs = 3000);
    QList<QByteArray> collect(int waitMs);
    QString quenbyHere() const { return m_dir->filePath(u"program/quenby"_s); }

    QTemporaryDir *m_dir = nullptr;
    CorvinaCore *m_core = nullptr;
    QUdpSocket *m_requester = nullptr;
    QString m_shared;   // a shared folder
    QString m_report;   // a file in it, 10 bytes
    QString m_secret;   // a file shared with the password "pw"
    QString m_unshared; // a file in an unshared folder
};

// The owner runs without a display while its environment names a desktop's
// platform, as a headless owner started from a desktop session does: the
// file servers it starts must serve all the same.
void tst_FileService::initTestCase()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

void tst_FileService::transferPort_data()
{
    QTest::addColumn<QString>("requester");
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("port");
    QTest::newRow("192.168.0.5, none running") << "192.168.0.5" << 0 << 9270;
    QTest::newRow("192.168.0.5, one running") << "192.168.0.5" << 2 << 9272;
    QTest::newRow("10.0.0.123") << "10.0.0.123" << 4 << 9265 + 123 + 4;
    QTest::newRow("10.0.0.12") << "10.0.0.12" << 0 << 9265 + 12;
    QTest::newRow("not an address") << "nowhere" << 0 << 9265;
}

void tst_FileService::transferPort()
{
    QFETCH(QString, requester);
    QFETCH(int, windows);
    QFETCH(int, port);
    QCOMPARE(corvina::transferPort(requester, windows), port);
}

void tst_FileService::init()
{
    m_dir = new QTemporaryDir;
    QDir().mkpath(m_dir->filePath(u"program"_s));
    QVERIFY(QFile::copy(QStringLiteral(QUENBY_PATH), quenbyHere()));
    m_shared = m_dir->filePath(u"shared"_s);
    m_report = m_shared + u"/report.txt"_s;
    QVERIFY(writeFile(m_report, "0123456789"));
    QVERIFY(writeFile(m_shared + u"/Sub/deeper.txt"_s, "x"));
    m_secret = m_dir->filePath(u"secret/plan.txt"_s);
    QVERIFY(writeFile(m_secret, "plan"));
    m_unshared = m_dir->filePath(u"private/diary.txt"_s);
    QVERIFY(writeFile(m_unshared, "diary"));
    QVERIFY(QFile::link(m_unshared, m_shared + u"/outside.txt"_s));

    CoreOptions o = loopbackCoreOptions(m_dir->path(), Owner, u"OWNER"_s, testPort(), {Owner});
    o.headless = true;
    m_core = new CorvinaCore(o);
    m_core->resolvePaths();
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
    ShareRegistry &registry = m_core->registry();
    QCOMPARE(registry.addEntry(m_shared, {}, {}, ShareKind::Folder), AddShareResult::Added);
    QCOMPARE(registry.addEntry(m_secret, {}, scramblePassword(u"pw"_s), ShareKind::File),
             AddShareResult::Added);
    m_requester = new QUdpSocket;
    QVERIFY(m_requester->bind(Requester, testPort()));
}

void tst_FileService::cleanup()
{
    killPrograms(quenbyHere());
    delete m_requester;
    delete m_core;
    delete m_dir;
}

QList<QByteArray> tst_FileService::collect(int waitMs)
{
    QList<QByteArray> got;
    QTest::qWait(waitMs);
    while (m_requester->hasPendingDatagrams())
        got.append(m_requester->receiveDatagram().data());
    return got;
}

QByteArray tst_FileService::ask(const QByteArray &datagram, int waitMs)
{
    m_requester->writeDatagram(datagram, Owner, testPort());
    if (!QTest::qWaitFor([this] { return m_requester->hasPendingDatagrams(); }, waitMs))
        return {};
    return m_requester->receiveDatagram().data();
}

void tst_FileService::fileRequest_data()
{
    QTest::addColumn<QString>("path");     // native
    QTest::addColumn<QString>("password"); // as typed; the request carries it scrambled
    QTest::addColumn<QByteArray>("reply"); // "I" for the exact grant

    QTest::newRow("a file of a shared folder") << u"report"_s << QString() << QByteArray("I");
    QTest::newRow("not shared") << u"unshared"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("a sub-folder's file") << u"deeper"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("letter case differs") << u"REPORT"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("a link leading outside") << u"outside"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("shared but gone") << u"gone"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("a file entry replaced by a link")
        << u"entry link"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("protected, right password") << u"secret"_s << u"pw"_s << QByteArray("I");
    QTest::newRow("protected, wrong password") << u"secret"_s << u"px"_s << QByteArray("@_+O;");
    QTest::newRow("protected, no password") << u"secret"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("not a path of this form") << u"dos"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("dot dot") << u"dotdot"_s << QString() << QByteArray("@_+O;");
    QTest::newRow("the settings file, its folder shared")
        << u"settings"_s << QString() << QByteArray("@_+O;");
}

void tst_FileService::fileRequest()
{
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QByteArray, reply);
    QString wirePath;
    if (path == u"report")
        wirePath = wire(m_report);
    else if (path == u"unshared")
        wirePath = wire(m_unshared);
    else if (path == u"deeper")
        wirePath = wire(m_shared + u"/Sub/deeper.txt"_s);
    else if (path == u"REPORT")
        wirePath = wire(m_shared + u"/REPORT.txt"_s);
    else if (path == u"outside")
        wirePath = wire(m_shared + u"/outside.txt"_s);
    else if (path == u"secret")
        wirePath = wire(m_secret);
    else if (path == u"dos")
        wirePath = u"C:\\Windows\\win.ini"_s;
    else if (path == u"dotdot")
        wirePath = wire(m_shared + u"/../private/diary.txt"_s);
    else if (path == u"settings") {
        const QString ini = m_core->env().iniPath;
        QVERIFY(QFileInfo::exists(ini));
        QCOMPARE(
            m_core->registry().addEntry(QFileInfo(ini).absolutePath(), {}, {}, ShareKind::Folder),
            AddShareResult::Added);
        wirePath = wire(ini);
    } else if (path == u"gone") {
        const QString gone = m_dir->filePath(u"gone.txt"_s);
        QVERIFY(writeFile(gone, "x"));
        QCOMPARE(m_core->registry().addEntry(gone, {}, {}, ShareKind::File), AddShareResult::Added);
        QVERIFY(QFile::remove(gone));
        wirePath = wire(gone);
    } else if (path == u"entry link") {
        const QString entry = m_dir->filePath(u"entries/fe.txt"_s);
        QVERIFY(writeFile(entry, "x"));
        QCOMPARE(m_core->registry().addEntry(entry, {}, {}, ShareKind::File),
                 AddShareResult::Added);
        QVERIFY(QFile::remove(entry));
        QVERIFY(QFile::link(m_unshared, entry));
        wirePath = wire(entry);
    }
    QByteArray request = "@_+S;PC-R;OWNER;" + wirePath.toUtf8();
    if (!password.isEmpty())
        request += ';' + scramblePassword(password).toUtf8();
    const QByteArray answer = ask(request);
    if (reply == "I") {
        QCOMPARE(answer, "@_+I;" + wirePath.toUtf8() + ';' +
                             QByteArray::number(QFileInfo(*wirepath::toNative(wirePath)).size()));
    } else {
        QCOMPARE(answer, reply);
    }
    QCOMPARE(collect(100), QList<QByteArray>()); // exactly one reply
}

// A shared file this program may not read gets "@_+O" (root reads every
// file, so the owner runs as an ordinary user here).
void tst_FileService::unreadableFileIsRefused()
{
    const QString quenby = quenbyHere();
    const QString failure = runUnprivileged([quenby]() -> QString {
        // The forked child has none of the parent's threads, so no system
        // proxy lookup either.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"shared/locked.txt"_s);
        if (!writeFile(file, "secret") || !QFile::setPermissions(file, QFileDevice::WriteOwner))
            return u"no test file"_s;
        ShareRegistry registry;
        if (registry.addEntry(dir.filePath(u"shared"_s), {}, {}, ShareKind::Folder) !=
            AddShareResult::Added)
            return u"not shared"_s;
        PeerEndpoint endpoint;
        EndpointConfig config;
        config.localAddress = Owner;
        config.receiveAddress = Owner;
        config.port = ::testPort(6272);
        if (!endpoint.open(config))
            return u"no endpoint"_s;
        QUdpSocket requester;
        if (!requester.bind(Requester, ::testPort(6272)))
            return u"no requester socket"_s;
        FileService::Setup setup;
        setup.endpoint = &endpoint;
        setup.registry = &registry;
        setup.fileServerPath = quenby;
        FileService service(setup);
        service.fileRequest({Requester.toString(), "@_+S", u"@_+S;PC-R;OWNER;"_s + wire(file)});
        if (!requester.waitForReadyRead(3000))
            return u"no reply"_s;
        const QByteArray reply = requester.receiveDatagram().data();
        return reply == "@_+O;" ? QString() : u"replied "_s + QString::fromLatin1(reply);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// After a few wrong passwords an address gets nothing protected for a
// while, not even with the right one; others and unprotected files are
// served as before.
void tst_FileService::passwordGuessingIsLimited()
{
    const QByteArray request = "@_+S;PC-R;OWNER;" + wire(m_secret).toUtf8() + ';';
    for (int i = 0; i < FileService::WrongPasswordLimit; ++i)
        QCOMPARE(ask(request + scramblePassword(u"guess%1"_s.arg(i)).toUtf8()),
                 QByteArray("@_+O;"));
    const QByteArray right = request + scramblePassword(u"pw"_s).toUtf8();
    QCOMPARE(ask(right), QByteArray("@_+O;"));
    QVERIFY(ask("@_+S;PC-R;OWNER;" + wire(m_report).toUtf8()).startsWith("@_+I;"));

    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(u"127.0.0.6"_s), testPort()));
    other.writeDatagram(right, Owner, testPort());
    QVERIFY(QTest::qWaitFor([&other] { return other.hasPendingDatagrams(); }, 3000));
    QVERIFY(other.receiveDatagram().data().startsWith("@_+I;"));
}

// The lock lasts its time and no longer: on a clock the test moves, the
// right password is refused just before the end and accepted after it.
void tst_FileService::passwordLockEnds()
{
    PeerEndpoint endpoint;
    QList<QByteArray> sent;
    endpoint.setSendObserver(
        [&sent](const QHostAddress &, const QByteArray &bytes) { sent.append(bytes); });
    qint64 now = 1000;
    FileService::Setup setup;
    setup.endpoint = &endpoint;
    setup.registry = &m_core->registry();
    setup.fileServerPath = quenbyHere();
    setup.now = [&now] { return now; };
    FileService service(setup);
    const auto ask = [&](const QString &password) {
        sent.clear();
        service.fileRequest(
            {u"127.0.0.9"_s, "@_+S",
             u"@_+S;PC-R;OWNER;"_s + wire(m_secret) + u';' + scramblePassword(password)});
        return sent.value(0);
    };
    for (int i = 0; i < FileService::WrongPasswordLimit; ++i)
        QCOMPARE(ask(u"guess"_s), QByteArray("@_+O;"));
    now += FileService::PasswordLockMs - 1;
    QCOMPARE(ask(u"pw"_s), QByteArray("@_+O;"));
    now += 1;
    QVERIFY(ask(u"pw"_s).startsWith("@_+I;"));
    // Counting starts again: one wrong guess locks nothing.
    QCOMPARE(ask(u"guess"_s), QByteArray("@_+O;"));
    QVERIFY(ask(u"pw"_s).startsWith("@_+I;"));
}

void tst_FileService::swappedFileIsNotServed_data()
{
    QTest::addColumn<QString>("swap");
    QTest::newRow("replaced by a link to a private file") << u"link"_s;
    QTest::newRow("replaced by another file") << u"other"_s;
}

// The file is granted, then replaced before the requester connects: the
// file server sends the file that was checked, nothing of what is there now.
void tst_FileService::swappedFileIsNotServed()
{
    QFETCH(QString, swap);
    const QString swapped = m_shared + u"/swap.txt"_s;
    QVERIFY(writeFile(swapped, "shared bytes"));
    const QByteArray answer = ask("@_+R;PC-R;" + wire(swapped).toUtf8() + ";0");
    QVERIFY(answer.startsWith("@_+K;"));
    const quint16 port = quint16(answer.split(';').value(1).toUInt());
    // Made beside it first and renamed over it, as an attacker would: the
    // old file's inode cannot be reused for the new one.
    const QString next = m_shared + u"/swap.next"_s;
    if (swap == u"link")
        QVERIFY(QFile::link(m_unshared, next));
    else
        QVERIFY(writeFile(next, "other bytes"));
    QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(swapped).constData()),
             0);
    QTcpSocket socket;
    QVERIFY(QTest::qWaitFor(
        [&] {
            socket.abort();
            socket.bind(Requester, 0);
            socket.connectToHost(Owner, port);
            return socket.waitForConnected(1000);
        },
        8000));
    QByteArray got;
    while (socket.waitForReadyRead(3000))
        got += socket.readAll();
    got += socket.readAll();
    QCOMPARE(got, QByteArray("shared bytes"));
}

void tst_FileService::noFileServerProgram()
{
    QVERIFY(QFile::remove(quenbyHere()));
    QCOMPARE(ask("@_+S;PC-R;OWNER;" + wire(m_report).toUtf8()), QByteArray("@_+V;"));
}

void tst_FileService::resumeStartsTheFileServer()
{
    const QByteArray answer = ask("@_+R;PC-R;" + wire(m_report).toUtf8() + ";3");
    QCOMPARE(answer, "@_+K;9270;" + wire(m_report).toUtf8() + ";10;");
    QTRY_COMPARE(countRunningPrograms(quenbyHere()), 1);
    // The file server serves the requester from the offset.
    // It listens once it has started.
    QTcpSocket socket;
    QVERIFY(QTest::qWaitFor(
        [&socket] {
            socket.abort();
            socket.bind(Requester, 0);
            socket.connectToHost(Owner, 9270);
            return socket.waitForConnected(1000);
        },
        8000));
    QByteArray got;
    while (socket.waitForReadyRead(5000))
        got += socket.readAll();
    got += socket.readAll();
    QCOMPARE(got, QByteArray("3456789"));
}

// Three file servers at most; a requester's own makes way for its next.
void tst_FileService::capacity()
{
    const QByteArray fileRequest = "@_+S;PC-R;OWNER;" + wire(m_report).toUtf8();
    const QByteArray grant = "@_+I;" + wire(m_report).toUtf8() + ";10";
    const QByteArray resume = "@_+R;PC-R;" + wire(m_report).toUtf8() + ";0";
    const auto askAs = [](QUdpSocket &requester, const QByteArray &datagram) {
        requester.writeDatagram(datagram, Owner, testPort());
        return QTest::qWaitFor([&] { return requester.hasPendingDatagrams(); }, 8000)
                   ? requester.receiveDatagram().data()
                   : QByteArray();
    };
    QList<QByteArray> ports;
    std::vector<std::unique_ptr<QUdpSocket>> requesters;
    for (const QString &address :
         {u"127.0.0.5"_s, u"127.0.0.6"_s, u"127.0.0.8"_s, u"127.0.0.9"_s}) {
        requesters.push_back(std::make_unique<QUdpSocket>());
        QUdpSocket &requester = *requesters.back();
        if (address == u"127.0.0.5") {
            m_requester->close(); // the fixture's requester: this one instead
        }
        QVERIFY(requester.bind(QHostAddress(address), testPort()));
        if (ports.size() == 3) { // three run: busy for everyone
            QCOMPARE(askAs(requester, fileRequest), QByteArray("@_+M;"));
            break;
        }
        QCOMPARE(askAs(requester, fileRequest), grant);
        ports.append(askAs(requester, resume).split(';').value(1));
        QTRY_COMPARE(countRunningPrograms(quenbyHere()), int(ports.size()));
        // The same requester again while its file server runs: granted,
        // its own file server makes way.
        QCOMPARE(askAs(requester, fileRequest), grant);
    }
    // 9265 + the octet + two windows a file server running.
    QCOMPARE(ports, (QList<QByteArray>{"9270", "9273", "9277"}));
}

// One file server a requester: the next grant ends the last one first (a
// queue fetches file after file; a forged stream holds one at most).
void tst_FileService::aRequestersNextFileServerEndsItsLast()
{
    const QByteArray resume = "@_+R;PC-R;" + wire(m_report).toUtf8() + ";0";
    QVERIFY(ask(resume).startsWith("@_+K;9270;"));
    QTRY_COMPARE(countRunningPrograms(quenbyHere()), 1);
    const int first = countRunningFileServersFor(quenbyHere(), Requester.toString());
    QCOMPARE(first, 1);
    // Nobody connected to the first: it waits its ten seconds, unless ended.
    QVERIFY(ask(resume, 8000).startsWith("@_+K;9270;"));
    QCOMPARE(countRunningPrograms(quenbyHere()), 1);
    // The one running now serves the requester.
    QTcpSocket socket;
    QVERIFY(socket.bind(Requester, 0));
    socket.connectToHost(Owner, 9270);
    QVERIFY(socket.waitForConnected(5000));
    QByteArray got;
    while (socket.waitForReadyRead(5000))
        got += socket.readAll();
    QCOMPARE(got, QByteArray("0123456789"));
}

// Something else holds the port the file server would take (another user's
// program, say): the file server cannot listen, and the requester is never
// sent there.
void tst_FileService::portHeldElsewhereIsNeverAnnounced()
{
    QTcpServer squatter;
    if (!squatter.listen(QHostAddress::AnyIPv4, 9270))
        QSKIP("port 9270 is taken on this machine");
    m_requester->writeDatagram("@_+R;PC-R;" + wire(m_report).toUtf8() + ";0", Owner, testPort());
    // The file server starts, fails to listen and ends.
    QTRY_COMPARE_WITH_TIMEOUT(countRunningPrograms(quenbyHere()), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(countRunningPrograms(quenbyHere()), 0, 10000);
    // A marker answered at once: a port told before it would be here first.
    QCOMPARE(ask("@_+S;PC-R;OWNER;Z:\\nothing"), QByteArray("@_+O;"));
    QCOMPARE(collect(0), QList<QByteArray>());
    QVERIFY(!squatter.hasPendingConnections());
}

void tst_FileService::resumeRequestsAreCheckedOnTheirOwn()
{
    // Not shared, protected without the password, a bad offset, shared but
    // deleted since: no reply and no file server.
    const QString gone = m_dir->filePath(u"deleted-since.txt"_s);
    QVERIFY(writeFile(gone, "x"));
    QCOMPARE(m_core->registry().addEntry(gone, {}, {}, ShareKind::File), AddShareResult::Added);
    QVERIFY(QFile::remove(gone));
    m_requester->writeDatagram("@_+R;PC-R;" + wire(gone).toUtf8() + ";0", Owner, testPort());
    m_requester->writeDatagram("@_+R;PC-R;" + wire(m_unshared).toUtf8() + ";0", Owner, testPort());
    m_requester->writeDatagram("@_+R;PC-R;" + wire(m_secret).toUtf8() + ";0", Owner, testPort());
    m_requester->writeDatagram("@_+R;PC-R;" + wire(m_report).toUtf8() + ";lots", Owner, testPort());
    m_requester->writeDatagram("@_+R;PC-R;" + wire(m_report).toUtf8() + ";-5", Owner, testPort());
    m_requester->writeDatagram("@_+R;PC-R", Owner, testPort());
    QCOMPARE(collect(1000), QList<QByteArray>());
    QCOMPARE(countRunningPrograms(quenbyHere()), 0);

    // A stream of them from one requester starts one file server.
    for (int i = 0; i < 12; ++i)
        m_requester->writeDatagram("@_+R;PC-R;" + wire(m_report).toUtf8() + ";0", Owner,
                                   testPort());
    QList<QByteArray> replies;
    QTRY_VERIFY_WITH_TIMEOUT((replies += collect(100), replies.size() >= 1), 10000);
    replies += collect(1000);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(countRunningPrograms(quenbyHere()), 1);
    // With the password the protected file is served.
    killPrograms(quenbyHere());
    QTRY_COMPARE(countRunningPrograms(quenbyHere()), 0);
    const QByteArray answer =
        ask("@_+R;PC-R;" + wire(m_secret).toUtf8() + ";0;" + scramblePassword(u"pw"_s).toUtf8());
    QVERIFY(answer.startsWith("@_+K;9270;"));
}

namespace {

// Reads what a file server on the port sends the requester, to its end.
QByteArray readServed(quint16 port)
{
    QTcpSocket socket;
    if (!QTest::qWaitFor(
            [&] {
                socket.abort();
                socket.bind(Requester, 0);
                socket.connectToHost(Owner, port);
                return socket.waitForConnected(1000);
            },
            8000))
        return "(no connection)";
    QByteArray got;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        got += socket.readAll();
    return got + socket.readAll();
}

// A child process that swaps a link between two targets with atomic
// renames until it goes; as root it is another user, one who may write
// into the shared folder but not read the owner's private file.
class LinkSwapper
{
public:
    LinkSwapper(const QString &link, const QString &inside, const QString &outside)
    {
        const QByteArray linkPath = QFile::encodeName(link);
        const QByteArray next = linkPath + ".next";
        const QByteArray targets[] = {QFile::encodeName(inside), QFile::encodeName(outside)};
        m_child = ::fork();
        if (m_child != 0)
            return;
        // Nothing of the test's sockets stays open in it.
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(1);
        for (unsigned i = 0;; ++i) {
            ::unlink(next.constData());
            if (::symlink(targets[i % 2].constData(), next.constData()) == 0)
                ::rename(next.constData(), linkPath.constData());
        }
    }
    ~LinkSwapper()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    bool isRunning() const { return m_child > 0; }

private:
    pid_t m_child = -1;
};

} // namespace

// A user who may write into a shared folder (a group folder) swaps a link
// there between a shared file and the owner's private file while a peer
// asks for the link, again and again: what is served is the shared file or
// nothing, never a byte of the private one.
void tst_FileService::aLinkSwappedAtAnyMomentServesTheSharedFileOrNothing()
{
    const QString group = m_dir->filePath(u"group"_s);
    QVERIFY(writeFile(group + u"/shared.txt"_s, "the shared file"));
    const QString privateFile = m_dir->filePath(u"own/private.txt"_s);
    QVERIFY(writeFile(privateFile, "THE OWNER'S PRIVATE FILE"));
    QVERIFY(QFile::setPermissions(privateFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(group, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther));
    // Others may pass into the test's folders, not read what the owner keeps.
    for (const QString &folder : {m_dir->path(), m_dir->filePath(u"own"_s)})
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ExeOther));
    QCOMPARE(m_core->registry().addEntry(group, {}, {}, ShareKind::Folder), AddShareResult::Added);
    const QString link = group + u"/link.txt"_s;
    QVERIFY(QFile::link(group + u"/shared.txt"_s, link));

    PeerEndpoint endpoint;
    QList<QByteArray> sent;
    endpoint.setSendObserver(
        [&sent](const QHostAddress &, const QByteArray &bytes) { sent.append(bytes); });
    FileService::Setup setup;
    setup.endpoint = &endpoint;
    setup.registry = &m_core->registry();
    setup.fileServerPath = quenbyHere();
    setup.fileServerEnvironment = {u"QT_QPA_PLATFORM=offscreen"_s};
    FileService service(setup);

    auto swapper = std::make_unique<LinkSwapper>(link, group + u"/shared.txt"_s, privateFile);
    QVERIFY(swapper->isRunning());
    int served = 0, refused = 0;
    QByteArray leaked;
    // Requests as a peer sends them, each started and read to its end.
    // Until both outcomes were seen (a loaded machine may favour one for a
    // while), within a bound.
    for (int round = 0;
         (round < 40 || served == 0 || refused == 0) && round < 400 && leaked.isEmpty(); ++round) {
        sent.clear();
        service.resumeRequest(
            {Requester.toString(), "@_+R", u"@_+R;PC-R;"_s + wire(link) + u";0"_s});
        if (service.runningFileServersFor(Requester.toString()) == 0) {
            ++refused;
            continue;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!sent.isEmpty(), 5000);
        const QByteArray got = readServed(quint16(sent.constFirst().split(';').value(1).toUInt()));
        if (got == "the shared file")
            ++served;
        else if (!got.isEmpty())
            leaked = got;
        QTRY_COMPARE_WITH_TIMEOUT(service.runningFileServers(), 0, 10000);
    }
    // And the walk alone, many times over, as every request takes it.
    for (int i = 0; i < 20000 && leaked.isEmpty(); ++i) {
        const auto shared = m_core->registry().openShared(link);
        if (!shared)
            continue;
        char buffer[64] = {};
        const ssize_t n = ::pread(shared->file.fd.get(), buffer, sizeof buffer - 1, 0);
        if (QByteArray(buffer, int(std::max<ssize_t>(n, 0))) != "the shared file")
            leaked = QByteArray(buffer);
    }
    swapper.reset();
    // The folder is the test's again, to clean up.
    QVERIFY(QFile::setPermissions(privateFile,
                                  QFile::permissions(privateFile) | QFileDevice::WriteUser));
    qInfo("link race: %d requests served the shared file, %d refused", served, refused);
    QVERIFY2(leaked.isEmpty(), leaked.constData());
    QVERIFY(served > 0 && refused > 0); // the race was real: both outcomes were seen
}

// A name the file system holds in UTF-8 is listed in code page 949; asked
// for in that form, it is granted and served.
void tst_FileService::aKoreanNameIsServedInTheFormItIsListed()
{
    const QString korean = m_shared + u"/보고서.txt"_s;
    QVERIFY(writeFile(korean, "hangul"));
    const QByteArray path = cp949::encode(wire(korean));
    QCOMPARE(ask("@_+S;PC-R;OWNER;" + path), "@_+I;" + path + ";6");
    const QByteArray started = ask("@_+R;PC-R;" + path + ";0");
    QVERIFY2(started.startsWith(QByteArray("@_+K;9270;" + path + ";6;")), started.constData());
    QCOMPARE(readServed(9270), QByteArray("hangul"));
}

// A forged resume request with a downloading requester's address, naming
// another shared file: the running transfer goes on to its end.
void tst_FileService::aForgedResumeNeverEndsATransfer()
{
    const QByteArray big = patternBytes(8 * 1024 * 1024, 7);
    const QString large = m_shared + u"/large.bin"_s;
    QVERIFY(writeFile(large, big));
    QVERIFY(ask("@_+R;PC-R;" + wire(large).toUtf8() + ";0").startsWith("@_+K;9270;"));
    QTcpSocket socket;
    QVERIFY(QTest::qWaitFor(
        [&] {
            socket.abort();
            socket.bind(Requester, 0);
            socket.connectToHost(Owner, 9270);
            return socket.waitForConnected(1000);
        },
        8000));
    socket.setReadBufferSize(64 * 1024); // a slow requester: the transfer lasts
    QByteArray got;
    QVERIFY(QTest::qWaitFor([&] { return (got += socket.readAll()).size() > 0; }, 5000));
    // The forgery, as a stranger sends it: the requester's address, any file.
    for (int i = 0; i < 5; ++i)
        m_requester->writeDatagram("@_+R;PC-R;" + wire(m_report).toUtf8() + ";0", Owner,
                                   testPort());
    QCOMPARE(ask("@_+S;PC-R;OWNER;Z:\\nothing"), QByteArray("@_+O;")); // they were taken
    socket.setReadBufferSize(0);
    while (got.size() < big.size() && socket.waitForReadyRead(5000))
        got += socket.readAll();
    QCOMPARE(got.size(), big.size());
    QVERIFY(got == big);
}

// Three strangers' resume requests from made-up addresses hold every place
// of a waiting file server, asked again and again so that their servers are
// always new; a real requester is refused only until they have waited in
// vain, then served.
void tst_FileService::serversNobodyCameForGiveWay()
{
    const QByteArray resume = "@_+R;PC-F;" + wire(m_report).toUtf8() + ";0";
    std::vector<std::unique_ptr<QUdpSocket>> strangers;
    for (const char *address : {"127.0.0.6", "127.0.0.8", "127.0.0.9"}) {
        strangers.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(strangers.back()->bind(QHostAddress(QLatin1StringView(address)), testPort()));
        strangers.back()->writeDatagram(resume, Owner, testPort());
    }
    QTimer again;
    connect(&again, &QTimer::timeout, this, [&] {
        for (const auto &stranger : strangers)
            stranger->writeDatagram(resume, Owner, testPort());
    });
    again.start(700);
    QTRY_COMPARE_WITH_TIMEOUT(countRunningPrograms(quenbyHere()), 3, 8000);
    const QByteArray fileRequest = "@_+S;PC-R;OWNER;" + wire(m_report).toUtf8();
    QElapsedTimer since;
    since.start();
    // Busy while they are fresh; the place opens once one waited in vain.
    QByteArray answer;
    QVERIFY(QTest::qWaitFor([&] { return (answer = ask(fileRequest)).startsWith("@_+I;"); }, 8000));
    QVERIFY(since.elapsed() >= FileService::StaleWaitMs / 2);
    m_requester->writeDatagram("@_+R;PC-R;" + wire(m_report).toUtf8() + ";0", Owner, testPort());
    QByteArray started;
    QVERIFY(QTest::qWaitFor(
        [&] {
            while (m_requester->hasPendingDatagrams() && !started.startsWith("@_+K;"))
                started = m_requester->receiveDatagram().data();
            return started.startsWith("@_+K;");
        },
        8000));
    QCOMPARE(readServed(quint16(started.split(';').value(1).toUInt())), QByteArray("0123456789"));
    // The server that gave way is ending: waited for, not assumed gone.
    QTRY_VERIFY_WITH_TIMEOUT(countRunningPrograms(quenbyHere()) <= 3, 5000);
}

// Forged resume requests in the requester's name, naming another file: one
// whose server the requester never came for, then one right behind the
// requester's own request. The server started for the requester is the
// requester's to connect to: it serves the file asked for, never the other.
void tst_FileService::aForgedResumeAsTheServerStartsServesTheRightFile()
{
    const QString other = m_shared + u"/other.txt"_s;
    QVERIFY(writeFile(other, "OTHER-FILE-CONTENT-LONGER"));
    const QByteArray forged = "@_+R;PC-R;" + wire(other).toUtf8() + ";0";
    const QByteArray own = "@_+R;PC-R;" + wire(m_report).toUtf8() + ";0";
    const auto started = [this](const QByteArray &path) {
        QByteArray datagram;
        [[maybe_unused]] const bool came = QTest::qWaitFor(
            [&] {
                while (m_requester->hasPendingDatagrams()) {
                    datagram = m_requester->receiveDatagram().data();
                    if (datagram.startsWith("@_+K;") && datagram.contains(path))
                        return true;
                }
                return false;
            },
            8000);
        return datagram.startsWith("@_+K;") ? quint16(datagram.split(';').value(1).toUInt())
                                            : quint16(0);
    };
    m_requester->writeDatagram(forged, Owner, testPort());
    QVERIFY(started(wire(other).toUtf8()) != 0);
    // Nobody connects to it: it waits in vain until it goes stale.
    QTest::qWait(FileService::StaleWaitMs + 300);
    m_requester->writeDatagram(own, Owner, testPort());
    m_requester->writeDatagram(forged, Owner, testPort());
    const quint16 port = started(wire(m_report).toUtf8());
    QVERIFY(port != 0);
    QCOMPARE(readServed(port), QByteArray("0123456789"));
}

// A file server that does not end when asked (it ignores SIGTERM) does not
// keep its place for good: it is killed.
void tst_FileService::aServerThatIgnoresTheEndIsKilled()
{
    const QString program = m_dir->filePath(u"stubborn-server"_s);
    // An ignored signal stays ignored across exec.
    QVERIFY(writeFile(program, "#!/bin/sh\ntrap '' TERM\n"
                               "printf 'listening\\n' >/proc/self/fd/$CORVINA_STATUS_FD\n"
                               "exec /bin/sleep 60\n"));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    FileServerProcess::Start start;
    start.requesterIp = Requester.toString();
    start.requesterName = u"PC-R"_s;
    FileServerProcess server(start, program, {});
    QSignalSpy listening(&server, &FileServerProcess::listening);
    QSignalSpy ended(&server, &FileServerProcess::ended);
    server.begin();
    QVERIFY(listening.wait(5000));
    server.end();
    QVERIFY(ended.wait(FileServerProcess::KillWaitMs + 5000));
}

QTEST_GUILESS_MAIN(tst_FileService)
#include "tst_fileservice.moc"
