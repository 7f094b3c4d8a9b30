/*
 * Sends raw datagrams over loopback from B to a real PeerEndpoint at A and checks which branch
 * PeerDispatcher hands them to. Bytes go from a UDP socket through the endpoint's datagramReceived
 * signal into dispatch(), which calls the handler set for the branch; init() sets one on each
 * branch that appends to m_handled. A test sends, calls settle() to let a marker datagram through,
 * and then looks at m_handled; without settling, an empty list could just mean that nothing has
 * arrived yet. The last tests turn round and check what the endpoint sends.
 */
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "messaging/textfields.h"
#include "testports.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Both lie in the loopback range, so the two sides can bind the same port on one machine and are
// told apart by address alone.
const QHostAddress HostA(u"127.0.0.2"_s);
const QHostAddress HostB(u"127.0.0.3"_s);

// Both ends use this one port: the endpoint binds it at A, the plain socket at B.
quint16 testPort()
{
    return ::testPort(0);
}

} // namespace

// A's endpoint and dispatcher, with a recording handler on every branch;
// datagrams come from a plain socket at B.
class tst_Dispatcher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void branches_data();
    void branches();
    void selfFilters_data();
    void selfFilters();
    void unhandledCodeIsIgnored();
    void textEndsAtNul();
    void oversizedDatagramIsDroppedAndReceivingGoesOn();
    void randomBytesNeverStopIt();
    void waitingQueueIsBounded_data();
    void waitingQueueIsBounded();
    void nestedEventLoopsStillReceive();
    void sendsOnClosedSocketAreSilent();
    void broadcastReachesTargets();

private:
    void sendFromB(const QByteArray &bytes);
    void sendFromA(const QByteArray &bytes);
    // Sends a marker from B and waits until it was dispatched, so everything
    // sent before it was dispatched too.
    void settle();

    PeerEndpoint *m_endpoint = nullptr;
    PeerDispatcher *m_dispatcher = nullptr;
    QUdpSocket *m_socketB = nullptr;
    QList<QPair<DispatchBranch, PeerDatagram>> m_handled;
    int m_markers = 0;
};

void tst_Dispatcher::init()
{
    m_handled.clear();
    m_endpoint = new PeerEndpoint;
    m_dispatcher = new PeerDispatcher;
    m_dispatcher->setLocalIp(HostA.toString());
    for (int i = 0; i < DispatchBranchCount; ++i) {
        const auto branch = DispatchBranch(i);
        // The lambda copies branch, as the loop variable is gone when a datagram arrives, and
        // counts the marker under whatever branch it comes by instead of recording it.
        m_dispatcher->setHandler(branch, [this, branch](const PeerDatagram &d) {
            if (d.text == u"@_*X;marker"_s) {
                ++m_markers;
                return;
            }
            m_handled.append({branch, d});
        });
    }
    // Connected before open(), so no datagram can arrive while nobody listens.
    connect(m_endpoint, &PeerEndpoint::datagramReceived, m_dispatcher, &PeerDispatcher::dispatch);
    EndpointConfig config;
    config.localAddress = HostA;
    config.receiveAddress = HostA;
    config.port = testPort();
    config.broadcastTargets = {HostB};
    QVERIFY(m_endpoint->open(config));
    m_socketB = new QUdpSocket;
    QVERIFY(m_socketB->bind(HostB, testPort()));
}

void tst_Dispatcher::cleanup()
{
    delete m_socketB;
    delete m_dispatcher;
    delete m_endpoint;
}

void tst_Dispatcher::sendFromB(const QByteArray &bytes)
{
    m_socketB->writeDatagram(bytes, HostA, testPort());
}

void tst_Dispatcher::sendFromA(const QByteArray &bytes)
{
    // The endpoint already holds the test port at A, so this socket takes a free one: a datagram
    // counts as the computer's own by its address, whatever the port.
    QUdpSocket socket;
    QVERIFY(socket.bind(HostA, 0));
    socket.writeDatagram(bytes, HostA, testPort());
}

