/*
 * Runs one core's download engine against a scripted owner on a second loopback address and checks
 * the status shown, the datagrams sent and the bytes on disk. Each download follows one path: the
 * engine asks with "@_+S", the owner grants with "@_+I", the engine asks for the stream with
 * "@_+R" and an offset, the owner names a TCP port with "@_+K", and the engine reads from there.
 * The owner looks up its public fields when a request or connection arrives, so tests set them
 * before running the queue. init() and cleanup() give every test and data row its own folder, core
 * and owner.
 */
#include "app/corvinacore.h"
#include "coreinternals.h"
#include "downloads/downloadlist.h"
#include "downloads/downloadorder.h"
#include "downloads/downloadtexts.h"
#include "loopbackcoreoptions.h"
#include "platform/downloadtarget.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "testports.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <QScopeGuard>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvina;
using namespace Qt::StringLiterals;

// What the download list shows for each state, as the system words it.
namespace DownloadStatus {
// These texts are compared literally with what downloadStateText() returns, so a change of wording
// there has to be made here too. An entry that has not started yet has an empty text, which the
// tests compare with QString().
constexpr char16_t Connecting[] = u"접속중";
constexpr char16_t Transferring[] = u"전송중";
constexpr char16_t Complete[] = u"전송완료";
constexpr char16_t Stopped[] = u"중지됨";
constexpr char16_t NoAnswer[] = u"응답없음";
constexpr char16_t NoSuchFile[] = u"요청파일없음";
constexpr char16_t NoFileServer[] = u"파일서버없음";
constexpr char16_t FileServerBusy[] = u"파일서버바쁨";
constexpr char16_t ConnectFailed[] = u"연결실패";
constexpr char16_t ConnectTimedOut[] = u"전송지연";
constexpr char16_t CannotCreateFile[] = u"파일생성에러";
constexpr char16_t Broken[] = u"전송끊김";
constexpr char16_t NoSocket[] = u"내부소켓오류";
constexpr char16_t CannotWriteFile[] = u"파일쓰기에러";
constexpr char16_t LocalFileLonger[] = u"기존파일이더큼";
} // namespace DownloadStatus

