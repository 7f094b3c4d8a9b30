#include "app/corvinacore.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "messaging/cp949codec.h"
#include "registry/sharepassword.h"
#include "testports.h"
#include "timestampedreceiver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    // The leading :: picks the shared helper; without it lookup would stop at this function, which
    // takes no argument, and the call would not compile.
    return ::testPort(21);
}

// Both ends use one port number, so they need different loopback addresses to bind at the same
// time.
const QHostAddress HostA(u"127.0.0.2"_s);
const QHostAddress HostB(u"127.0.0.3"_s);

// The form a native folder has in an answer: /tmp/x/Docs becomes Z:\tmp\x\Docs. The parameter is a
// copy because replace() changes it in place.
QString wire(QString nativeFolder)
{
    return u"Z:"_s + nativeFolder.replace(u'/', u'\\');
}

} // namespace

// A whole core answers list and search requests that come from a plain
// socket, over loopback.
class tst_Responders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void exactListAnswer();
    void nothingSharedAnswersNoShare();
    void emptyFoldersOnlyAnswerNoShare();
    void longListSpreadsOverPacedDatagrams();
    void searchTakesTheQueryUpToItsSemicolon();
    void floodOfRequestsDoesNotHoldUpAnnouncements();
    void floodFromOneAddressIsBoundedBesideAnHonestAsker();
    void protectedFoldersCostOneDerivationPerChange();

private:
    // A failed check in here leaves only this helper; the test is marked as failed but its body
    // goes on.
    void writeFile(const QString &path, const QByteArray &content);
    // Datagrams B receives within the time, with the time each arrived.
    QList<QPair<qint64, QByteArray>> receive(int count, int timeoutMs);

    // Made anew by init() for each test and owned by the class until cleanup() deletes them.
    QTemporaryDir *m_dir = nullptr;
    CorvinaCore *m_core = nullptr;
    QUdpSocket *m_b = nullptr;
};

void tst_Responders::writeFile(const QString &path, const QByteArray &content)
{
    // Opening a file for writing does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void tst_Responders::init()
{
    m_dir = new QTemporaryDir;
    CoreOptions o = loopbackCoreOptions(m_dir->path(), HostA, u"PC-A"_s, testPort(), {HostA});
    m_core = new CorvinaCore(o);
    m_core->resolvePaths();
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
    m_b = new QUdpSocket;
    // Answers come to this port at the asker's address, so this socket can both ask and listen.
    QVERIFY(m_b->bind(HostB, testPort()));
}

void tst_Responders::cleanup()
{
    // The core goes before the temporary folder, as its paths lie inside that folder.
    delete m_b;
    delete m_core;
    delete m_dir;
}

// Stops at the wanted count or at the timeout, whichever is first. The inner loop empties the
// socket, so the result can hold more than count datagrams, and the times are those of reading, up
// to a poll later than the arrival.
QList<QPair<qint64, QByteArray>> tst_Responders::receive(int count, int timeoutMs)
{
    QList<QPair<qint64, QByteArray>> got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        // A plain sleep would stop the event loop, and the core in this thread with it.
        QTest::qWait(20);
        while (m_b->hasPendingDatagrams())
            got.append({clock.elapsed(), m_b->receiveDatagram().data()});
    }
    return got;
}

void tst_Responders::exactListAnswer()
{
    const QString docs = m_dir->path() + u"/Docs"_s;
    writeFile(docs + u"/a.txt"_s, "0123456789");
    QCOMPARE(m_core->registry().addEntry(docs + u"/a.txt"_s, {}, {}, ShareKind::File),
             AddShareResult::Added);
    m_b->writeDatagram("@_+L;", HostA, testPort());
    const auto got = receive(1, 5000);
    QCOMPARE(got.size(), 1);
    // One record: name, size (ten bytes were written, hence 10), an empty field, the folder with a
    // closing backslash, computer name and address; the end mark follows directly.
    const QString expected = u"@_+G;a.txt;10;;"_s + wire(docs) + u"\\;PC-A;127.0.0.2;;#END_LIST#"_s;
    QCOMPARE(got[0].second, cp949::encode(expected));
}