void tst_Dispatcher::settle()
{
    // UDP may drop the marker when the receive buffer overflows: send it
    // again until one gets through.
    const int before = m_markers;
    // Gives up after 50 rounds of 100 ms, about 5 seconds. The count may rise by more than one
    // when several markers get through, hence the > below.
    for (int attempt = 0; attempt < 50 && m_markers == before; ++attempt) {
        sendFromB("@_*X;marker");
        QTest::qWait(100);
    }
    QVERIFY(m_markers > before);
}

void tst_Dispatcher::branches_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("branch");
    // The order has to follow DispatchBranch, because sample i is paired with DispatchBranch(i);
    // branches() compares the codes first, so a shifted entry fails there. The last sample carries
    // the marker's code without its text and is therefore recorded like the others.
    const char *samples[DispatchBranchCount] = {"@_&#;@_&F;WG;PC1",
                                                "@_+G;a.txt;10;;Z:\\;PC1;127.0.0.3;;#END_LIST#",
                                                "@_+L;",
                                                "@_+N;",
                                                "@_+S;PC2;PC1;Z:\\a.txt",
                                                "@_+O;",
                                                "@_+V;",
                                                "@_+M;",
                                                "@_+I;Z:\\a.txt;10",
                                                "@_+R;PC2;Z:\\a.txt;0",
                                                "@_+K;9270;Z:\\a.txt;10;",
                                                "@_*J;PC2;127.0.0.3",
                                                "@_*T;PC2;127.0.0.3",
                                                "@_*C;PC2;127.0.0.3",
                                                "@_*V;",
                                                "@_*I;PC2;127.0.0.3;hello",
                                                "@_*X;"};
    for (int i = 0; i < DispatchBranchCount; ++i)
        QTest::newRow(dispatchRow(DispatchBranch(i)).code) << QByteArray(samples[i]) << i;
}

void tst_Dispatcher::branches()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, branch);
    QCOMPARE(QByteArray(dispatchRow(DispatchBranch(branch)).code), datagram.left(4));
    sendFromB(datagram);
    settle();
    QCOMPARE(m_handled.size(), 1);
    QCOMPARE(int(m_handled[0].first), branch);
    QCOMPARE(m_handled[0].second.sender, HostB.toString());
    QCOMPARE(m_handled[0].second.text, QString::fromLatin1(datagram));
}

void tst_Dispatcher::selfFilters_data()
{
    // fromSelf chooses A or B as sender, handled says whether a handler must see the datagram. A
    // search and a list request are dropped when they come from A itself; the own announcement and
    // the own file request get through, so the filter has to look at the code inside the envelope
    // and not at the sender alone.
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("fromSelf");
    QTest::addColumn<bool>("handled");
    QTest::newRow("own search") << QByteArray("@_&#;@_+B;abc") << true << false;
    QTest::newRow("other's search") << QByteArray("@_&#;@_+B;abc") << false << true;
    QTest::newRow("own announcement") << QByteArray("@_&#;@_&F;WG;PC1") << true << true;
    QTest::newRow("own list request") << QByteArray("@_+L;") << true << false;
    QTest::newRow("other's list request") << QByteArray("@_+L;") << false << true;
    QTest::newRow("own envelope of another code") << QByteArray("@_&#;@_+X;") << true << true;
    QTest::newRow("own file request") << QByteArray("@_+S;a;b;c") << true << true;
}

void tst_Dispatcher::selfFilters()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, fromSelf);
    QFETCH(bool, handled);
    if (fromSelf)
        sendFromA(datagram);
    else
        sendFromB(datagram);
    settle();
    QCOMPARE(m_handled.size(), handled ? 1 : 0);
}