namespace {

quint16 testPort()
{
    // The leading :: is needed: an unqualified call would find this function itself, which takes
    // no argument. noSocket() uses 5114 for its second endpoint, because the core already holds
    // this port on the Requester address.
    return ::testPort(5113);
}

// Core and owner use the same port number, which works within one process because each binds its
// own loopback address. Stranger serves only as a sender address, for answers that must be
// ignored.
const QHostAddress Requester(u"127.0.0.2"_s);
const QHostAddress Owner(u"127.0.0.3"_s);
const QHostAddress Stranger(u"127.0.0.4"_s);
// The trailing backslash matters: the path asked for is the folder and the name joined, so "a.bin"
// is requested as "Z:\share\a.bin", and the expected datagrams spell it that way.
const QString Folder = u"Z:\\share\\"_s;

// QString::fromUtf16() without a length reads up to the terminating zero, which the literals above
// have. The result is a QString, the type statusOf() returns, so QCOMPARE can take both.
QString status(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// An owner that answers file requests as a test tells it to, and serves
// the stream itself.
class ScriptedOwner : public QObject
{
public:
    enum class Answer { Silent, NoFile, NoServer, Busy, Grant };

    Answer answer = Answer::Grant;
    QByteArray content; // what the stream carries (from the offset on)
    // When false, the connection stays open after the content was sent. Tests use this to hold a
    // transfer in the receiving state, and then end it by finishStreams(), by a stop or by the
    // engine's own limit.
    bool closeAfterSending = true;
    quint16 grantedPort = 0; // 0: the owner's own listener
    QString grantedPath;     // empty: the path asked for
    bool sizeInGrant = true; // "@_+I" tells the size
    int answerDelayMs = 0;   // before the answer to "@_+S"
    // Every datagram in order of arrival, whether it gets an answer or not. Tests that start an
    // entry a second time clear this first, so that a match can only come from the new requests.
    QList<QByteArray> received;
    // The offset of the latest "@_+R", or -1 before the first one. serve() reads it when the
    // connection comes in, so the request has to arrive before the connection, as it does in this
    // protocol.
    qint64 lastOffset = -1;

    // A QVERIFY that fails here records the failure and leaves the constructor early, before the
    // signals are connected. The TCP listener takes any free port, since the requester learns the
    // number from "@_+K".
    ScriptedOwner()
    {
        QVERIFY(m_udp.bind(Owner, testPort()));
        QVERIFY(m_tcp.listen(Owner, 0));
        connect(&m_udp, &QUdpSocket::readyRead, this, &ScriptedOwner::takeDatagrams);
        connect(&m_tcp, &QTcpServer::newConnection, this, &ScriptedOwner::serve);
    }

    // Uses a fresh socket bound to the given address, so the requester sees that address as the
    // sender. The source port is a random one and not the port the owner listens on, so the engine
    // has to recognise the owner by address alone.
    void send(const QByteArray &datagram, const QHostAddress &from = Owner)
    {
        QUdpSocket socket;
        socket.bind(from, 0);
        socket.writeDatagram(datagram, Requester, testPort());
    }

private:
    // Reads until nothing is pending, because QUdpSocket does not emit readyRead again for new
    // datagrams while an earlier one is left unread.
    void takeDatagrams()
    {
        while (m_udp.hasPendingDatagrams()) {
            const QByteArray d = m_udp.receiveDatagram().data();
            received.append(d);
            // The fields differ by request. "@_+S;PC-R;OWNER;Z:\share\a.bin" has the path in field
            // 3, while "@_+R;PC-R;Z:\share\a.bin;0" has the path in field 2 and the offset in
            // field 3. value() gives an empty field where one is missing, so a short datagram does
            // not crash the owner.
            const QList<QByteArray> f = d.split(';');
            if (d.startsWith("@_+S;") && answerDelayMs > 0) {
                // The fields are captured by copy because the datagram is gone when the timer
                // fires. With this object as context, a timer still pending when the owner is
                // deleted does nothing.
                QTimer::singleShot(answerDelayMs, this, [this, f] { answerFileRequest(f); });
            } else if (d.startsWith("@_+S;")) {
                answerFileRequest(f);
            } else if (d.startsWith("@_+R;")) {
                lastOffset = f.value(3).toLongLong();
                const quint16 port = grantedPort ? grantedPort : m_tcp.serverPort();
                const QByteArray path = grantedPath.isEmpty() ? f.value(2) : grantedPath.toUtf8();
                // Carries port, path and the size of the whole file, also when only the rest will
                // be streamed. With 100000 bytes of content and m_announcedSize at 200000 the
                // requester is told 200000 and receives 100000.
                send("@_+K;" + QByteArray::number(port) + ';' + path + ';' +
                     QByteArray::number(m_announcedSize >= 0 ? m_announcedSize : content.size()) +
                     ';');
            }
        }
    }

    void answerFileRequest(const QList<QByteArray> &f)
    {
        switch (answer) {
        case Answer::Silent:
            break;
        case Answer::NoFile:
            send("@_+O;");
            break;
        case Answer::NoServer:
            send("@_+V;");
            break;
        case Answer::Busy:
            send("@_+M;");
            break;
        case Answer::Grant:
            // Field 3 is the path, sent back as it was asked. The size added here is the length of
            // the content and ignores m_announcedSize, so a test that sets that field gives the
            // requester two different sizes, one in the grant and one in "@_+K".
            send("@_+I;" + f.value(3) +
                 (sizeInGrant ? ';' + QByteArray::number(content.size()) : QByteArray()));
            break;
        }
    }

    // Streams the content from the requested offset on. For an offset of 120000 in 300000 bytes
    // that is the last 180000; for an offset equal to the length, mid() gives nothing and the
    // stream is empty.
    void serve()
    {
        while (QTcpSocket *s = m_tcp.nextPendingConnection()) {
            s->setParent(this);
            // Kept for finishStreams() and connectionsClosed(). The sockets are not deleted while
            // the owner lives, so the pointers stay valid after a connection has ended.
            m_connections.append(s);
            s->write(content.mid(qMax<qint64>(lastOffset, 0)));
            // disconnectFromHost() first sends what is still buffered and closes after that, so
            // the requester gets all of the content before it sees the end.
            if (closeAfterSending)
                s->disconnectFromHost();
        }
    }

public:
    // Sends more on every open connection, then closes them.
    void finishStreams(const QByteArray &rest)
    {
        for (QTcpSocket *s : std::as_const(m_connections)) {
            s->write(rest);
            s->disconnectFromHost();
        }
    }

    // Changes only the size in "@_+K"; the grant keeps telling the length of the content. Any
    // value from 0 up counts as set, and a test goes back to the default by writing -1.
    qint64 m_announcedSize = -1; // the size told in "@_+K"; the content's by default

    // Every connection the requester made has been closed by it.
    bool connectionsClosed() const
    {
        for (const QTcpSocket *s : m_connections) {
            if (s->state() != QAbstractSocket::UnconnectedState)
                return false;
        }
        // Without any connection the answer is false, so a requester that never connected does not
        // pass for one that closed its connection.
        return !m_connections.isEmpty();
    }

private:
    QUdpSocket m_udp;
    QTcpServer m_tcp;
    QList<QTcpSocket *> m_connections;
};

} // namespace

// The download engine of one computer against a scripted owner on
// loopback: every status of a download, the queue's order and its buttons.
class tst_DownloadEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void completeDownload();
    void nameWithABackslashDoesNotStallTheQueue();
    void refusals_data();
    void refusals();
    void noAnswerThenTheNextStarts();
    void connectionRefused();
    void connectionTimesOut();
    void fileCannotBeCreated();
    void targetOutsideTheFolderIsRefused();
    void linksAtTheTargetAreNeverWrittenThrough_data();
    void linksAtTheTargetAreNeverWrittenThrough();
    void shortStreamIsBroken();
    void longerStreamIsBroken();
    void idleStreamEnds();
    void stopWhileReceivingThenStartAll();
    void refusalWhileReceivingIsIgnored_data();
    void refusalWhileReceivingIsIgnored();
    void zeroByteFile();
    void resumeHalfFileAndOverwriteLongerOne();
    void startSelectedOnACompletedEntry();
    void answersFromOthersChangeNothing();
    void sameFileTwiceIsReported();
    void askingAgainForAFinishedFile();
    void sameTargetTwiceIsRefused();
    void phasesFollowTheOwnersAnswers();
    void entryStartedFromAnOpenListBlocksSorting();
    void longerLocalFileIsNeverResumedOver_data();
    void longerLocalFileIsNeverResumedOver();
    void writeFailureMidDownload();
    void stopBeforeTheConnectionIsCleared_data();
    void stopBeforeTheConnectionIsCleared();
    void startSelectedWhileOthersWait();
    void noSocket();
    void aStoppedPartIsContinued_data();
    void aStoppedPartIsContinued();
    void aSourceOfAnotherSizeStartsOver();
    void startingOverIsAskedFor();
    void neverOverAFileAnotherEntryCompleted();
    void aFileAddedAfterAStopStartsTheQueue();
    void aCompleteFileIsOnTheDisk();

private:
    // Names a path inside the "down" folder. An empty name gives the folder itself, which the
    // links test uses to create it, and a name with "../" leads out of it, which
    // targetOutsideTheFolderIsRefused() needs.
    QString target(const QString &name) const { return m_dir->filePath(u"down/"_s + name); }
    void add(const QString &name, bool overwrite = true, const QString &localName = {});
    // Rows count from 0 in the order of adding. The text is worked out anew on each call, so the
    // QTRY macros can poll it.
    QString statusOf(int row) const
    {
        return downloadStateText(m_core->downloads().list().entry(row));
    }
    QByteArray localBytes(const QString &name) const;

    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    CorvinaCore *m_core = nullptr;
    ScriptedOwner *m_owner = nullptr;
};

void tst_DownloadEngine::init()
{
    m_dir = new QTemporaryDir;
    // The last argument lists where announcements go. Naming the requester itself keeps them away
    // from the owner, whose first received datagram must be the "@_+S" that completeDownload()
    // looks for.
    CoreOptions o =
        loopbackCoreOptions(m_dir->path(), Requester, u"PC-R"_s, testPort(), {Requester});
    m_prompter = new ScriptedPrompter;
    m_core = new CorvinaCore(o);
    connect(m_core, &CorvinaCore::information, m_core,
            [this](const QString &text) { m_prompter->information(text); });
    m_core->resolvePaths();
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
    m_owner = new ScriptedOwner;
}

// The order matters. The prompter outlives the core because the core's information signal writes
// into it, and the folder goes last because QTemporaryDir removes its contents when deleted, while
// the core still has files there.
void tst_DownloadEngine::cleanup()
{
    delete m_owner;
    delete m_core;
    delete m_prompter;
    delete m_dir;
}