// A protected folder's verifier is a key derivation: answers share it
// until the registry changes, so a stream of list requests costs none.
void tst_Responders::protectedFoldersCostOneDerivationPerChange()
{
    for (int i = 0; i < 3; ++i) {
        const QString folder = m_dir->path() + u"/Locked%1"_s.arg(i);
        writeFile(folder + u"/a.txt"_s, "x");
        QCOMPARE(m_core->registry().addEntry(folder, {}, scramblePassword(u"pw%1"_s.arg(i)),
                                             ShareKind::Folder),
                 AddShareResult::Added);
    }
    const PasswordVerifiers &verifiers = CoreInternals::passwordVerifiers(*m_core);
    QCOMPARE(verifiers.computations(), 0);
    for (int request = 0; request < 5; ++request) {
        m_b->writeDatagram("@_+L;", HostA, testPort());
        const auto got = receive(1, 5000);
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0].second.contains(";#"));
    }
    QCOMPARE(verifiers.computations(), 3);
    m_core->registry().setPassword({1}, u"other"_s);
    m_b->writeDatagram("@_+L;", HostA, testPort());
    QCOMPARE(receive(1, 5000).size(), 1);
    QCOMPARE(verifiers.computations(), 6);
}

void tst_Responders::nothingSharedAnswersNoShare()
{
    m_b->writeDatagram("@_+L;", HostA, testPort());
    const auto got = receive(1, 5000);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].second, QByteArray("@_+N;"));
}

void tst_Responders::emptyFoldersOnlyAnswerNoShare()
{
    const QString empty = m_dir->path() + u"/empty"_s;
    QDir().mkpath(empty + u"/sub"_s);
    // The only file lies one level down. A shared folder offers just the files directly in it, so
    // the list is empty and the answer is the same as with nothing shared.
    writeFile(empty + u"/sub/deep.txt"_s, "x");
    QCOMPARE(m_core->registry().addEntry(empty, {}, {}, ShareKind::Folder), AddShareResult::Added);
    m_b->writeDatagram("@_+L;", HostA, testPort());
    const auto got = receive(1, 5000);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].second, QByteArray("@_+N;"));
}

void tst_Responders::longListSpreadsOverPacedDatagrams()
{
    const QString many = m_dir->path() + u"/many"_s;
    for (int i = 0; i < 120; ++i)
        writeFile(many + u"/%1-"_s.arg(i, 3, 10, QChar(u'0')) + QString(60, u'n') + u".txt"_s, "x");
    QCOMPARE(m_core->registry().addEntry(many, u"comment"_s, {}, ShareKind::Folder),
             AddShareResult::Added);
    // Arrival times as the kernel noted them: how soon this test reads them
    // does not matter.
    delete m_b;
    // The old socket had to free the address for the new receiver; the null keeps cleanup() from
    // deleting it a second time.
    m_b = nullptr;
    TimestampedReceiver b;
    QVERIFY(b.bind(HostB, testPort()));
    QUdpSocket asker;
    // The request leaves from a port the system picks, yet the answer is awaited on testPort(): it
    // goes to the asker's address, not to its source port.
    QVERIFY(asker.bind(HostB, 0));
    asker.writeDatagram("@_+L;", HostA, testPort());
    const auto got = b.receive(100, 9000);
    QVERIFY2(got.size() >= 3, qPrintable(QString::number(got.size())));
    int records = 0;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QByteArray &d = got[i].bytes;
        // Every datagram is a complete list message with its own head and end mark, so losing one
        // costs only its own records.
        QVERIFY(d.startsWith("@_+G;"));
        QVERIFY(d.endsWith(";#END_LIST#"));
        QVERIFY(d.size() <= 4096);
        records += int(d.count(";PC-A;127.0.0.2;"));
        if (i > 0) { // the pause between datagrams of one answer
            // The division rounds down: a gap of 1450900 µs counts as 1450 ms and passes, 1449900
            // µs counts as 1449 and fails.
            const qint64 gapMs = (got[i].arrivedUs - got[i - 1].arrivedUs) / 1000;
            QVERIFY2(gapMs >= 1450, qPrintable(QString::number(gapMs)));
        }
    }
    QCOMPARE(records, 120);
}

void tst_Responders::searchTakesTheQueryUpToItsSemicolon()
{
    const QString share = m_dir->path() + u"/share"_s;
    writeFile(share + u"/abc.txt"_s, "1");
    writeFile(share + u"/def.txt"_s, "2");
    QCOMPARE(m_core->registry().addEntry(share, {}, {}, ShareKind::Folder), AddShareResult::Added);
    // Two commands in one datagram. The query of the second is "abc"; the "def" behind the
    // semicolon must not widen the search.
    m_b->writeDatagram("@_&#;@_+B;abc;def", HostA, testPort());
    const auto got = receive(1, 6000); // the answer comes after a random delay below 4 s
    QCOMPARE(got.size(), 1);
    QVERIFY(got[0].second.startsWith("@_+G;abc.txt;1;;"));
    QVERIFY(!got[0].second.contains("def.txt"));
}