void tst_Dispatcher::unhandledCodeIsIgnored()
{
    // Texts too short for a code, an announcement and a search without their "@_&#;" envelope,
    // unknown letters, and a lower-case g, since codes are compared with their case.
    const QList<QByteArray> ignored = {"",           "@",     "@_",    "@_+",  "@_&F;WG;PC1",
                                       "@_+B;query", "@_+Z;", "@_+g;", "xxxx", "@_+\0L;"};
    for (const QByteArray &d : ignored)
        sendFromB(d);
    settle();
    QCOMPARE(m_handled.size(), 0);

    // A branch nobody registered drops the datagram like an unknown code.
    m_dispatcher->setHandler(DispatchBranch::ChatLine, {});
    sendFromB("@_*I;PC2;127.0.0.3;hi");
    settle();
    QCOMPARE(m_handled.size(), 0);
}

void tst_Dispatcher::textEndsAtNul()
{
    // The length is given because a plain literal would be cut at the NUL by strlen: 5 bytes of
    // "@_+L;", the NUL and 4 of "junk" make 10.
    sendFromB(QByteArray("@_+L;\0junk", 10));
    settle();
    QCOMPARE(m_handled.size(), 1);
    QCOMPARE(m_handled[0].second.text, u"@_+L;"_s);
}

void tst_Dispatcher::oversizedDatagramIsDroppedAndReceivingGoesOn()
{
    QSignalSpy failed(m_endpoint, &PeerEndpoint::receiveFailed);
    sendFromB("@_+L;" + QByteArray(5000, 'x'));
    sendFromB("@_+L;" + QByteArray(4096 - 5 + 1, 'x')); // one byte over the limit
    sendFromB("@_+L;" + QByteArray(4096 - 5, 'y'));     // exactly the limit
    settle();
    QCOMPARE(failed.size(), 0);
    QVERIFY(m_endpoint->isReceiveOpen());
    // Of 5005, 4097 and 4096 bytes only the last arrives, and its text still has all 4096
    // characters.
    QCOMPARE(m_handled.size(), 1);
    QCOMPARE(m_handled[0].second.text.size(), 4096);
}

void tst_Dispatcher::randomBytesNeverStopIt()
{
    // A fixed seed sends the same bytes on every run, so a failure can be repeated. Lengths run
    // from 0 to 4199 and thus cross the 4096 byte limit too.
    QRandomGenerator random(20261214);
    for (int i = 0; i < 3000; ++i) {
        QByteArray junk(int(random.bounded(0, 4200)), Qt::Uninitialized);
        for (char &c : junk)
            c = char(random.bounded(256));
        // Half of them start with a real code, so the handlers see junk too.
        if (i % 2 && junk.size() >= 4)
            junk.replace(0, 4,
                         dispatchRow(DispatchBranch(random.bounded(DispatchBranchCount))).code);
        sendFromB(junk);
        if (i % 20 == 0)
            QTest::qWait(1); // let the receive buffer drain
    }
    settle();
    // How many came through is not checked, as UDP may drop some; each one that did must have
    // reached the branch of its own code.
    for (const auto &[branch, d] : std::as_const(m_handled))
        QCOMPARE(QByteArray(dispatchRow(branch).code), d.code);
    QVERIFY(m_endpoint->isReceiveOpen());
}

void tst_Dispatcher::waitingQueueIsBounded_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bound"); // the most that may wait
    QTest::newRow("many small ones: the count bounds")
        << int(PeerEndpoint::MaxWaitingDatagrams) + 3000 << 16
        << int(PeerEndpoint::MaxWaitingDatagrams);
    QTest::newRow("large ones: the bytes bound")
        << int(PeerEndpoint::MaxWaitingBytes / 4000) + 1000 << 4000
        << int(PeerEndpoint::MaxWaitingBytes / 4000);
}