// Queues a file without starting it; the tests call runQueue() or start() themselves. With
// overwrite false the entry is in resume mode and continues a local file from its present length.
// A QVERIFY that fails here leaves only this helper, and the calling test goes on.
void tst_DownloadEngine::add(const QString &name, bool overwrite, const QString &localName)
{
    QVERIFY(m_core->downloads()
                .addDownload(name, u"OWNER"_s, Owner.toString(), Folder,
                             target(localName.isEmpty() ? name : localName), overwrite)
                .added());
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// does not compare equal to an empty one.
QByteArray tst_DownloadEngine::localBytes(const QString &name) const
{
    QFile file(target(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Only an entry that waits or runs stands in the way of asking again; a
// finished one does not, and the new request is an entry of its own.
void tst_DownloadEngine::askingAgainForAFinishedFile()
{
    m_owner->content = patternBytes(2000, 5);
    DownloadEngine &engine = m_core->downloads();
    const DownloadEngine::Addition first = engine.addDownload(
        u"a.bin"_s, u"OWNER"_s, Owner.toString(), Folder, target(u"a.bin"_s), true);
    QVERIFY(first.added());
    // Another target does not make this a new request: the same file from the same owner is
    // already waiting, and the addition hands back the id of that entry.
    const DownloadEngine::Addition whileWaiting = engine.addDownload(
        u"a.bin"_s, u"OWNER"_s, Owner.toString(), Folder, target(u"b.bin"_s), true);
    QCOMPARE(whileWaiting.outcome, DownloadEngine::Addition::Outcome::AlreadyListed);
    QCOMPARE(whileWaiting.id, first.id);
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    // With the first copy gone, the comparison of the bytes further down can succeed only if the
    // second entry really wrote the file.
    QVERIFY(QFile::remove(target(u"a.bin"_s)));

    const DownloadEngine::Addition again = engine.addDownload(
        u"a.bin"_s, u"OWNER"_s, Owner.toString(), Folder, target(u"a.bin"_s), true);
    QVERIFY(again.added());
    QVERIFY(again.id > first.id);
    QCOMPARE(engine.list().count(), 2);
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QCOMPARE(localBytes(u"a.bin"_s), m_owner->content);
    QCOMPARE(engine.list().entry(0).id, first.id); // the first entry stays as it ended
    QCOMPARE(engine.list().entry(0).state, DownloadState::Complete);
}

void tst_DownloadEngine::completeDownload()
{
    // 3 * 1048576 + 5 = 3145733 bytes: far more than one read delivers, and not a round number, so
    // the end of the file does not fall on a block boundary.
    m_owner->content = patternBytes(3 * 1024 * 1024 + 5, 3);
    add(u"a.bin"_s);
    QSignalSpy counters(&m_core->downloads(), &DownloadEngine::countersChanged);
    // Every state the entry passes through, however quickly.
    QStringList seen;
    // Declared after the list it guards, so it is destroyed first and the connection is cut before
    // the lambda's references go out of scope.
    QObject watching; // ends the watch with this test
    connect(&m_core->downloads().list(), &DownloadList::entryChanged, &watching,
            [&] { seen.append(statusOf(0)); });
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 10000);
    QVERIFY2(seen.contains(status(DownloadStatus::Connecting)), qPrintable(seen.join(u", ")));
    QVERIFY(localBytes(u"a.bin"_s) == m_owner->content);
    const DownloadEntry &e = m_core->downloads().list().entry(0);
    QCOMPARE(e.size, qint64(m_owner->content.size()));
    QCOMPARE(e.received, qint64(m_owner->content.size()));
    QCOMPARE(downloadProgressText(e), u"100 %"_s);
    QCOMPARE(e.state, DownloadState::Complete);
    // Both requests are checked byte for byte, as they form the wire format. The first names the
    // file, the second repeats the path with the offset, 0 for a file that is not there yet.
    QCOMPARE(m_owner->received.value(0), QByteArray("@_+S;PC-R;OWNER;Z:\\share\\a.bin"));
    QCOMPARE(m_owner->received.value(1), QByteArray("@_+R;PC-R;Z:\\share\\a.bin;0"));
    const auto last = counters.last().at(0).value<DownloadCounters>();
    QCOMPARE(last.total, 1);
    QCOMPARE(last.complete, 1);
    // The queue ends after the entry is shown as complete, so this has to be polled rather than
    // checked at once.
    QTRY_VERIFY(!m_core->downloads().isQueueRunning()); // the queue is done
}

// A peer's list may name a file "a\\b": its entry ends like any other and
// the next one starts.
void tst_DownloadEngine::nameWithABackslashDoesNotStallTheQueue()
{
    m_owner->content = "abc";
    // The path asked for becomes "Z:\share\..\x.bin", and the owner sends it back unchanged in
    // both answers. The engine has to recognise it as its own, or the entry would hang and b.bin
    // would not get its turn. The local name is given separately and has no backslash.
    add(u"..\\x.bin"_s, true, u"x.bin"_s);
    add(u"b.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 5000);
    QCOMPARE(localBytes(u"x.bin"_s), QByteArray("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 5000);
}

void tst_DownloadEngine::refusals_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no such file") << int(ScriptedOwner::Answer::NoFile)
                                  << status(DownloadStatus::NoSuchFile);
    QTest::newRow("no file server")
        << int(ScriptedOwner::Answer::NoServer) << status(DownloadStatus::NoFileServer);
    QTest::newRow("busy") << int(ScriptedOwner::Answer::Busy)
                          << status(DownloadStatus::FileServerBusy);
}

void tst_DownloadEngine::refusals()
{
    QFETCH(int, answer);
    QFETCH(QString, expected);
    m_owner->answer = ScriptedOwner::Answer(answer);
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    // A refusal is final for the entry: it becomes Failed and is counted as such, and the text
    // tells which of the three refusals came.
    QTRY_COMPARE(statusOf(0), expected);
    QCOMPARE(m_core->downloads().list().entry(0).state, DownloadState::Failed);
    QCOMPARE(m_core->downloads().list().counters().failed, 1);
}

void tst_DownloadEngine::noAnswerThenTheNextStarts()
{
    m_owner->answer = ScriptedOwner::Answer::Silent;
    add(u"a.bin"_s);
    add(u"b.bin"_s);
    m_core->downloads().runQueue();
    // The checks bracket the engine's limit for an answer: after 4.5 seconds the entry must still
    // be connecting, and at most about 2 seconds later it must have given up. After that the
    // second entry starts, so a silent owner does not end the queue.
    QTest::qWait(4500);
    QCOMPARE(statusOf(0), status(DownloadStatus::Connecting));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::NoAnswer), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Connecting), 2000);
}

void tst_DownloadEngine::connectionRefused()
{
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection is refused at once instead of running into the time limit.
    QTcpServer closed;
    QVERIFY(closed.listen(Owner, 0));
    m_owner->grantedPort = closed.serverPort();
    closed.close(); // nobody listens there now
    m_owner->content = "data";
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::ConnectFailed), 8000);
}

void tst_DownloadEngine::connectionTimesOut()
{
    // A listener whose one-place queue is full: the kernel drops further
    // connection attempts, which then never complete.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(Owner.toIPv4Address());
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    // The port was left at zero for bind(), so the kernel picked one. getsockname() reads it back
    // in network byte order, hence the ntohs() wherever it is used.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    // These connections are never accepted and fill the queue. They must stay alive until the end
    // of the test, or a place could become free.
    QTcpSocket filler1, filler2;
    filler1.connectToHost(Owner, ntohs(address.sin_port));
    filler2.connectToHost(Owner, ntohs(address.sin_port));
    QTest::qWait(200);
    m_owner->grantedPort = ntohs(address.sin_port);
    m_owner->content = "data";
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    // The text for a running transfer appears from the grant on, before the TCP connection stands.
    // That is why a connection that never completes goes from this status to the timed-out one.
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Transferring), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::ConnectTimedOut), 8000);
    ::close(listener);
}