void tst_Responders::floodOfRequestsDoesNotHoldUpAnnouncements()
{
    const QString many = m_dir->path() + u"/many"_s;
    for (int i = 0; i < 120; ++i)
        writeFile(many + u"/%1-"_s.arg(i, 3, 10, QChar(u'0')) + QString(60, u'n'), "x");
    QCOMPARE(m_core->registry().addEntry(many, {}, {}, ShareKind::Folder), AddShareResult::Added);
    // Every answer takes seconds; far more requests than answering threads.
    for (int i = 0; i < 100; ++i)
        m_b->writeDatagram("@_+L;", HostA, testPort());
    QTest::qWait(200);
    m_b->writeDatagram("@_&#;@_&F;LAB;PC-B", HostA, testPort());
    const PeerDirectory &peers = m_core->peers();
    QTRY_VERIFY_WITH_TIMEOUT(!peers.peersNamed(u"PC-B"_s).isEmpty(),
                             5000); // queued behind the answers, it would take half a minute
}

// One address asks for the list hundreds of times, another asks once: the
// honest asker gets its whole list in the usual time, and the flooder gets
// two answers (the one under way and the one waiting behind it), not one a
// request.
void tst_Responders::floodFromOneAddressIsBoundedBesideAnHonestAsker()
{
    const QString many = m_dir->path() + u"/many"_s;
    for (int i = 0; i < 120; ++i)
        writeFile(many + u"/%1-"_s.arg(i, 3, 10, QChar(u'0')) + QString(60, u'n'), "x");
    QCOMPARE(m_core->registry().addEntry(many, {}, {}, ShareKind::Folder), AddShareResult::Added);
    QUdpSocket flooder;
    // A third address with the usual port, since that is where its answers will arrive.
    QVERIFY(flooder.bind(QHostAddress(u"127.0.0.7"_s), testPort()));
    constexpr int Requests = 500;
    for (int i = 0; i < Requests; ++i)
        flooder.writeDatagram("@_+L;", HostA, testPort());
    m_b->writeDatagram("@_+L;", HostA, testPort());

    const auto takeAll = [](QUdpSocket &socket, QList<QByteArray> &into) {
        while (socket.hasPendingDatagrams())
            into.append(socket.receiveDatagram().data());
    };
    QList<QByteArray> honest;
    // The honest asker has its whole list: 120 records.
    const auto wholeList = [&] {
        // Collects what is new and counts from the start, so it can be polled repeatedly. The test
        // is for exactly 120: a surplus record would make it time out.
        takeAll(*m_b, honest);
        int records = 0;
        for (const QByteArray &d : std::as_const(honest))
            records += int(d.count(";PC-A;127.0.0.2;"));
        return records == 120;
    };
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(wholeList(), 15000);
    // Both askers get the same list, so this number of datagrams measures one answer to the
    // flooder too.
    const qsizetype perAnswer = honest.size();
    qInfo("honest asker: %lld datagrams, the whole list after %lld ms", qlonglong(perAnswer),
          qlonglong(clock.elapsed()));

    QList<QByteArray> flooded;
    // The comma expression empties the socket before each look at the count.
    QTRY_VERIFY_WITH_TIMEOUT((takeAll(flooder, flooded), flooded.size() >= 2 * perAnswer), 20000);
    // The honest asker once more, as the marker: by the end of its answer a
    // third answer to the flooder would have begun.
    honest.clear();
    // With the old 120 records still in the list, wholeList() would be true at once and the marker
    // would not wait for anything.
    m_b->writeDatagram("@_+L;", HostA, testPort());
    QTRY_VERIFY_WITH_TIMEOUT(wholeList(), 15000);
    takeAll(flooder, flooded);
    QCOMPARE(flooded.size(), 2 * perAnswer);
    qsizetype bytesBack = 0;
    for (const QByteArray &d : std::as_const(flooded))
        bytesBack += d.size();
    qInfo("flooder: %d requests of 5 bytes, %lld bytes back (%.1f per byte sent)", Requests,
          qlonglong(bytesBack), double(bytesBack) / (Requests * 5));
}

QTEST_GUILESS_MAIN(tst_Responders)
#include "tst_responders.moc"