// A flood while the event loop is busy: the reader keeps at most the bounds
// in memory, drops the rest, and receiving goes on once the loop runs again.
// Sent a few at a time, each few taken by the reader before the next, so
// that the kernel's buffer never overflows and every drop is the queue's.
void tst_Dispatcher::waitingQueueIsBounded()
{
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, bound);
    const QByteArray datagram = "@_+L;" + QByteArray(size - 5, 'x');
    constexpr int Chunk = 32;
    for (int sent = 0; sent < count;) {
        for (int i = 0; i < Chunk && sent < count; ++i, ++sent)
            sendFromB(datagram);
        // No event is handled meanwhile, so nothing leaves the queue.
        QElapsedTimer waited;
        waited.start();
        // Each datagram sent ends up either waiting or dropped, so the sum reaches sent once the
        // reader has taken this chunk. msleep() runs no events, unlike QTest::qWait(), which would
        // let the queue drain. After 10 seconds the loop moves on and the comparisons below report
        // the loss.
        while (m_endpoint->waitingDatagrams() + m_endpoint->droppedWaiting() < quint64(sent) &&
               waited.elapsed() < 10000)
            QThread::msleep(1);
    }
    QCOMPARE(m_endpoint->droppedByKernel(), 0u);
    QCOMPARE(m_endpoint->waitingDatagrams(), std::size_t(bound));
    QCOMPARE(m_endpoint->droppedWaiting(), quint64(count - bound));
    QTRY_COMPARE_WITH_TIMEOUT(m_handled.size(), qsizetype(bound), 30000);
    settle();
    QCOMPARE(m_handled.size(), qsizetype(bound));
    QVERIFY(m_endpoint->isReceiveOpen());
}

void tst_Dispatcher::nestedEventLoopsStillReceive()
{
    // A handler that waits in a nested event loop (as a message box does)
    // must not hold up the datagrams behind it.
    bool inner = false;
    // Replaces the recording handler for this branch, so m_handled stays empty until "@_+O;" is
    // dispatched from within the wait below. Were dispatching blocked until the handler returns,
    // the wait would time out and inner stay false.
    m_dispatcher->setHandler(DispatchBranch::NoShare, [&](const PeerDatagram &) {
        sendFromB("@_+O;");
        QTRY_VERIFY_WITH_TIMEOUT(!m_handled.isEmpty(), 5000);
        inner = true;
    });
    sendFromB("@_+N;");
    QTRY_VERIFY_WITH_TIMEOUT(inner, 5000);
    QCOMPARE(m_handled.size(), 1);
    QCOMPARE(m_handled[0].first, DispatchBranch::RefuseNoFile);
}

void tst_Dispatcher::sendsOnClosedSocketAreSilent()
{
    m_endpoint->closeSendSocket();
    QVERIFY(!m_endpoint->isSendOpen());
    m_endpoint->sendMessageTo(u"@_+L"_s, HostB.toString(), QString());
    m_endpoint->broadcastMessage(u"@_&F"_s, u"WG;PC1"_s);
    m_endpoint->sendMessageTo(u"@_+L"_s, u"not an address"_s, QString());
    QTest::qWait(200);
    QVERIFY(!m_socketB->hasPendingDatagrams());
    m_endpoint->closeSendSocket(); // closing twice is harmless
}

void tst_Dispatcher::broadcastReachesTargets()
{
    m_endpoint->broadcastMessage(u"@_&F"_s, QString::fromUtf16(u"작업그룹;PC1"));
    QTRY_VERIFY_WITH_TIMEOUT(m_socketB->hasPendingDatagrams(), 5000);
    const QNetworkDatagram d = m_socketB->receiveDatagram();
    // The envelope goes in front of the code, and each Korean syllable leaves as two bytes where
    // UTF-8 would take three.
    QCOMPARE(d.data(), QByteArray("@_&#;@_&F;\xC0\xDB\xBE\xF7\xB1\xD7\xB7\xEC;PC1"));
    QCOMPARE(d.senderAddress(), HostA);
}

QTEST_GUILESS_MAIN(tst_Dispatcher)
#include "tst_dispatcher.moc"