void tst_DownloadEngine::fileCannotBeCreated()
{
    m_owner->content = "data";
    // An ordinary file sits where the folder "blocker" would have to be. Unlike missing
    // permissions, this stops root as well, so the test gives the same result for every user.
    QVERIFY(writeFile(target(u"blocker"_s), "not a folder"));
    add(u"a.bin"_s, true, u"blocker/a.bin"_s);
    add(u"b.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::CannotCreateFile), 8000);
    // The second entry would have started within this second if the queue had gone on. A local
    // failure like this one stops the queue, while a refusal or a silent owner only ends the one
    // entry.
    QTest::qWait(1000);
    QCOMPARE(statusOf(1), QString()); // the scheduler stays off
}

void tst_DownloadEngine::linksAtTheTargetAreNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("where");  // "target", or "folder": a folder on the way
    QTest::addColumn<bool>("overwrite"); // false: resume mode
    QTest::addColumn<bool>("ownLink");   // made by this user, not another
    QTest::addColumn<bool>("written");   // the download goes through
    QTest::newRow("a link at the target, overwrite") << "target" << true << true << false;
    QTest::newRow("a link at the target, resume") << "target" << false << true << false;
    // The rows state the rule: a link at the target itself is refused whoever made it, and a link
    // in the folders above is followed only when it belongs to the user who runs the program.
    QTest::newRow("another user's link on the way") << "folder" << true << false << false;
    QTest::newRow("an own link on the way (/home -> /var/home)")
        << "folder" << true << true << true;
}

// Someone who may write into the download folder (a group share) puts a
// link where a download will write: its bytes never go through it into the
// file the link names (~/.ssh/authorized_keys, say), and no folder is made
// through another user's link.
void tst_DownloadEngine::linksAtTheTargetAreNeverWrittenThrough()
{
    QFETCH(QString, where);
    QFETCH(bool, overwrite);
    QFETCH(bool, ownLink);
    QFETCH(bool, written);
    if (!ownLink && ::geteuid() != 0)
        QSKIP("a link of another user needs root");
    m_owner->content = "attacker's key";
    const QString victim = m_dir->filePath(u"victim/authorized_keys"_s);
    QVERIFY(writeFile(victim, "my key"));
    QString localName = u"a.bin"_s;
    QString link;
    if (where == u"target") {
        // Creates the download folder itself, since the link has to be in place before the engine
        // would make any folder.
        QVERIFY(QDir().mkpath(target(QString())));
        link = target(u"a.bin"_s);
        QVERIFY(QFile::link(victim, link));
    } else {
        QVERIFY(QDir().mkpath(target(QString())));
        link = target(u"sub"_s);
        // The link names the folder that holds the victim file, so "sub/authorized_keys" reaches
        // that very file through it.
        QVERIFY(QFile::link(QFileInfo(victim).absolutePath(), link));
        localName = u"sub/authorized_keys"_s;
        // lchown() changes the owner of the link itself; chown() would follow it and change the
        // folder it points to.
        if (!ownLink)
            QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    }
    add(u"a.bin"_s, overwrite, localName);
    m_core->downloads().runQueue();
    if (written) {
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
        QCOMPARE(fileBytes(victim), QByteArray("attacker's key")); // the user's own link
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::CannotCreateFile), 8000);
        QCOMPARE(fileBytes(victim), QByteArray("my key"));
        QVERIFY(QFileInfo(link).isSymLink()); // left as it was
    }
}

void tst_DownloadEngine::targetOutsideTheFolderIsRefused()
{
    m_owner->content = "data";
    // The target is accepted when it is added and refused when the entry starts: added() is true
    // here, and the failure shows up only after runQueue(). From "down", the "../" leads to the
    // test's own folder.
    QVERIFY(m_core->downloads()
                .addDownload(u"a.bin"_s, u"OWNER"_s, Owner.toString(), Folder,
                             target(u"../escaped.bin"_s), true)
                .added());
    m_core->downloads().runQueue();
    QTRY_COMPARE(statusOf(0), status(DownloadStatus::CannotCreateFile));
    QTest::qWait(300);
    QVERIFY(m_owner->received.isEmpty()); // nothing was even asked
    QVERIFY(!QFile::exists(m_dir->filePath(u"escaped.bin"_s)));
}

void tst_DownloadEngine::shortStreamIsBroken()
{
    m_owner->content = patternBytes(100000, 5);
    // The grant tells 100000 bytes and "@_+K" tells 200000. The entry is measured against the
    // second figure, so the end of the stream after 100000 bytes counts as a break.
    m_owner->m_announcedSize = 200000;
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Broken), 8000);
    QVERIFY(localBytes(u"a.bin"_s) == m_owner->content); // kept for a later resume
    QCOMPARE(m_core->downloads().list().entry(0).received, 100000);
}

void tst_DownloadEngine::longerStreamIsBroken()
{
    m_owner->content = patternBytes(100000, 6);
    // The stream brings 100000 bytes where 60000 were told. Exactly the first 60000 reach the
    // disk, and the entry still ends as broken instead of complete.
    m_owner->m_announcedSize = 60000;
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Broken), 8000);
    QVERIFY(localBytes(u"a.bin"_s) == m_owner->content.left(60000));
}

void tst_DownloadEngine::idleStreamEnds()
{
    m_owner->content = patternBytes(5000, 7);
    m_owner->closeAfterSending = false; // sends it all, then stays silent
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Transferring), 3000);
    // All 5000 bytes have long arrived, yet the entry is still transferring after 4 seconds
    // because the connection is open. The silence ends it within the next 4 seconds, and it counts
    // as complete since nothing is missing.
    QTest::qWait(4000);
    QCOMPARE(statusOf(0), status(DownloadStatus::Transferring));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 4000);
}

void tst_DownloadEngine::stopWhileReceivingThenStartAll()
{
    m_owner->content = patternBytes(4000, 8);
    m_owner->closeAfterSending = false;
    add(u"a.bin"_s);
    add(u"b.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    engine.runQueue();
    QTRY_VERIFY(engine.isTransferring());
    // Waits until all 4000 bytes are on disk. The transfer then has an open connection, so stop()
    // takes effect at once and the status can be checked without polling.
    QTRY_COMPARE(QFileInfo(target(u"a.bin"_s)).size(), qint64(4000));
    engine.stop();
    QCOMPARE(statusOf(0), status(DownloadStatus::Stopped));
    QVERIFY(!engine.isQueueRunning());
    QTest::qWait(1000);
    QCOMPARE(statusOf(1), QString());                   // nothing further starts
    QCOMPARE(localBytes(u"a.bin"_s), m_owner->content); // the partial file stays

    m_owner->closeAfterSending = true;
    // Takes up the entry that was still waiting and leaves the stopped one alone.
    engine.startAll();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QCOMPARE(statusOf(0), status(DownloadStatus::Stopped)); // not retried
}

void tst_DownloadEngine::refusalWhileReceivingIsIgnored_data()
{
    QTest::addColumn<QByteArray>("refusal");
    QTest::newRow("no file") << QByteArray("@_+O;");
    QTest::newRow("no file server") << QByteArray("@_+V;");
    QTest::newRow("busy") << QByteArray("@_+M;");
}

// The owner's refusal (a late answer to an earlier request, or forged from
// its address) arrives while the file streams in: the transfer goes on.
void tst_DownloadEngine::refusalWhileReceivingIsIgnored()
{
    QFETCH(QByteArray, refusal);
    const QByteArray whole = patternBytes(8000, 9);
    m_owner->content = whole.left(3000);
    // Tells 8000 bytes while only 3000 are sent at first, so the entry cannot end before
    // finishStreams() delivers the other 5000.
    m_owner->m_announcedSize = whole.size();
    m_owner->closeAfterSending = false;
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(target(u"a.bin"_s)).size(), qint64(3000), 5000);
    // Watches the core's own endpoint, so the status is checked after the refusal has arrived
    // there. Without it the check could pass simply because the datagram was still on its way.
    QSignalSpy handled(&CoreInternals::endpoint(*m_core), &PeerEndpoint::datagramReceived);
    m_owner->send(refusal);
    QVERIFY(handled.wait(5000));
    QCOMPARE(statusOf(0), status(DownloadStatus::Transferring));
    m_owner->finishStreams(whole.mid(3000));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 5000);
    QVERIFY(localBytes(u"a.bin"_s) == whole);
}

void tst_DownloadEngine::zeroByteFile()
{
    // The owner's content is empty, so 0 bytes are announced and none arrive. The entry still
    // completes and leaves an empty file, and its progress reads "0 %" because there is no size to
    // take a share of.
    add(u"empty.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    QCOMPARE(m_core->downloads().list().entry(0).received, 0);
    QCOMPARE(downloadProgressText(m_core->downloads().list().entry(0)), u"0 %"_s);
    QVERIFY(QFileInfo(target(u"empty.bin"_s)).isFile());
}

void tst_DownloadEngine::resumeHalfFileAndOverwriteLongerOne()
{
    m_owner->content = patternBytes(300000, 9);
    QVERIFY(writeFile(target(u"half.bin"_s), m_owner->content.left(120000)));
    QVERIFY(writeFile(target(u"long.bin"_s), patternBytes(500000, 1)));
    add(u"half.bin"_s, false);
    add(u"long.bin"_s, true);
    m_core->downloads().runQueue();
    // Entries run one after the other in list order, so waiting for the second one covers the
    // first. The 120000 bytes of half.bin are kept and asked for as the offset; the 500000 bytes
    // of long.bin are replaced and must not leave a tail behind the new 300000.
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 10000);
    QCOMPARE(statusOf(0), status(DownloadStatus::Complete));
    QVERIFY(localBytes(u"half.bin"_s) == m_owner->content);
    QVERIFY(localBytes(u"long.bin"_s) == m_owner->content);
    QVERIFY(m_owner->received.contains("@_+R;PC-R;Z:\\share\\half.bin;120000"));
    QVERIFY(m_owner->received.contains("@_+R;PC-R;Z:\\share\\long.bin;0"));
}

void tst_DownloadEngine::startSelectedOnACompletedEntry()
{
    m_owner->content = patternBytes(1000, 2);
    add(u"a.bin"_s, false);
    add(u"b.bin"_s, false);
    DownloadEngine &engine = m_core->downloads();
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QTRY_VERIFY(!engine.isQueueRunning());
    m_owner->received.clear();
    // Starting works by entry id, not by row. The completed entry is asked for again from offset
    // 1000, its full length, so the owner streams nothing and the file stays as it was.
    engine.start({engine.list().entry(0).id});
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    // In resume mode the complete file gets nothing more.
    QVERIFY(m_owner->received.contains("@_+R;PC-R;Z:\\share\\a.bin;1000"));
    QCOMPARE(localBytes(u"a.bin"_s), m_owner->content);
    QCOMPARE(statusOf(1), status(DownloadStatus::Complete));
}

void tst_DownloadEngine::answersFromOthersChangeNothing()
{
    // A silent owner keeps the entry waiting for its grant, the state in which a forged answer
    // could do something. The half second of waiting further down is well below the no-answer
    // limit, so the status cannot change by itself.
    m_owner->answer = ScriptedOwner::Answer::Silent;
    m_owner->content = "data";
    add(u"a.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE(m_owner->received.size(), 1);
    // A third address grants, refuses and names a port: all ignored.
    m_owner->send("@_+I;Z:\\share\\a.bin;4", Stranger);
    m_owner->send("@_+K;1;Z:\\share\\a.bin;4;", Stranger);
    m_owner->send("@_+O;", Stranger);
    m_owner->send("@_+V;", Stranger);
    m_owner->send("@_+M;", Stranger);
    // The owner itself, for another path or with junk in its fields.
    m_owner->send("@_+K;9999;Z:\\share\\other.bin;4;");
    // Three malformed fields, one at a time: a port that is no number, a port above 65535, and a
    // size that is no number. Path and sender are right in each, so only the bad field can be the
    // reason for ignoring it.
    m_owner->send("@_+K;port;Z:\\share\\a.bin;4;");
    m_owner->send("@_+K;99999;Z:\\share\\a.bin;4;");
    m_owner->send("@_+K;9999;Z:\\share\\a.bin;lots;");
    QTest::qWait(500);
    QCOMPARE(statusOf(0), status(DownloadStatus::Connecting));
    QCOMPARE(m_owner->received.size(), 1); // no "@_+R" went out
}

void tst_DownloadEngine::sameFileTwiceIsReported()
{
    add(u"a.bin"_s);
    // The local target differs, but the file and its owner are the same, and that is what counts.
    // The refusal is only returned to the caller; the core shows no message.
    QVERIFY(!m_core->downloads()
                 .addDownload(u"a.bin"_s, u"OWNER"_s, Owner.toString(), Folder,
                              target(u"elsewhere.bin"_s), false)
                 .added());
    QCOMPARE(m_core->downloads().list().count(), 1);
    QVERIFY(m_prompter->informations.isEmpty());
}

// The same name from two owners into one folder: the second would overwrite
// the first, and both would end complete.
void tst_DownloadEngine::sameTargetTwiceIsRefused()
{
    add(u"a.bin"_s);
    QVERIFY(
        !m_core->downloads()
             .addDownload(u"a.bin"_s, u"OTHER"_s, u"127.0.0.9"_s, Folder, target(u"a.bin"_s), true)
             .added());
    // "./a.bin" and "a.bin" are spelled differently but name one file, so targets have to be
    // compared as places, not as text.
    QVERIFY(!m_core->downloads()
                 .addDownload(u"b.bin"_s, u"OWNER"_s, Owner.toString(), Folder,
                              target(u"./a.bin"_s), true)
                 .added());
    QCOMPARE(m_core->downloads().list().count(), 1);
    // The remote file is a new one, so the outcome is SameTarget and not AlreadyListed. The id is
    // that of the entry that holds the target.
    const DownloadEngine::Addition inTheWay = m_core->downloads().addDownload(
        u"b.bin"_s, u"OWNER"_s, Owner.toString(), Folder, target(u"a.bin"_s), true);
    QCOMPARE(inTheWay.outcome, DownloadEngine::Addition::Outcome::SameTarget);
    QCOMPARE(inTheWay.id, m_core->downloads().list().entry(0).id);
    add(u"c.bin"_s, true, u"a-2.bin"_s); // another target is fine
}

// The phases of a download follow the owner's answers, and between two
// entries the engine never rests idle with an entry waiting: the next one
// is already on its way.
void tst_DownloadEngine::phasesFollowTheOwnersAnswers()
{
    using Phase = DownloadEngine::Phase;
    m_owner->content = patternBytes(5000, 6);
    add(u"a.bin"_s);
    add(u"b.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    QList<Phase> phases;
    // The engine does pass through Idle between two entries. What must not happen is that it does
    // so with the queue switched off while an entry still waits.
    bool idledWithWork = false;
    connect(&engine, &DownloadEngine::phaseChanged, this, [&](Phase phase) {
        phases.append(phase);
        if (phase == Phase::Idle && engine.list().firstWaiting() && !engine.isQueueRunning())
            idledWithWork = true;
    });
    QSignalSpy finished(&engine, &DownloadEngine::queueFinished);
    engine.runQueue();
    QVERIFY(finished.wait(8000));
    // One entry passes through five phases, so two entries give exactly ten. A skipped, repeated
    // or reordered phase makes the comparison fail.
    const QList<Phase> one{Phase::Asking, Phase::Granted, Phase::Connecting, Phase::Receiving,
                           Phase::Idle};
    QCOMPARE(phases, one + one);
    QVERIFY(!idledWithWork);
    QCOMPARE(finished.size(), 1);

    // A refusal ends the entry from the asking phase.
    phases.clear();
    m_owner->answer = ScriptedOwner::Answer::Busy;
    add(u"c.bin"_s);
    engine.runQueue();
    QVERIFY(finished.wait(8000));
    QCOMPARE(phases, (QList<Phase>{Phase::Asking, Phase::Idle}));
    QCOMPARE(statusOf(2), status(DownloadStatus::FileServerBusy));
}

// Files added while the list is open start the queue at once; the start
// button then goes off, and with it sorting and deleting files.
void tst_DownloadEngine::entryStartedFromAnOpenListBlocksSorting()
{
    DownloadEngine &engine = m_core->downloads();
    m_owner->content = patternBytes(1000, 4);
    engine.runQueue(); // an empty queue is done at once
    QTRY_VERIFY(!engine.isQueueRunning());
    // With no answer coming, the first entry stays in the asking phase, which keeps the engine
    // busy for the checks that follow.
    m_owner->answer = ScriptedOwner::Answer::Silent;
    add(u"b.bin"_s);
    add(u"a.bin"_s);
    engine.runQueue();
    QTRY_COMPARE(statusOf(0), status(DownloadStatus::Connecting));
    QVERIFY(engine.isQueueRunning());
    QVERIFY(engine.isBusy());
    // Sorting by name would bring a.bin to the front. The call changes nothing while the queue
    // runs, so b.bin stays first, and deleting files reports its refusal by an empty optional.
    engine.sortBy(DownloadSortKey::Name, false);
    QCOMPARE(engine.list().entry(0).fileName, u"b.bin"_s);
    QCOMPARE(engine.deleteDownloadedFiles(engine.list().idsOf({0, 1})), std::nullopt);
}

void tst_DownloadEngine::longerLocalFileIsNeverResumedOver_data()
{
    QTest::addColumn<bool>("sizeInGrant");
    QTest::newRow("the grant tells the size") << true;
    QTest::newRow("only the file server's start tells it") << false;
}

void tst_DownloadEngine::longerLocalFileIsNeverResumedOver()
{
    QFETCH(bool, sizeInGrant);
    // With the size in the grant the engine can compare 300000 local bytes with 200000 remote ones
    // and stop before asking for the stream. Without it, the size is known only from "@_+K", so
    // one "@_+R" with offset 300000 goes out first; the check on received expects exactly this
    // difference.
    m_owner->sizeInGrant = sizeInGrant;
    m_owner->content = patternBytes(200000, 5);
    const QByteArray local = patternBytes(300000, 6);
    QVERIFY(writeFile(target(u"long.bin"_s), local));
    add(u"long.bin"_s, false);
    add(u"next.bin"_s);
    m_core->downloads().runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::LocalFileLonger), 5000);
    const DownloadEntry &e = m_core->downloads().list().entry(0);
    QCOMPARE(e.state, DownloadState::Failed);
    // Without this rule the longer file would show 300000 of 200000 bytes, a progress of 150
    // percent.
    QVERIFY(e.percent() <= 0);
    QCOMPARE(localBytes(u"long.bin"_s), local); // nothing on disk changed
    QCOMPARE(m_owner->received.contains("@_+R;PC-R;Z:\\share\\long.bin;300000"), !sizeInGrant);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QCOMPARE(m_core->downloads().list().counters().failed, 1);
}

// A full disk in the middle of a download: the entry fails, the file and
// the connection are closed, and the queue stops (every further download
// would fail the same way).
// The disk fills up during the transfer: a limit on the size of the files
// this process writes stands in for it (what lies beyond fails as ENOSPC
// would). A device at the target is no file to write: see the links test.
void tst_DownloadEngine::writeFailureMidDownload()
{
    m_owner->content = patternBytes(500000, 7);
    m_owner->closeAfterSending = false; // the requester must close
    struct sigaction ignore
    {};
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit fails with an error that the engine can handle.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous
    {};
    QCOMPARE(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered, to a fifth of the 500000 bytes sent. The hard limit keeps
    // its value, so the old soft limit can be put back without special rights.
    const rlimit full{100000, limit.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
    // Limit and signal handling belong to the whole process and would affect the tests that
    // follow. The guard restores them also when a failed check returns early, the limit first.
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::sigaction(SIGXFSZ, &previous, nullptr);
    });
    add(u"a.bin"_s);
    add(u"b.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::CannotWriteFile), 8000);
    QCOMPARE(engine.list().entry(0).state, DownloadState::Failed);
    QVERIFY(!engine.isTransferring());
    QTRY_VERIFY_WITH_TIMEOUT(m_owner->connectionsClosed(), 3000);
    QTest::qWait(1000);
    QCOMPARE(statusOf(1), QString());
    // At most the two requests for a.bin, "@_+S" and "@_+R", have arrived; anything more would
    // mean that b.bin was asked for.
    QVERIFY(m_owner->received.size() <= 2); // nothing more was asked
}

void tst_DownloadEngine::stopBeforeTheConnectionIsCleared_data()
{
    QTest::addColumn<QString>("when"); // the status at which stop is pressed
    QTest::newRow("while connecting") << status(DownloadStatus::Connecting);
    QTest::newRow("within the 100 ms after the grant") << status(DownloadStatus::Transferring);
}

// A stop before the transfer's connection is cleared when it starts: that
// transfer runs, and the queue goes on.
void tst_DownloadEngine::stopBeforeTheConnectionIsCleared()
{
    QFETCH(QString, when);
    m_owner->content = patternBytes(3000, 8);
    // The delay keeps the entry in the connecting state for a while before the grant comes.
    m_owner->answerDelayMs = 300;
    add(u"a.bin"_s);
    add(u"b.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    bool pressed = false;
    // Pressing stop from inside the change signal hits the wanted state exactly, which polling
    // could miss. The flag is set before stop() is called, so a change reported during that call
    // does not press it again.
    connect(&engine.list(), &DownloadList::entryChanged, this, [&] {
        if (!pressed && statusOf(0) == when) {
            pressed = true;
            // The status may already read as transferring here, but isTransferring() turns true
            // only later, when the connection is under way. A stop works at once only from then
            // on.
            QVERIFY(!engine.isTransferring());
            engine.stop();
        }
    });
    engine.runQueue();
    QTRY_VERIFY_WITH_TIMEOUT(pressed, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    QCOMPARE(localBytes(u"a.bin"_s), m_owner->content);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
}

void tst_DownloadEngine::startSelectedWhileOthersWait()
{
    m_owner->content = "data";
    add(u"a.bin"_s);
    add(u"b.bin"_s);
    add(u"c.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    // Starting a chosen entry marks the other waiting ones as stopped within the same call. They
    // stay so after the chosen one is done, which the later wait of 800 ms confirms.
    engine.start({engine.list().entry(1).id});
    QCOMPARE(statusOf(0), status(DownloadStatus::Stopped));
    QCOMPARE(statusOf(2), status(DownloadStatus::Stopped));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QTest::qWait(800);
    QCOMPARE(statusOf(0), status(DownloadStatus::Stopped));
    QCOMPARE(statusOf(2), status(DownloadStatus::Stopped));
    QVERIFY(!QFile::exists(target(u"a.bin"_s)));
    QTRY_VERIFY(!engine.isQueueRunning());
}

void tst_DownloadEngine::noSocket()
{
    // A computer whose address cannot be bound for the connection.
    PeerEndpoint endpoint;
    EndpointConfig config;
    config.localAddress = Requester;
    config.receiveAddress = Requester;
    config.port = ::testPort(5114);
    QVERIFY(endpoint.open(config));
    AppEnvironment env;
    // An address from a block reserved for documentation, which no interface here has. Binding the
    // outgoing connection to it fails, while the endpoint itself works on loopback.
    env.localIp = u"192.0.2.1"_s;
    DownloadEngine engine(endpoint, env);
    engine.addDownload(u"a.bin"_s, u"OWNER"_s, Owner.toString(), Folder, target(u"a.bin"_s), true);
    engine.addDownload(u"b.bin"_s, u"OWNER"_s, Owner.toString(), Folder, target(u"b.bin"_s), true);
    // There is no core around this engine, so the test itself passes it the two answers it needs,
    // told apart by their code.
    QObject::connect(&endpoint, &PeerEndpoint::datagramReceived, &engine,
                     [&engine](const PeerDatagram &d) {
                         if (d.code == "@_+I")
                             engine.grantedAnswer(d);
                         else if (d.code == "@_+K")
                             engine.serverStartedAnswer(d);
                     });
    // The scripted owner answers to the core's port; this engine listens
    // on another, so answer by hand.
    engine.runQueue();
    QUdpSocket owner;
    QVERIFY(owner.bind(Owner, 0));
    owner.writeDatagram("@_+I;Z:\\share\\a.bin;4", Requester, config.port);
    // Gives the engine time to take in the grant before "@_+K" arrives, since the second answer
    // has a meaning only after the first.
    QTest::qWait(100);
    owner.writeDatagram("@_+K;9999;Z:\\share\\a.bin;4;", Requester, config.port);
    QTRY_COMPARE(downloadStateText(engine.list().entry(0)), status(DownloadStatus::NoSocket));
    // The second entry has failed as well, though its file was never asked for: without a socket
    // no entry could succeed, so the whole queue is failed at once.
    QCOMPARE(engine.list().entry(1).failure, DownloadFailure::NoSocket);
    QCOMPARE(engine.list().entry(1).state, DownloadState::Failed);
}

void tst_DownloadEngine::aStoppedPartIsContinued_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("start (a script's)") << u"requeue"_s;
    QTest::newRow("start the chosen (the window's)") << u"start"_s;
    QTest::newRow("retry after a broken stream") << u"broken"_s;
}

// Stopped or broken in overwrite mode, the part this list wrote is
// continued by every way of starting it again: only the rest is sent.
void tst_DownloadEngine::aStoppedPartIsContinued()
{
    QFETCH(QString, how);
    const QByteArray whole = patternBytes(300000, 4);
    // The owner sends 100000 of 300000 announced bytes. In the "broken" row it then closes the
    // connection; in the others it keeps it open, so that the entry can be stopped.
    m_owner->content = whole.left(100000);
    m_owner->m_announcedSize = whole.size();
    m_owner->closeAfterSending = how == u"broken";
    add(u"a.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    const quint64 id = engine.list().entry(0).id;
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(target(u"a.bin"_s)).size(), qint64(100000), 5000);
    if (how == u"broken") {
        QTRY_COMPARE_WITH_TIMEOUT(engine.list().entry(0).failure, DownloadFailure::Broken, 5000);
    } else {
        engine.stopEntries({id});
        QCOMPARE(engine.list().entry(0).state, DownloadState::Stopped);
    }
    QTRY_VERIFY(!engine.isBusy());
    // The part counts as durable only once the engine has finished with the file, hence the wait
    // for it to be idle just before.
    QCOMPARE(engine.list().entry(0).durable, qint64(100000));
    QVERIFY(engine.list().holdsPartAt(target(u"a.bin"_s))); // the window proposes resuming

    m_owner->content = whole;
    m_owner->closeAfterSending = true;
    m_owner->received.clear();
    // Only the "start" row uses start(); the "requeue" and "broken" rows both go through
    // requeue(). All of them must ask for offset 100000, although the entry was added in overwrite
    // mode.
    if (how == u"start")
        QCOMPARE(engine.start({id}), DownloadEngine::StartOutcome::Started);
    else
        QCOMPARE(engine.requeue({id}), QList<quint64>{id});
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    QVERIFY(m_owner->received.contains("@_+R;PC-R;Z:\\share\\a.bin;100000"));
    QVERIFY(localBytes(u"a.bin"_s) == whole);
    QVERIFY(!engine.list().holdsPartAt(target(u"a.bin"_s)));
}

// The owner's file is of another size now: it is another file, and the part
// of the old one goes.
void tst_DownloadEngine::aSourceOfAnotherSizeStartsOver()
{
    const QByteArray before = patternBytes(300000, 4);
    m_owner->content = before.left(100000);
    m_owner->m_announcedSize = before.size();
    m_owner->closeAfterSending = false;
    add(u"a.bin"_s, false);
    DownloadEngine &engine = m_core->downloads();
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(target(u"a.bin"_s)).size(), qint64(100000), 5000);
    engine.stop();
    QTRY_VERIFY(!engine.isBusy());

    const QByteArray after = patternBytes(310000, 7);
    m_owner->content = after;
    m_owner->m_announcedSize = -1;
    m_owner->closeAfterSending = true;
    m_owner->received.clear();
    // An empty list of ids names no entry in particular and takes up the stopped one. The owner
    // now tells 310000 bytes where the part came from a file of 300000, so the offset goes back to
    // 0 even in resume mode.
    engine.requeue({});
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    QVERIFY(m_owner->received.contains("@_+R;PC-R;Z:\\share\\a.bin;0"));
    QVERIFY(localBytes(u"a.bin"_s) == after);
}

void tst_DownloadEngine::startingOverIsAskedFor()
{
    const QByteArray whole = patternBytes(200000, 4);
    m_owner->content = whole.left(50000);
    m_owner->m_announcedSize = whole.size();
    m_owner->closeAfterSending = false;
    add(u"a.bin"_s, false);
    DownloadEngine &engine = m_core->downloads();
    const quint64 id = engine.list().entry(0).id;
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(target(u"a.bin"_s)).size(), qint64(50000), 5000);
    engine.stop();
    QTRY_VERIFY(!engine.isBusy());

    m_owner->content = whole;
    m_owner->closeAfterSending = true;
    m_owner->received.clear();
    // The second argument asks to start over. It outweighs resume mode and the 50000 bytes already
    // on disk, so the request goes out with offset 0.
    const DownloadEngine::Requeued result = engine.requeueTold({id}, true);
    QCOMPARE(result.started, QList<quint64>{id});
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    QVERIFY(m_owner->received.contains("@_+R;PC-R;Z:\\share\\a.bin;0"));
    QVERIFY(localBytes(u"a.bin"_s) == whole);
    // Asked once: a later start continues again.
    QVERIFY(!engine.list().entry(0).startOver);
}

// An entry stopped before a second one of the same local file completed:
// no way of starting it writes over the complete file, and a script hears
// why.
void tst_DownloadEngine::neverOverAFileAnotherEntryCompleted()
{
    m_owner->content = patternBytes(5000, 6);
    DownloadEngine &engine = m_core->downloads();
    add(u"old.bin"_s, true, u"a.bin"_s);
    const quint64 stopped = engine.list().entry(0).id;
    // Stopped before it ever ran, the entry no longer claims its target, so the next add() may use
    // the same local file.
    engine.stopEntries({stopped});
    add(u"a.bin"_s);
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QTRY_VERIFY(!engine.isBusy());
    m_owner->received.clear();

    const DownloadEngine::Requeued named = engine.requeueTold({stopped});
    QVERIFY(named.started.isEmpty());
    QCOMPARE(named.refused.size(), 1);
    QCOMPARE(named.refused[0].first, stopped);
    QCOMPARE(named.refused[0].second, DownloadEngine::StartRefusal::CompletedByAnother);
    // Without ids there is nobody to tell a reason to, so the entry is simply passed over. start()
    // and startAll() may set the queue going, but it has to end again without a single datagram to
    // the owner.
    QVERIFY(engine.requeue({}).isEmpty());
    engine.start({stopped});
    engine.startAll();
    QTRY_VERIFY(!engine.isQueueRunning());
    QCOMPARE(engine.list().entry(0).state, DownloadState::Stopped);
    QVERIFY(m_owner->received.isEmpty());
    QCOMPARE(localBytes(u"a.bin"_s), m_owner->content);
}

// Whatever stopped the queue, a file added starts it; what was stopped
// stays so.
void tst_DownloadEngine::aFileAddedAfterAStopStartsTheQueue()
{
    const QByteArray whole = patternBytes(100000, 3);
    m_owner->content = whole.left(20000);
    m_owner->m_announcedSize = whole.size();
    m_owner->closeAfterSending = false;
    add(u"a.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(target(u"a.bin"_s)).size(), qint64(20000), 5000);
    engine.stop();
    QVERIFY(!engine.isQueueRunning());

    m_owner->content = whole;
    m_owner->m_announcedSize = -1;
    m_owner->closeAfterSending = true;
    ShareRecord record;
    record.name = u"b.bin"_s;
    record.directory = Folder;
    record.owner = u"OWNER"_s;
    record.ownerIp = Owner.toString();
    // The file is added the way a front end does it, through the orders. The test does not call
    // runQueue() after the stop, so the start of the queue has to come from there.
    DownloadOrders &orders = m_core->downloadOrders();
    const DownloadOrders::Placed placed =
        orders.place({record, target(u"b.bin"_s)}, ExistingFile::Overwrite, {});
    QVERIFY(placed.id);
    orders.placed({placed.id}, m_dir->filePath(u"down"_s));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(1), status(DownloadStatus::Complete), 8000);
    QCOMPARE(statusOf(0), status(DownloadStatus::Stopped));
    QVERIFY(localBytes(u"b.bin"_s) == whole);
}

// What the list calls complete is on the disk as it was when it completed;
// a file changed since is not complete at the next start.
void tst_DownloadEngine::aCompleteFileIsOnTheDisk()
{
    m_owner->content = patternBytes(70000, 2);
    add(u"a.bin"_s);
    DownloadEngine &engine = m_core->downloads();
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(0), status(DownloadStatus::Complete), 8000);
    // A copy and not a reference, so that it keeps what was recorded on completion while the file
    // is changed below.
    const DownloadEntry done = engine.list().entry(0);
    QCOMPARE(done.durable, qint64(70000));
    QCOMPARE(done.endedFile, completedFileAt(target(u"a.bin"_s)));
    QVERIFY(DownloadList::isStillComplete(done));
    // The same bytes less the last one. The record holds 70000 bytes, so the file no longer
    // matches it and the entry may not be taken for complete.
    QVERIFY(writeFile(target(u"a.bin"_s), m_owner->content.left(69999)));
    QVERIFY(!DownloadList::isStillComplete(done));
}

// Runs the tests under a QCoreApplication, which gives sockets and timers their event loop without
// needing a display.
QTEST_GUILESS_MAIN(tst_DownloadEngine)
#include "tst_downloadengine.moc"
